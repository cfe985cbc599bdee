#pragma once
#include <optional>

namespace qvo::Common {

// The once-per-process boot, run from the game manager's creation hook on
// the first load of the game scene (the caller checks Global::mInitRes).
// It sits with the game rather than in the framework because it reaches the
// text table, the saved progress and the services above the framework.
//
// Steps, in order: mark the boot done; the text language (English on the
// phones and in the editors, the device language elsewhere); on Android the
// ad network's start with the build's application key; the write path of
// the save file; the text table; the level table; the saved progress
// (PlayerData::loadFromFile, which needs a current Engine: it may end the
// run with status 3); the analytics object (kept across scene loads); the
// ad manager's subscriptions.
class GameLoader {
public:
    // False when the run cannot go on: the level table is missing or
    // malformed (reported through DataError, the application ends with
    // status 3 and the saved progress is not read), or the saved progress
    // refused this run (PlayerData has already reported it and asked to
    // end). The steps after a failed level table are skipped.
    static bool initData();
    // Lets the UI packages read from now on take the texts their textKeys
    // name from the loaded text table (Msg). initData calls it after the
    // table is loaded.
    static void resolvePackageTexts();

    // The level a run plays first instead of the saved one (--level), by
    // its id. initData holds the save file (PlayerData::holdSaveFile) before
    // it reads the saved progress and then puts this id in
    // PlayerData::mCurLevel. Nothing: the saved level, saving as usual.
    static void setStartLevel(std::optional<int> levelId);
    static std::optional<int> startLevelId() { return startLevel; }

private:
    static std::optional<int> startLevel;
};

} // namespace qvo::Common
