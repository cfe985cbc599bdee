#include "app/WindowDeviceFactory.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"

std::unique_ptr<engine::Device> createWindowDevice(const CommandLine&, engine::Engine&)
{
    engine::Log::warning("this build has no window device yet; running headless");
    return nullptr;
}
