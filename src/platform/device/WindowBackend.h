#pragma once
#include <memory>
#include <string>

namespace engine {

class AudioOutput;
class Device;
class Engine;
struct WindowOptions;

// What a window run needs beyond the engine: the window device with its
// renderer, and the sound device. Plain C++, so that a program can hold it
// without SDL or GL: the game gets it from its window module (WindowModule),
// which it opens only for a window run; tests and tools that link the window
// code directly use SdlWindowBackend.
class WindowBackend {
public:
    // Changes whenever this interface, or what it hands across, changes
    // shape; a module built with another number is refused.
    static constexpr int interfaceVersion = 1;
    // The function a window module exports under this name, as
    //   extern "C" const WindowBackend* crustWindowBackend(int interfaceVersion, const char* gameVersion);
    // It returns its back end, which lives as long as the process, when both
    // are the ones it was built with, and nullptr otherwise.
    static constexpr const char* entryPoint = "crustWindowBackend";

    // Opens the window and the GL context and adds the renderer to `engine`;
    // nullptr with `error` when no display or no suitable GL can be had.
    virtual std::unique_ptr<Device> createDevice(const WindowOptions& options, Engine& engine,
                                                 std::string& error) const = 0;
    // The sound device, not opened yet (AudioSystem::openDevice opens it).
    virtual std::unique_ptr<AudioOutput> createAudioOutput() const = 0;

protected:
    WindowBackend() = default;
    ~WindowBackend() = default;
};

} // namespace engine
