#pragma once
#include "platform/device/WindowEvent.h"
#include "platform/input/KeyDragSource.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace engine {

class TouchTracker;

// Turns a window's events into touches, named keys, a fullscreen wish and
// the suspend state, apart from any window system (SdlDevice decodes its
// events into WindowEvents and feeds them here). Positions reach the
// tracker in drawable pixels from the bottom-left.
//
// - The left mouse button is finger 0; mouse events made up from a touch
//   are ignored, since the finger arrives as itself.
// - Each touch-screen finger is its own touch, with the lowest id that no
//   finger of this window or of any other source of the tracker holds.
// - Left/A and Right/D drag a synthetic finger (KeyDragSource). It takes
//   the lowest free id; when the mouse wants id 0 from it, the key finger is
//   lifted and comes back under another id.
// - Every key is reported by name to the key handler, repeats left out;
//   F11 flips fullscreen().
// - A game controller steers as Left and Right do, with the left stick
//   (past a third of its travel) or the d-pad; A taps the middle of the
//   screen (a press now, the release a frame later) and so starts a ride;
//   Start pauses and B goes back, both as the back key (Escape). A
//   controller unplugged lets go of everything it held.
// - The window is away while it is minimised or has lost the focus it had.
//   A frame that starts being away cancels every touch of the tracker and
//   releases the held keys; the first frame back is a fixed step, since the
//   time away is not game time.
//
// A frame's events go between beginFrame and endFrame, in their order.
class WindowInput {
public:
    // How far the stick goes before it steers, as a share of its travel.
    static constexpr float stickDeadZone = 0.35f;
    // Longest real frame time handed to the loop, so that a stall (a
    // debugger, a dragged window) does not become one huge step.
    static constexpr float maxFrameSeconds = 0.1f;
    // The frame time of a frame that does not follow real time.
    static constexpr float fixedStepSeconds = 1.0f / 60.0f;

    using KeyHandler = std::function<void(const std::string& name, bool down)>;

    // `tracker` receives the touches, `setKey` every key change by name;
    // both must outlive this.
    WindowInput(TouchTracker& tracker, KeyHandler setKey);
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    // The window's size in points and its drawable's in pixels, by which
    // event positions are converted; a zero side converts one to one.
    void setSizes(glm::ivec2 windowPoints, glm::ivec2 drawablePixels);

    // Starts a frame's events. `stayAwake`: the frame never counts as away,
    // whatever the window (a pending screenshot), and follows no real time.
    void beginFrame(bool stayAwake);
    // Every frame is a fixed step, whatever the real time (a recorded run,
    // which replays headless); away still counts as away.
    void setFixedFrames(bool fixed) { fixedFrames_ = fixed; }
    void handle(const WindowEvent& event);
    // Ends the frame's events, `realSeconds` after the last frame ended, and
    // returns the frame time to run: the real time up to maxFrameSeconds, a
    // fixed step when staying awake, with fixed frames, or back from away.
    float endFrame(double realSeconds);

    // A Quit event came since beginFrame.
    bool quitAsked() const { return quitAsked_; }
    // Minimised or unfocused, whether or not this frame stays awake.
    bool away() const { return minimised_ || unfocused_; }
    // Flipped by each press of F11; the device makes the window follow it.
    bool fullscreen() const { return fullscreen_; }

private:
    glm::vec2 fromWindow(glm::vec2 at) const;
    glm::vec2 fromFinger(glm::vec2 at) const;
    int freeFingerId() const;
    void onKey(const WindowEvent& event);
    void onController(const WindowEvent& event);
    void releaseController(std::int64_t controller);
    void releaseEverything();

    TouchTracker& tracker_;
    KeyHandler setKey_;
    glm::vec2 windowSize_{0.0f};
    glm::vec2 drawableSize_{0.0f};
    bool stayAwake_ = false;
    bool fixedFrames_ = false;
    bool wasSuspended_ = false;
    bool quitAsked_ = false;
    bool minimised_ = false;
    bool unfocused_ = false;
    bool fullscreen_ = false;
    bool mouseDown_ = false;
    std::map<std::int64_t, int> fingers_;
    std::set<std::string> heldKeys_;
    bool left_ = false, right_ = false, a_ = false, d_ = false;
    // What each plugged controller holds now.
    struct Controller {
        bool dpadLeft = false, dpadRight = false;
        float stickX = 0.0f;
        bool back = false; // Start or B, as the held back key
        bool start = false, b = false;
    };
    std::map<std::int64_t, Controller> controllers_;
    // The finger of A's tap, released in the frame after its press.
    int tapFinger_ = -1;
    bool tapPressedThisFrame_ = false;
    KeyDragSource keyDrag_;
};

} // namespace engine
