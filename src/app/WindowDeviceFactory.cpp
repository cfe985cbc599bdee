/*
 * Finds and opens the window module from the place of the running program, then turns the command
 * line into window options and asks the module's back end for a device; both steps report failure
 * with nullptr.
 */
#include "app/WindowDeviceFactory.h"

#include "platform/core/InstallPaths.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/device/Device.h"
#include "platform/device/WindowBackend.h"
#include "platform/device/WindowModule.h"
#include "platform/device/WindowOptions.h"

#include <filesystem>
#include <system_error>

const engine::WindowBackend* openWindowBackend(std::string& error)
{
    std::error_code ec;
    // On Linux this link names the running executable, whatever folder the game was started from.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        error =
            "the window module cannot be found: /proc/self/exe does not say where the game is (" + ec.message() + ")";
        return nullptr;
    }
    return engine::WindowModule::open(engine::InstallPaths::windowModule(self, engine::WindowModule::fileName), error);
}

std::unique_ptr<engine::Device> createWindowDevice(const CommandLine& options, const engine::WindowBackend& backend,
                                                   engine::Engine& engine)
{
    engine::WindowOptions window;
    window.iconResource = "icons/crust-courier";
    window.screenshotFile = options.screenshotFile;
    // A recording replays headless, where every frame is 1/60 s.
    window.fixedFrames = !options.recordFile.empty();
    // Without a time on the command line this is 0.
    window.screenshotAt = options.screenshotAt.value_or(0.0);
    if (options.screenshotFile.empty())
        window.windowStateFile = engine::Platform::persistentDataPath() / "window.txt";
    std::string error;
    auto device = backend.createDevice(window, engine, error);
    if (!device) {
        // The caller gets only nullptr, so the reason has to be logged here.
        engine::Log::warning(error + "; running headless");
        return nullptr;
    }
    return device;
}
