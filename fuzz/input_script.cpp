// Input scripts given with --input: parsed whole, or refused with a message
// naming the line.
#include "support/FuzzWorkspace.h"

#include "platform/input/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzWorkspace::instance();
    engine::InputScript script;
    std::string error;
    if (!script.parse(std::string(FuzzWorkspace::text(data, size)), "fuzz.txt", error) && error.empty())
        __builtin_trap(); // a refusal always says why
    return 0;
}
