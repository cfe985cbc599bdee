// A level sketch (assets/Levels/*.level), read as crust-levelmaker reads it;
// a sketch accepted has a road and keeps everything on it before the end
// line, and makes the same template twice.
#include "LevelSketch.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto sketch = LevelSketch::parse(text, "fuzz.level", error);
    if (!sketch) {
        if (error.rfind("fuzz.level:", 0) != 0 || error.find('\n') != std::string::npos)
            __builtin_trap(); // a refusal is one line naming the file
        return 0;
    }
    if (sketch->length <= 0.0f || sketch->items.size() > LevelSketch::kMaxItems)
        __builtin_trap();
    for (const LevelSketch::Item& item : sketch->items) {
        if (!(item.z >= 0.0f && item.z < sketch->length) || !std::isfinite(item.x))
            __builtin_trap();
    }
    if (sketch->toTemplate("fuzz.level") != sketch->toTemplate("fuzz.level"))
        __builtin_trap();
    return 0;
}
