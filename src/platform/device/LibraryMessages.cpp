#include "platform/device/LibraryMessages.h"

#include "platform/core/Log.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace engine {
namespace {

// The sound library's error handler and the call that installs it, looked
// up at run time: SDL loads the library itself, and the same loaded copy
// serves both, so the handler set here is the one its messages reach.
using ErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetErrorHandler = int (*)(ErrorHandler handler);

void toLog(const char* file, int line, const char* function, int error, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string message = std::string("ALSA: ") + text;
    if (file && function)
        message += std::string(" (") + file + ":" + std::to_string(line) + ", " + function + ")";
    (void)error;
    Log::debug(message);
}

void SDLCALL sdlToLog(void*, int, SDL_LogPriority, const char* message)
{
    Log::debug(std::string("SDL: ") + (message ? message : ""));
}

} // namespace

void LibraryMessages::routeToLog()
{
    static const bool routed = [] {
        SDL_LogSetOutputFunction(sdlToLog, nullptr);
        void* library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!library)
            return false;
        auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
        return setHandler && setHandler(toLog) == 0;
    }();
    (void)routed;
}

} // namespace engine
