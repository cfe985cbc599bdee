#pragma once
#include <string>

namespace qvo::Common {

// One row of the level table ("xmlData/level").
class LevelData {
public:
    // Level id and key of the row; the saved level index selects it.
    int mId = 0;
    // Display name; kept, not shown.
    std::string mName;
    // Resource path of the level's object template, without extension.
    std::string mPrefab;
};

} // namespace qvo::Common
