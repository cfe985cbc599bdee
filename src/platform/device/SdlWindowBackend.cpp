#include "platform/device/SdlWindowBackend.h"

#include "platform/audio/SdlAudioOutput.h"
#include "platform/device/SdlDevice.h"

#include <cstring>

#ifndef CRUST_VERSION
#define CRUST_VERSION "0.0.0"
#endif

namespace engine {

const SdlWindowBackend& SdlWindowBackend::instance()
{
    static const SdlWindowBackend backend;
    return backend;
}

std::unique_ptr<Device> SdlWindowBackend::createDevice(const WindowOptions& options, Engine& engine,
                                                       std::string& error) const
{
    return SdlDevice::create(options, engine, error);
}

std::unique_ptr<AudioOutput> SdlWindowBackend::createAudioOutput() const
{
    return std::make_unique<SdlAudioOutput>();
}

} // namespace engine

// The window module's one entry (WindowBackend::entryPoint). The version is
// this module's own, compiled in: asking the program for its version would
// only ever find the program's.
extern "C" __attribute__((visibility("default"))) const engine::WindowBackend*
crustWindowBackend(int interfaceVersion, const char* gameVersion)
{
    if (interfaceVersion != engine::WindowBackend::interfaceVersion || !gameVersion ||
        std::strcmp(gameVersion, CRUST_VERSION) != 0)
        return nullptr;
    return &engine::SdlWindowBackend::instance();
}
