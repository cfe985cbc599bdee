/*
 * Starts SDL's video and creates an OpenGL window in two separate steps, each returning false with
 * a text in `error` when it fails. startVideo has to succeed before open is called, since SDL can
 * create a window only while its video subsystem runs. The window and context go straight into the
 * caller's variables.
 */
#include "platform/device/GlWindow.h"

#include "platform/device/LibraryMessages.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace engine {

namespace {

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, so each char goes through unsigned
               // char first.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

bool GlWindow::showsAWindow(std::string_view driver, std::string_view requested)
{
    if (!sameName(driver, "offscreen") && !sameName(driver, "dummy"))
        return true;
    // With driver "dummy" and the request "x11, Dummy", the first pass compares "x11", the second
    // drops the blank and matches "Dummy". An empty request skips the loop and gives false.
    while (!requested.empty()) {
        const std::size_t comma = requested.find(',');
        std::string_view name = requested.substr(0, comma);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        if (sameName(name, driver))
            return true;
        // The npos case needs its own branch: npos + 1 wraps to 0, which would keep the whole text
        // and loop forever.
        requested = comma == std::string_view::npos ? std::string_view() : requested.substr(comma + 1);
    }
    return false;
}

bool GlWindow::startVideo(std::string& error)
{
    LibraryMessages::routeToLog();
    // With these two hints off, SDL does not invent mouse events from touches or touches from the
    // mouse, so one press does not arrive twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    if (driver && !showsAWindow(driver, requested ? requested : "")) {
        error = std::string("no display (SDL could only draw with its '") + driver +
                "' video driver, which shows nothing; set SDL_VIDEODRIVER=" + driver + " to use it anyway)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    return true;
}

bool GlWindow::open(const std::string& title, int width, int height, SDL_Window*& window, void*& context,
                    std::string& error)
{
    // SDL reads these attributes while it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    return true;
}

} // namespace engine
