#pragma once
#include "platform/device/WindowBackend.h"

namespace engine {

// The window back end on SDL2 and OpenGL: SdlDevice and SdlAudioOutput. The
// window module exports it (WindowBackend::entryPoint); code that links the
// window code directly may use instance().
class SdlWindowBackend final : public WindowBackend {
public:
    static const SdlWindowBackend& instance();

    std::unique_ptr<Device> createDevice(const WindowOptions& options, Engine& engine,
                                         std::string& error) const override;
    std::unique_ptr<AudioOutput> createAudioOutput() const override;

private:
    SdlWindowBackend() = default;
};

} // namespace engine
