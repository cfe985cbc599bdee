#pragma once
// For tests written against one level's layout and timing: an overlay
// resource root whose level table has that level as its only row, so that
// the game's own levels and their order may change under them.
#include "support/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace pinned_level {

// The hand-built level that uses every kind of prop, with its first fist
// moved into the middle of the road: a rider who only taps is punched off
// after about 7 s; the autoplay driver wins it in about 36 s.
inline std::string text()
{
    std::string level =
        readFile(std::filesystem::path(CRUST_SOURCE_DIR) / "assets/Resources/Prefabs/level/level10.template");
    const std::string fist = "name=\"fist1\" position=\"-1.5 0 72\"";
    if (const std::size_t at = level.find(fist); at != std::string::npos)
        level.replace(at, fist.size(), "name=\"fist1\" position=\"0 0 72\"");
    return level;
}

// Writes the level and a one-row level table under `root`; returns root.
inline std::filesystem::path writeOverlay(const std::filesystem::path& root)
{
    std::filesystem::create_directories(root / "xmlData");
    std::filesystem::create_directories(root / "Prefabs/level");
    std::ofstream(root / "Prefabs/level/pinned.template") << text();
    std::ofstream(root / "xmlData/level.xml")
        << "<levelData><level id=\"0\" name=\"Pinned\" prefab=\"Prefabs/level/pinned\"/></levelData>\n";
    return root;
}

} // namespace pinned_level
