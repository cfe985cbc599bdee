/*
 * Opens a window with an OpenGL 3.3 core context, shows one cleared frame in it, notes the clock
 * at that moment and takes everything down again. Once SDL has started, success and failure share
 * one path to the end, so the window and the subsystems are given back in either case. swapClock
 * is written only on success and error only on failure.
 */
#include "platform/render/StartupBaseline.h"

#include "platform/device/StartupClock.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace engine {

bool StartupBaseline::openAndSwapOnce(int width, int height, double& swapClock, std::string& error)
{
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    // Attributes apply to windows and contexts created afterwards, so they are set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("Crust Courier", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    const bool ok = context != nullptr;
    if (!window)
        error = std::string("cannot open a window: ") + SDL_GetError();
    else if (!context)
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    if (ok) {
        SDL_GL_MakeCurrent(window, context);
        SDL_GL_SetSwapInterval(1);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        glViewport(0, 0, width, height);
        glClearColor(0.62f, 0.75f, 0.58f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        // Read after the swap returns and before the teardown, so closing the context and window
        // is not in the time.
        swapClock = StartupClock::monotonicSeconds();
        SDL_GL_DeleteContext(context);
    }
    if (window)
        SDL_DestroyWindow(window);
    // Balances the SDL_InitSubSystem above with the same flags, as SDL counts the users of each
    // subsystem.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return ok;
}

} // namespace engine
