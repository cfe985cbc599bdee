#include "platform/input/TouchTracker.h"

#include <algorithm>

namespace engine {

const char* touchPhaseName(TouchPhase phase)
{
    switch (phase) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Stationary: return "stationary";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Cancelled: return "cancelled";
    }
    return "began";
}

TouchTracker::Pointer* TouchTracker::find(int fingerId)
{
    for (Pointer& p : pointers_) {
        if (p.fingerId == fingerId)
            return &p;
    }
    return nullptr;
}

bool TouchTracker::isDown(int fingerId) const
{
    return std::any_of(pointers_.begin(), pointers_.end(),
                       [&](const Pointer& p) { return p.fingerId == fingerId && p.down; });
}

void TouchTracker::press(int fingerId, glm::vec2 position)
{
    if (Pointer* p = find(fingerId)) {
        if (p->releasePending || p->cancelPending) {
            p->repressPending = true;
            p->repressPosition = position;
        } else {
            p->position = position; // already down: treat as a move
        }
        return;
    }
    Pointer fresh;
    fresh.fingerId = fingerId;
    fresh.down = true;
    fresh.position = position;
    fresh.reportedPosition = position;
    pointers_.push_back(fresh);
}

void TouchTracker::move(int fingerId, glm::vec2 position)
{
    Pointer* p = find(fingerId);
    if (!p)
        return;
    if (p->repressPending)
        p->repressPosition = position;
    else if (!p->releasePending && !p->cancelPending)
        p->position = position;
}

void TouchTracker::release(int fingerId)
{
    Pointer* p = find(fingerId);
    if (!p)
        return;
    if (p->repressPending)
        p->repressPending = false; // pressed and released again within the frame
    else
        p->releasePending = true;
}

void TouchTracker::cancel(int fingerId)
{
    if (Pointer* p = find(fingerId)) {
        p->cancelPending = true;
        p->repressPending = false;
    }
}

void TouchTracker::cancelAll()
{
    for (Pointer& p : pointers_)
        cancel(p.fingerId);
}

void TouchTracker::advanceFrame()
{
    touches_.clear();
    // The lists are kept between frames, so a held finger costs no allocation.
    std::vector<Pointer>& next = next_;
    std::vector<Pointer>& pressedAgain = pressedAgain_;
    next.clear();
    pressedAgain.clear();
    for (Pointer& p : pointers_) {
        Touch touch;
        touch.fingerId = p.fingerId;
        touch.position = p.position;
        if (!p.reported) {
            // A press the game has not seen yet shows as began first, even
            // when it was already released: a tap inside one frame is still
            // a tap. Its release (and any new press) comes in later frames.
            touch.phase = TouchPhase::Began;
            p.reported = true;
            p.reportedPosition = p.position;
            touches_.push_back(touch);
            next.push_back(p);
            continue;
        }
        touch.deltaPosition = p.position - p.reportedPosition;
        touch.phase = touch.deltaPosition != glm::vec2(0.0f) ? TouchPhase::Moved : TouchPhase::Stationary;
        if (p.cancelPending)
            touch.phase = TouchPhase::Cancelled;
        else if (p.releasePending)
            touch.phase = TouchPhase::Ended;
        p.reportedPosition = p.position;
        touches_.push_back(touch);

        if (p.releasePending || p.cancelPending) {
            if (p.repressPending) {
                Pointer again;
                again.fingerId = p.fingerId;
                again.down = true;
                again.position = p.repressPosition;
                again.reportedPosition = p.repressPosition;
                pressedAgain.push_back(again);
            }
            continue;
        }
        next.push_back(p);
    }
    // A finger pressed again began after every finger still held.
    next.insert(next.end(), pressedAgain.begin(), pressedAgain.end());
    pointers_.swap(next);
}

} // namespace engine
