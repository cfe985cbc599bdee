#pragma once
#include "framework/common/LevelData.h"

#include <map>

namespace qvo::Common {

// The level table of the whole process, keyed by level id; filled once by
// the boot through GameXmlLoader::parserLevelData.
class GameConfigData {
public:
    static std::map<int, LevelData> m_levelDatas;
};

} // namespace qvo::Common
