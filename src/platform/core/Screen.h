#pragma once

namespace engine {

// The size in pixels of the picture the game is drawn into: the window's
// drawable (the device follows it as the window is resized), or the
// headless screen, 540×960 until something sets it. The renderer draws at
// this size, the UI lays out on it, and touches are pixels of it from the
// bottom-left.
class Screen {
public:
    static int width();
    static int height();
    // A side below 1 counts as 1.
    static void setSize(int width, int height);

    // The reference screen that the UI is laid out on and that distances of
    // a finger are measured in: 720 x 1280 units, fitted whole into the
    // picture. A drag of 72 units is a tenth of the UI's width on any window.
    static constexpr float referenceWidth = 720.0f;
    static constexpr float referenceHeight = 1280.0f;
    // Pixels per reference unit on a picture of that size (or of this
    // screen): the smaller of width / 720 and height / 1280.
    static float pixelsPerReferenceUnit(float width, float height);
    static float pixelsPerReferenceUnit();
};

} // namespace engine
