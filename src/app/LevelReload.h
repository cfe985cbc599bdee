#pragma once
#include <string>

namespace engine {
class World;
}

// F5 while the game runs (the window's key, or "key f5 down" in a script):
// the current level is read again from its files (the level table, the
// level's template and every template it places) and, when they are sound,
// the game scene loads again at the same level, the saved progress left as
// it is. The files are checked before anything is let go: one that cannot
// be read or parsed, a level table without the current level's row, a
// template without a Level, one the start would refuse
// (GameManager::levelRefusal), or a level breaking a rule it cannot live
// with (LevelRules) keeps the level that is being played; the reason is logged
// as an error and shown over the game for a few seconds.
class LevelReload {
public:
    static constexpr const char* kKey = "f5";
    static constexpr float kNoticeSeconds = 8.0f;

    // True when the scene will load again with the level's new files;
    // false with `error` ("Prefabs/level/level3.template:12: ...") when the
    // level is kept. Nothing happens before the game manager has built a
    // level (false, `error` says so).
    static bool reloadCurrentLevel(engine::World& world, std::string& error);

private:
    static void showNotice(engine::World& world, const std::string& text);
};
