#pragma once
#include <glm/glm.hpp>

#include <functional>

namespace engine {

class TouchTracker;

// Turns held steering keys into a finger drag, so a desktop player can
// steer without a mouse: while any steering key is held a synthetic finger
// is down, pressed at the centre of the screen and moved sideways at
// pixelsPerSecond at the reference screen size, scaled with the window as
// the UI is (Screen::pixelsPerReferenceUnit), so the keys steer alike on any
// window (left keys to the left, right keys to the right; both at once keep
// it still). Releasing every steering key lifts it.
class KeyDragSource {
public:
    static constexpr float pixelsPerSecond = 600.0f;

    // `allocateFinger` gives a free finger id when the drag starts.
    explicit KeyDragSource(std::function<int()> allocateFinger) : allocate_(std::move(allocateFinger)) {}

    void setLeft(bool held) { left_ = held; }
    void setRight(bool held) { right_ = held; }
    // Forget the keys and the finger without touching the tracker (the
    // device cancelled every touch already).
    void reset();

    // Moves the finger by `seconds` of holding, for a screen of the given
    // size; call once per frame before the tracker settles it.
    void update(TouchTracker& tracker, float seconds, glm::vec2 screenSize);

    // The synthetic finger's id while it is down, otherwise -1.
    int finger() const { return finger_; }

private:
    std::function<int()> allocate_;
    bool left_ = false;
    bool right_ = false;
    int finger_ = -1;
    glm::vec2 position_{0.0f};
};

} // namespace engine
