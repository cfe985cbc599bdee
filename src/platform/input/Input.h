#pragma once
#include "platform/input/Touch.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TouchTracker;

// The game's view of input in the current frame: the touches (pixels of
// the Screen from the bottom-left) and the named key states. A device
// (window, scripted input) feeds it through tracker() and the setters; the
// game only reads.
//
// Inside physics-step hooks the touches are those of StepTouchView: a
// began, ended or cancelled phase that fell in a frame without a physics
// step is shown to the steps of the next frame instead, so a tap is never
// lost to such a frame. Everywhere else they are the frame's own.
//
// While an overlay shows (an ad card), it owns every touch, key and click:
// the game sees no touch that began while it showed (until that touch ends,
// also after the overlay has gone), a touch that was down when it came
// reads as cancelled once and then not at all, keys read as up and
// unpressed, and scripted clicks are refused. The overlay itself reads the
// device's touches through tracker().
class Input {
public:
    static int touchCount();
    // Touch `index` (0 = the first finger down); a default touch when out of range.
    static Touch getTouch(int index);
    static const std::vector<Touch>& touches();
    // The frame's own touches as the game sees them, also inside a physics
    // step (for UI that follows each frame's fingers).
    static const std::vector<Touch>& frameTouches();

    // An overlay that owns all input shows from now on (true) or no longer
    // (false). Takes effect for touches from the next frame's input step,
    // for keys and clicks at once.
    static void setOverlayShowing(bool showing);
    static bool overlayShowing();

    // Keys by name ("escape", "left", "a", ...): held now, pressed this frame.
    static bool keyHeld(std::string_view name);
    static bool keyPressed(std::string_view name);
    static void setKey(std::string_view name, bool down);
    // Every key that has been held or released so far, by name.
    static std::vector<std::string> keyNames();

    // Presses the UI object of this name on the top view; the UI layer
    // installs the handler. False if nothing took the click.
    using ClickHandler = std::function<bool(const std::string& objectName)>;
    static void setClickHandler(ClickHandler handler);
    // The handler installed now; empty when none is.
    static const ClickHandler& clickHandler();
    static bool clickNamed(const std::string& objectName);

    static TouchTracker& tracker();
    // Settles the frame's events into touches and key presses; the loop's
    // input step calls it once per frame.
    static void advanceFrame();
    // The loop's input system calls it once per physics step, after the
    // physics-step hooks: what they were shown has been seen.
    static void notePhysicsStep();
    // Back to how a new process has it: no touches, keys, handler, overlay.
    static void reset();
};

} // namespace engine
