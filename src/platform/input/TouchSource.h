#pragma once

namespace engine {

class TouchTracker;

// A producer of touches that is not a device: the built-in driver of
// --autoplay, or a test's hand. The loop's input step calls feedTouches once
// a frame, after the scripted events and before the frame's touches are
// settled, so what it presses, moves and releases reaches the game in this
// frame, through the same tracker (and the same phase rules) as the mouse
// and the scripts. A source keeps its fingers' ids apart from the devices'.
class TouchSource {
public:
    virtual ~TouchSource() = default;
    virtual void feedTouches(TouchTracker& tracker) = 0;
};

} // namespace engine
