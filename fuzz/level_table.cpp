// The level table, read as the boot reads it; a table accepted must hold
// ids 0, 1, 2, ... and a prefab on every row.
#include "support/FuzzWorkspace.h"

#include "framework/common/DataError.h"
#include "framework/common/GameXmlLoader.h"
#include "framework/common/LevelData.h"

#include <cstddef>
#include <cstdint>
#include <map>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzWorkspace::instance().writeFile("Resources/xmlData/level.xml", FuzzWorkspace::text(data, size));
    std::map<int, qvo::Common::LevelData> table;
    const bool read = qvo::Common::GameXmlLoader::parserLevelData(table);
    if (read) {
        int expected = 0;
        for (const auto& [id, row] : table) {
            if (id != expected++ || row.mId != id || row.mPrefab.empty())
                __builtin_trap();
        }
    } else if (!table.empty()) {
        __builtin_trap(); // a refused table leaves the map untouched
    }
    qvo::Common::DataError::clear();
    return 0;
}
