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
};

} // namespace engine
