#pragma once
#include <glm/vec2.hpp>

#include <cstdint>
#include <string>

namespace engine {

// One event of a desktop window, decoded from the window system's own form
// so that WindowInput can be fed and tested without one.
struct WindowEvent {
    enum class Kind {
        // The user asked to close the program.
        Quit,
        // Minimised or hidden; restored, maximised or shown again.
        Hidden,
        Shown,
        FocusLost,
        FocusGained,
        // The left button, `at` in window points from the top-left.
        MouseDown,
        MouseMove,
        MouseUp,
        // A touch-screen finger, `at` from 0 to 1 across the window from the top-left.
        FingerDown,
        FingerMove,
        FingerUp,
        // `key` is the key's name in lower case ("escape", "left", "a", "f11").
        KeyDown,
        KeyUp,
        // A game controller plugged in or out; `controller` is its id.
        ControllerAdded,
        ControllerRemoved,
        // A controller's button, by name: "a", "b", "start", "dpleft",
        // "dpright", ...
        ControllerButtonDown,
        ControllerButtonUp,
        // A controller's stick moved: `axis` "leftx", "lefty", ..., its
        // position in `value`, -1 (left, up) to 1 (right, down).
        ControllerAxis,
    };

    Kind kind = Kind::Quit;
    glm::vec2 at{0.0f};
    // A mouse event the window system made up from a touch-screen finger;
    // the finger arrives as itself as well.
    bool fromTouch = false;
    // The window system's id of a touch-screen finger.
    std::int64_t finger = 0;
    std::string key;
    // The window system's id of a game controller.
    std::int64_t controller = 0;
    // A controller's button name (in `key`) or axis.
    std::string axis;
    float value = 0.0f;
    // A key event repeated by holding the key down.
    bool repeat = false;
};

} // namespace engine
