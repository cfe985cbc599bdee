/*
 * Loads the window module with dlopen, looks up its entry point and asks it for the back end. Each
 * check has its own message, and a module that was loaded but turned down is closed again before
 * nullptr is returned.
 */
#include "platform/device/WindowModule.h"

#include "platform/device/WindowBackend.h"

#include <dlfcn.h>

#include <system_error>

#ifndef CRUST_VERSION
// Has to be a string literal, since the message below joins it to its neighbours at compile time.
#define CRUST_VERSION "0.0.0"
#endif

namespace engine {

const WindowBackend* WindowModule::open(const std::filesystem::path& file, std::string& error)
{
    // With an error code, status does not throw; a path whose status cannot be determined is
    // reported as missing.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) {
        error = "the window module " + file.string() + " is missing; reinstall the game, or run it with --headless";
        return nullptr;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = "the window module " + file.string() + " is not a file; reinstall the game, or run it with --headless";
        return nullptr;
    }
    // Every symbol bound now, so that a module that does not fit this
    // program fails here, with a message, rather than at its first call.
    void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        // Read once into a variable, because dlerror clears the message as it returns it.
        const char* message = ::dlerror();
        std::string why = message ? message : "";
        // The loader's message starts with the file's name, said already.
        if (why.rfind(file.string() + ": ", 0) == 0)
            why.erase(0, file.string().size() + 2);
        error = "the window module " + file.string() + " cannot be loaded: " + (why.empty() ? "unknown error" : why);
        return nullptr;
    }
    using Entry = const WindowBackend* (*)(int, const char*);
    auto entry = reinterpret_cast<Entry>(::dlsym(module, WindowBackend::entryPoint));
    if (!entry) {
        error = "the window module " + file.string() + " is no window module of this game (it has no " +
                WindowBackend::entryPoint + ")";
        ::dlclose(module);
        return nullptr;
    }
    // The number and the version go in before any virtual call, since a different interface would
    // make such a call undefined.
    const WindowBackend* backend = entry(WindowBackend::interfaceVersion, CRUST_VERSION);
    if (!backend) {
        error = "the window module " + file.string() +
                " belongs to another version of the game (this is " CRUST_VERSION ")";
        ::dlclose(module);
        return nullptr;
    }
    // The module stays open on success, as backend points into it.
    return backend;
}

} // namespace engine
