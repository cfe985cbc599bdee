/*
 * Opens one window through GlWindow, draws a single cleared frame and reads the clock as soon as
 * the swap returns, so that closing the window falls outside the measured time.
 */
#include "baselines/StartupBaseline.h"

#include "platform/device/GlWindow.h"
#include "platform/device/StartupClock.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace bench {

bool StartupBaseline::openAndSwapOnce(int width, int height, double& swapClock, std::string& error)
{
    if (!engine::GlWindow::startVideo(error))
        return false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    const bool ok = engine::GlWindow::open("Crust Courier", width, height, window, context, error);
    if (ok) {
        SDL_GL_SetSwapInterval(1);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        glViewport(0, 0, width, height);
        glClearColor(0.62f, 0.75f, 0.58f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        swapClock = engine::StartupClock::monotonicSeconds();
    }
    // Reached after a failed open as well: the null starting values make each delete conditional.
    // The context goes before its window.
    if (context)
        SDL_GL_DeleteContext(context);
    if (window)
        SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return ok;
}

} // namespace bench
