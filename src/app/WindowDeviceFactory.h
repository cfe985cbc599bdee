#pragma once
#include "app/CommandLine.h"

#include <memory>
#include <string>

namespace engine {
class Device;
class Engine;
class WindowBackend;
} // namespace engine

// The window module's back end, for a run that is not headless; nullptr with
// `error` (naming the module's file and the fault) when the module is
// missing or cannot be loaded.
const engine::WindowBackend* openWindowBackend(std::string& error);

// The window device and everything that draws into it. Returns nullptr
// (after logging why) if no window can be had.
std::unique_ptr<engine::Device> createWindowDevice(const CommandLine& options, const engine::WindowBackend& backend,
                                                   engine::Engine& engine);
