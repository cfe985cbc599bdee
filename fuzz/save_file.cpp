// The save file as the boot meets it, beside one of three preference files
// (the first byte chooses: none, one holding the installation key the seeds
// use, a damaged one). When the boot accepts it, what it read is written
// back and must read back the same.
#include "support/FuzzWorkspace.h"

#include "data/PlayerData.h"
#include "framework/Global.h"
#include "framework/common/DataError.h"
#include "platform/prefs/Preferences.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct Fields {
    bool newPlayer;
    std::int32_t payCount;
    std::int64_t boughtShopItem;
    std::int32_t level;
    bool operator==(const Fields&) const = default;
};

Fields fields()
{
    return {PlayerData::mIsNewPlayer, PlayerData::mPayCount, PlayerData::mBoughtShopItem, PlayerData::mCurLevel};
}

// A fresh boot of PlayerData on the data folder as it stands; true when it
// was accepted.
bool boot()
{
    qvo::Common::DataError::clear();
    engine::Preferences::reload();
    PlayerData::loadFromFile();
    return !qvo::Common::DataError::failed();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    FuzzWorkspace& workspace = FuzzWorkspace::instance();
    workspace.remove("data");
    qvo::Global::mWritePath = (workspace.folder() / "data").string() + "/";
    switch (data[0] % 3) {
    case 0: workspace.writeFile("data/.keep", ""); break;
    case 1:
        workspace.writeFile("data/prefs.xml", "<preferences><string key=\"VerificationKey\" "
                                              "value=\"1766469600123.46\"/></preferences>");
        break;
    default: workspace.writeFile("data/prefs.xml", "<preferences><string"); break;
    }
    workspace.writeFile("data/gamedata.assets", FuzzWorkspace::text(data + 1, size - 1));
    if (!boot())
        return 0;
    const Fields read = fields();
    if (!PlayerData::saveToFile())
        __builtin_trap();
    if (!boot() || !(fields() == read))
        __builtin_trap();
    return 0;
}
