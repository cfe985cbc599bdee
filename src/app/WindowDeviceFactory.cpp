#include "app/WindowDeviceFactory.h"

#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/device/SdlDevice.h"

std::unique_ptr<engine::Device> createWindowDevice(const CommandLine& options, engine::Engine& engine)
{
    engine::SdlDevice::Options window;
    window.iconResource = "icons/crust-courier";
    window.screenshotFile = options.screenshotFile;
    // A recording replays headless, where every frame is 1/60 s.
    window.fixedFrames = !options.recordFile.empty();
    window.screenshotAt = options.screenshotAt.value_or(0.0);
    if (options.screenshotFile.empty())
        window.windowStateFile = engine::Platform::persistentDataPath() / "window.txt";
    std::string error;
    auto device = engine::SdlDevice::create(window, engine, error);
    if (!device) {
        engine::Log::warning(error + "; running headless");
        return nullptr;
    }
    return device;
}
