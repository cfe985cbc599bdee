/*
 * Turns window events into touches for the shared tracker and named key changes for the handler.
 * beginFrame notes whether the window was away, handle updates the held state event by event, and
 * endFrame settles what lasts longer than an event: the pending tap, the steering from keys and
 * controllers, and the frame time. Mouse, touch screen, tap and key drag draw their finger ids
 * from one range, so a press has to go through freeFingerId or, for the mouse, make sure id 0 is
 * free of the key finger.
 */
#include "platform/device/WindowInput.h"

#include "platform/input/TouchTracker.h"

#include <algorithm>

namespace engine {

// The callback captures this and reads the other members through freeFingerId, so the object has
// to stay at one address.
WindowInput::WindowInput(TouchTracker& tracker, KeyHandler setKey)
    : tracker_(tracker), setKey_(std::move(setKey)), keyDrag_([this] { return freeFingerId(); })
{}

void WindowInput::setSizes(glm::ivec2 windowPoints, glm::ivec2 drawablePixels)
{
    windowSize_ = glm::vec2(windowPoints);
    drawableSize_ = glm::vec2(drawablePixels);
}

// Scales points to pixels and flips y, since window events count from the top. With a 540x960
// window and a 1080x1920 drawable, (270, 240) becomes (540, 1440).
glm::vec2 WindowInput::fromWindow(glm::vec2 at) const
{
    const float sx = windowSize_.x > 0.0f ? drawableSize_.x / windowSize_.x : 1.0f;
    const float sy = windowSize_.y > 0.0f ? drawableSize_.y / windowSize_.y : 1.0f;
    return {at.x * sx, drawableSize_.y - at.y * sy};
}

glm::vec2 WindowInput::fromFinger(glm::vec2 at) const
{
    return {at.x * drawableSize_.x, (1.0f - at.y) * drawableSize_.y};
}

// Ids held here are collected as well as asked of the tracker, which also knows the fingers of
// other sources. With the mouse on 0 and one touch on 1, the result is 2.
int WindowInput::freeFingerId() const
{
    std::set<int> used;
    if (mouseDown_)
        used.insert(0);
    for (const auto& [systemId, id] : fingers_)
        used.insert(id);
    if (keyDrag_.finger() >= 0)
        used.insert(keyDrag_.finger());
    if (tapFinger_ >= 0)
        used.insert(tapFinger_);
    int id = 0;
    while (used.count(id) || tracker_.isDown(id))
        ++id;
    return id;
}

// Clears the bookkeeping together with the tracker's touches, so that a mouse or finger release
// arriving later finds no match and is ignored. Controllers stay listed, with nothing held.
void WindowInput::releaseEverything()
{
    tracker_.cancelAll();
    mouseDown_ = false;
    fingers_.clear();
    keyDrag_.reset();
    left_ = right_ = a_ = d_ = false;
    for (auto& [id, controller] : controllers_)
        controller = Controller{};
    tapFinger_ = -1;
    tapPressedThisFrame_ = false;
    // setKey_ gets each key while heldKeys_ is intact; the set is emptied after the loop.
    for (const std::string& key : heldKeys_)
        setKey_(key, false);
    heldKeys_.clear();
}

void WindowInput::beginFrame(bool stayAwake)
{
    stayAwake_ = stayAwake;
    // Taken before the frame's events, so that endFrame can tell a window that has just gone away
    // from one that was away already.
    wasSuspended_ = away() && !stayAwake_;
    quitAsked_ = false;
}

void WindowInput::onKey(const WindowEvent& event)
{
    if (event.repeat || event.key.empty())
        return;
    const bool down = event.kind == WindowEvent::Kind::KeyDown;
    setKey_(event.key, down);
    if (down)
        heldKeys_.insert(event.key);
    else
        heldKeys_.erase(event.key);
    // Left and A have separate flags, as have Right and D, so letting go of one keeps steering
    // while the other is held.
    if (event.key == "left")
        left_ = down;
    else if (event.key == "right")
        right_ = down;
    else if (event.key == "a")
        a_ = down;
    else if (event.key == "d")
        d_ = down;
    else if (event.key == "f11" && down)
        fullscreen_ = !fullscreen_;
}

void WindowInput::releaseController(std::int64_t id)
{
    auto it = controllers_.find(id);
    if (it == controllers_.end())
        return;
    // Copied out before the erase, which ends the entry's life; the loop below then sees the
    // remaining controllers alone.
    const bool heldBack = it->second.back;
    controllers_.erase(it);
    if (heldBack) {
        bool anotherHolds = false;
        for (const auto& [other, c] : controllers_)
            anotherHolds = anotherHolds || c.back;
        if (!anotherHolds && !heldKeys_.count("escape"))
            setKey_("escape", false);
    }
}

void WindowInput::onController(const WindowEvent& event)
{
    using Kind = WindowEvent::Kind;
    if (event.kind == Kind::ControllerAdded) {
        controllers_[event.controller];
        return;
    }
    if (event.kind == Kind::ControllerRemoved) {
        releaseController(event.controller);
        return;
    }
    // Creates the entry if need be, so a controller whose button or axis event comes before its
    // added event works too.
    Controller& c = controllers_[event.controller];
    if (event.kind == Kind::ControllerAxis) {
        if (event.axis == "leftx")
            c.stickX = std::clamp(event.value, -1.0f, 1.0f);
        return;
    }
    const bool down = event.kind == Kind::ControllerButtonDown;
    const std::string& button = event.key;
    if (button == "dpleft") {
        c.dpadLeft = down;
    } else if (button == "dpright") {
        c.dpadRight = down;
    } else if (button == "a") {
        // One tap at a time: another A is ignored until endFrame has released the finger. Letting
        // go of A does nothing, as the tap's length does not depend on the button.
        if (down && tapFinger_ < 0) {
            tapFinger_ = freeFingerId();
            tapPressedThisFrame_ = true;
            tracker_.press(tapFinger_, drawableSize_ * 0.5f);
        }
    } else if (button == "start" || button == "b") {
        (button == "start" ? c.start : c.b) = down;
        // Start and B act as one key. With Start held, pressing B reports nothing new, and the key
        // goes up after both are released.
        const bool back = c.start || c.b;
        if (back != c.back) {
            c.back = back;
            // The keyboard's own Escape, when held, keeps the key down.
            if (back || !heldKeys_.count("escape"))
                setKey_("escape", back);
        }
    }
}

void WindowInput::handle(const WindowEvent& event)
{
    using Kind = WindowEvent::Kind;
    switch (event.kind) {
    case Kind::Quit: quitAsked_ = true; break;
    case Kind::Hidden: minimised_ = true; break;
    case Kind::Shown: minimised_ = false; break;
    case Kind::FocusLost: unfocused_ = true; break;
    case Kind::FocusGained: unfocused_ = false; break;
    case Kind::MouseDown:
        if (event.fromTouch || mouseDown_)
            break;
        if (keyDrag_.finger() == 0) {
            // The key finger holds id 0: lift it; it comes back under another id.
            tracker_.release(0);
            keyDrag_.reset();
        }
        // Set before endFrame runs the key drag, so that freeFingerId counts id 0 as taken when
        // the key finger asks for a new one.
        mouseDown_ = true;
        tracker_.press(0, fromWindow(event.at));
        break;
    case Kind::MouseMove:
        if (!event.fromTouch && mouseDown_)
            tracker_.move(0, fromWindow(event.at));
        break;
    case Kind::MouseUp:
        if (event.fromTouch || !mouseDown_)
            break;
        // Moves first, so the touch ends where the button was released and not at the last move
        // event.
        tracker_.move(0, fromWindow(event.at));
        tracker_.release(0);
        mouseDown_ = false;
        break;
    case Kind::FingerDown: {
        const int id = freeFingerId();
        fingers_[event.finger] = id;
        tracker_.press(id, fromFinger(event.at));
        break;
    }
    case Kind::FingerMove:
        // A finger without an entry is skipped, such as one still on the screen after
        // releaseEverything cleared the map.
        if (auto it = fingers_.find(event.finger); it != fingers_.end())
            tracker_.move(it->second, fromFinger(event.at));
        break;
    case Kind::FingerUp:
        if (auto it = fingers_.find(event.finger); it != fingers_.end()) {
            tracker_.move(it->second, fromFinger(event.at));
            tracker_.release(it->second);
            fingers_.erase(it);
        }
        break;
    case Kind::KeyDown:
    case Kind::KeyUp: onKey(event); break;
    case Kind::ControllerAdded:
    case Kind::ControllerRemoved:
    case Kind::ControllerButtonDown:
    case Kind::ControllerButtonUp:
    case Kind::ControllerAxis: onController(event); break;
    }
}

// Real time is clamped at both ends: 0.25 s gives 0.1, and a negative time gives 0.
float WindowInput::endFrame(double realSeconds)
{
    float delta = stayAwake_ || fixedFrames_ ? fixedStepSeconds
                                             : std::clamp(static_cast<float>(realSeconds), 0.0f, maxFrameSeconds);
    // Letting go happens once, in the frame that went away; later frames away return here without
    // steering.
    if (away() && !stayAwake_) {
        if (!wasSuspended_)
            releaseEverything();
        return delta;
    }
    if (wasSuspended_)
        delta = fixedStepSeconds;
    // A's tap lasts one frame: pressed in the last, released in this one.
    if (tapFinger_ >= 0 && !tapPressedThisFrame_) {
        tracker_.release(tapFinger_);
        tapFinger_ = -1;
    }
    tapPressedThisFrame_ = false;
    bool padLeft = false, padRight = false;
    for (const auto& [id, c] : controllers_) {
        // The stick has to pass the dead zone: -0.5 steers left, -0.3 does not. Several
        // controllers are combined, so one at rest does not stop another.
        padLeft = padLeft || c.dpadLeft || c.stickX < -stickDeadZone;
        padRight = padRight || c.dpadRight || c.stickX > stickDeadZone;
    }
    keyDrag_.setLeft(left_ || a_ || padLeft);
    keyDrag_.setRight(right_ || d_ || padRight);
    keyDrag_.update(tracker_, delta, drawableSize_);
    return delta;
}

} // namespace engine
