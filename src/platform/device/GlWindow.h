#pragma once
#include <string>
#include <string_view>

struct SDL_Window;

namespace engine {

// The game's kind of window, in one place: SDL's video started with the
// game's hints, then a resizable, high-DPI aware window with an OpenGL 3.3
// core context (double-buffered, 24-bit depth, 8 bits a colour). The window
// device opens it, and so does the start-up benchmark's baseline, so the
// baseline costs what the game's window costs.
class GlWindow {
public:
    // Starts SDL's video and events; false with `error` when there is no
    // display. A driver that draws where nobody sees it (SDL's "offscreen"
    // and "dummy", which SDL falls back on without a display) counts as no
    // display unless SDL_VIDEODRIVER asks for it by name.
    static bool startVideo(std::string& error);
    // Whether video driver `driver` shows a window to someone, given the
    // drivers SDL_VIDEODRIVER asks for (`requested`: empty when unset, or a
    // comma-separated list of names, compared without regard to case).
    static bool showsAWindow(std::string_view driver, std::string_view requested);
    // Opens the window and its context and makes the context current. False
    // with `error` when either cannot be had; what was opened stays in
    // `window` and `context` for the caller to close.
    static bool open(const std::string& title, int width, int height, SDL_Window*& window, void*& context,
                     std::string& error);
};

} // namespace engine
