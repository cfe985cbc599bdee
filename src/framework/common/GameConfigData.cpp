/*
 * Gives the shared level map its storage; it starts empty.
 */
#include "framework/common/GameConfigData.h"

namespace qvo::Common {

std::map<int, LevelData> GameConfigData::m_levelDatas;

} // namespace qvo::Common
