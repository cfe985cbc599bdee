// window.txt, the window size kept from the last run: a size accepted lies
// within the window bounds and, when the display is known, on it.
#include "support/FuzzWorkspace.h"

#include "platform/device/SdlDevice.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using engine::SdlDevice;
    struct Display {
        int width, height;
    };
    for (const Display display : {Display{0, 0}, Display{1920, 1080}, Display{320, 200}}) {
        const auto restored =
            SdlDevice::restoredWindowSize(FuzzWorkspace::text(data, size), display.width, display.height);
        if (!restored)
            continue;
        for (const int side : {restored->x, restored->y}) {
            if (side < SdlDevice::minWindowSide || side > SdlDevice::maxWindowSide)
                __builtin_trap();
        }
        const bool fits = restored->x <= display.width && restored->y <= display.height;
        const bool displayBelowMinimum =
            display.width < SdlDevice::minWindowSide || display.height < SdlDevice::minWindowSide;
        if (display.width > 0 && !fits && !displayBelowMinimum)
            __builtin_trap();
    }
    return 0;
}
