/*
 * Keeps one synthetic finger in step with the held keys: update() presses it, drags it on later
 * frames and releases it once, with finger_ below zero meaning that none is down.
 */
#include "platform/input/KeyDragSource.h"

#include "platform/core/Screen.h"
#include "platform/input/TouchTracker.h"

namespace engine {

void KeyDragSource::reset()
{
    left_ = right_ = false;
    finger_ = -1;
}

void KeyDragSource::update(TouchTracker& tracker, float seconds, glm::vec2 screenSize)
{
    const bool held = left_ || right_;
    if (held && finger_ < 0) {
        finger_ = allocate_ ? allocate_() : 0;
        position_ = screenSize * 0.5f;
        tracker.press(finger_, position_);
        return;
    }
    if (!held) {
        if (finger_ >= 0)
            tracker.release(finger_);
        finger_ = -1;
        return;
    }
    const int direction = (right_ ? 1 : 0) - (left_ ? 1 : 0);
    if (direction != 0 && seconds > 0.0f) {
        // At a scale of 1, a 1/60 s frame moves it 600 / 60 = 10 pixels.
        position_.x += static_cast<float>(direction) * pixelsPerSecond *
                       Screen::pixelsPerReferenceUnit(screenSize.x, screenSize.y) * seconds;
        tracker.move(finger_, position_);
    }
}

} // namespace engine
