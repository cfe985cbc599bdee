#pragma once
#include <filesystem>
#include <string>

namespace engine {

class WindowBackend;

// The window module: the window device, the renderer and the sound device
// built as a shared module of their own, so that SDL, GL and the sound
// libraries are loaded by window runs alone. The module takes the engine
// from the program that opens it (the program exports its symbols), so both
// share one engine.
class WindowModule {
public:
    // The module's file name, in the build tree beside the game's binary
    // (installed: InstallPaths::windowModule()).
    static constexpr const char* fileName = "crust-window.so";

    // Opens the module at `file` and returns its back end, which lives as
    // long as the process (the module is never unloaded: the libraries it
    // started keep threads and exit handlers). nullptr with `error` naming
    // the file and the fault when it is missing, is no module the program
    // can load, lacks the entry point, or was built for another version of
    // the game.
    static const WindowBackend* open(const std::filesystem::path& file, std::string& error);
};

} // namespace engine
