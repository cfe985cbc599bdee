#pragma once
#include "platform/input/Touch.h"

#include <vector>

namespace engine {

// Turns raw pointer events (press, move, release, cancel) into per-frame
// touches with phases:
// - Began in exactly one frame, the first after the press (also for a press
//   released within that same frame: Began, then Ended in the next frame);
// - Moved in frames where the position changed, with that frame's delta;
// - Stationary while held still;
// - Ended (or Cancelled) in the frame of release, after which it is gone.
// A release and a new press of the same finger within one frame give Ended
// in that frame and Began in the next.
// Touches are ordered by the time they began, first finger first; a finger
// pressed again goes after the fingers still held.
class TouchTracker {
public:
    void press(int fingerId, glm::vec2 position);
    void move(int fingerId, glm::vec2 position);
    void release(int fingerId);
    void cancel(int fingerId);
    void cancelAll();

    // Settles the events since the last call into this frame's touches.
    void advanceFrame();
    const std::vector<Touch>& touches() const { return touches_; }
    bool isDown(int fingerId) const;

private:
    struct Pointer {
        int fingerId = 0;
        bool down = false;
        glm::vec2 position{0.0f};
        glm::vec2 reportedPosition{0.0f};
        bool reported = false; // has been seen by the game at least once
        bool releasePending = false;
        bool cancelPending = false;
        bool repressPending = false; // pressed again after a release this frame
        glm::vec2 repressPosition{0.0f};
    };
    Pointer* find(int fingerId);

    std::vector<Pointer> pointers_;
    std::vector<Touch> touches_;
    // Scratch lists of advanceFrame.
    std::vector<Pointer> next_;
    std::vector<Pointer> pressedAgain_;
};

} // namespace engine
