// Text tables: loaded as the boot loads the running language's, then every
// key looked up with placeholder values, as the screens do.
#include "support/FuzzWorkspace.h"

#include "localization/Msg.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzWorkspace::instance().writeFile("Resources/xmlData/msg_fuzz.txt", FuzzWorkspace::text(data, size));
    Msg::init("xmlData/msg_fuzz");
    const std::vector<std::string> values{"7", "{0}", "{1}{1}"};
    int looked = 0;
    for (const std::string& key : Msg::getAllKeys()) {
        if (!Msg::hasKey(key))
            __builtin_trap();
        Msg::getMsgByKey(key, values);
        if (++looked == 64)
            break;
    }
    return 0;
}
