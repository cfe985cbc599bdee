#pragma once
#include "app/CommandLine.h"

#include <memory>

namespace engine {
class Device;
class Engine;
} // namespace engine

// The window device and everything that draws into it, for a run that is
// not headless. Returns nullptr (after logging why) if no window can be had.
std::unique_ptr<engine::Device> createWindowDevice(const CommandLine& options, engine::Engine& engine);
