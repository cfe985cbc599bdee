// build.settings as a build leaves it; a damaged file leaves every value "".
#include "support/FuzzWorkspace.h"

#include "platform/sdk/BuildSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Written before the reset and load below, which read it back by the returned path.
    const auto file = FuzzWorkspace::instance().writeFile("build.settings", FuzzWorkspace::text(data, size));
    // The settings are static and outlast one input; without the reset, values from an earlier
    // input could trip the check after a failed load.
    engine::BuildSettings::reset();
    if (!engine::BuildSettings::loadFile(file) &&
        (!engine::BuildSettings::adAppKey().empty() || !engine::BuildSettings::analyticsAppId().empty()))
        __builtin_trap();
    engine::BuildSettings::redact(std::string(FuzzWorkspace::text(data, size)));
    return 0;
}
