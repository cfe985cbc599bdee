#include "platform/device/WindowModule.h"

#include "platform/device/WindowBackend.h"

#include <dlfcn.h>

#include <system_error>

#ifndef CRUST_VERSION
#define CRUST_VERSION "0.0.0"
#endif

namespace engine {

const WindowBackend* WindowModule::open(const std::filesystem::path& file, std::string& error)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "the window module " + file.string() + " is missing; reinstall the game, or run it with --headless";
        return nullptr;
    }
    // Every symbol bound now, so that a module that does not fit this
    // program fails here, with a message, rather than at its first call.
    void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = ::dlerror();
        error = "the window module " + file.string() + " cannot be loaded: " + (why ? why : "unknown error");
        return nullptr;
    }
    using Entry = const WindowBackend* (*)(int, const char*);
    auto entry = reinterpret_cast<Entry>(::dlsym(module, WindowBackend::entryPoint));
    if (!entry) {
        error = "the window module " + file.string() + " is no window module of this game (it has no " +
                WindowBackend::entryPoint + ")";
        return nullptr;
    }
    const WindowBackend* backend = entry(WindowBackend::interfaceVersion, CRUST_VERSION);
    if (!backend) {
        error = "the window module " + file.string() +
                " belongs to another version of the game (this is " CRUST_VERSION ")";
        return nullptr;
    }
    return backend;
}

} // namespace engine
