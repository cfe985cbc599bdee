#pragma once
#include "framework/common/LevelData.h"
#include "framework/common/ViewData.h"

#include <map>

namespace qvo::Common {

// Reads the game's two XML tables. Both readers fill the caller's map only
// when the whole table is sound; otherwise they leave it untouched, report
// the first problem through DataError (one error line, "file:line:
// problem", with the file's values shown escaped) and return false. A
// table whose text holds no element at all is valid and adds no rows.
class GameXmlLoader {
public:
    // Text resource "xmlData/level": document element <levelData>, one
    // row per direct child <level id="" name="" prefab="">. The ids of the
    // rows and of those already in `levelData` must run 0, 1, 2, ...
    // without gaps, and every prefab must be a resource path that stays
    // inside the roots. The resource is unloaded afterwards.
    static bool parserLevelData(std::map<int, LevelData>& levelData);

    // The view table: document element <UIView>, one row per direct child
    // <view id="" guid="" name="" describ="" path="">. In the Windows and
    // macOS editors it is read from the file editorViewFile(); elsewhere
    // from the text resource "xmlData/view", falling back to that file
    // when the resource is missing.
    static bool ParserViewData(std::map<int, UI::ViewData>& dic);

    // The view table's file on disk: the built-in resources folder (the
    // application's data folder + "/Resources") + "/xmlData/view.xml".
    static std::string editorViewFile();

    // Decimal integer with an optional sign and surrounding white space,
    // within 32 bits; false for anything else.
    static bool parseId(std::string_view text, int& out);
};

} // namespace qvo::Common
