// prefs.xml in the data folder: loaded, and when the store may write it, a
// flush and a fresh load keep every value the file gave.
#include "support/FuzzWorkspace.h"

#include "platform/prefs/Preferences.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using engine::Preferences;

const std::vector<std::string> keys{"VerificationKey", "musicVolume", "soundVolume", "adsLimit", "a", ""};

struct Values {
    std::vector<std::string> strings;
    std::vector<int> ints;
    std::vector<float> floats;
    bool operator==(const Values& o) const
    {
        if (strings != o.strings || ints != o.ints)
            return false;
        // Bit for bit: a float must come back exactly.
        return std::memcmp(floats.data(), o.floats.data(), floats.size() * sizeof(float)) == 0;
    }
};

Values values()
{
    Values v;
    for (const std::string& key : keys) {
        v.strings.push_back(Preferences::getString(key, "-"));
        v.ints.push_back(Preferences::getInt(key, -1));
        v.floats.push_back(Preferences::getFloat(key, -1.0f));
    }
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzWorkspace& workspace = FuzzWorkspace::instance();
    workspace.remove("data");
    workspace.writeFile("data/prefs.xml", FuzzWorkspace::text(data, size));
    Preferences::reload();
    const Preferences::FileState state = Preferences::fileState();
    const Values before = values();
    Preferences::setString("fuzz.check", "written");
    const bool flushed = Preferences::flush();
    if (state == Preferences::FileState::LeftInPlace) {
        if (flushed)
            __builtin_trap(); // a file that was not read is never replaced
        return 0;
    }
    if (!flushed)
        __builtin_trap();
    Preferences::reload();
    if (Preferences::fileState() != Preferences::FileState::Read || !(values() == before) ||
        Preferences::getString("fuzz.check") != "written")
        __builtin_trap();
    return 0;
}
