#include "app/LevelReload.h"

#include "support/FreshGameStart.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include "app/Application.h"
#include "app/CommandLine.h"
#include "data/PlayerData.h"
#include "framework/Global.h"
#include "framework/common/DataError.h"
#include "framework/common/GameConfigData.h"
#include "framework/ui/UIManager.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "platform/canvas/CanvasText.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"
#include "platform/ui/UiPackages.h"
#include "platform/ui/UiRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// The game in this process, over an overlay of the test's own: a level
// table of one row, "Prefabs/level/mine", first a copy of the game's
// level 1. At 1.5 s the test changes the level's file (`edit`); the script
// presses F5 at 2 s.
class LevelReloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(folder / "overlay/xmlData");
        fs::create_directories(folder / "overlay/Prefabs/level");
        std::ofstream(folder / "overlay/xmlData/level.xml")
            << "<levelData><level id=\"0\" name=\"Mine\" prefab=\"Prefabs/level/mine\"/></levelData>\n";
        original = readFile(fs::path(CRUST_SOURCE_DIR) / "assets/Resources/Prefabs/level/level1.template");
        writeLevel(original);
    }

    void writeLevel(const std::string& text) const
    {
        std::ofstream(folder / "overlay/Prefabs/level/mine.template", std::ios::binary) << text;
    }

    // Plays 3 s; `look` runs after every frame once the edit is done.
    int play(const std::string& edited, std::function<void(engine::World&)> look)
    {
        prepareFreshGameStart();
        std::ofstream(folder / "script.txt") << "2.00 key f5 down\n2.05 key f5 up\n";
        CommandLine options;
        std::string error;
        EXPECT_TRUE(options.parse({"--headless", "--seconds", "3", "--data-dir", (folder / "data").string(), "--input",
                                   (folder / "script.txt").string(), "--trace", (folder / "trace.jsonl").string(),
                                   "--resources", (folder / "overlay").string()},
                                  error))
            << error;
        Application application(options);
        bool edited_ = false;
        application.setFrameObserver([&](const engine::Engine& engine) {
            if (!edited_ && engine::Time::time() >= 1.5) {
                writeLevel(edited);
                edited_ = true;
            }
            if (edited_)
                look(const_cast<engine::Engine&>(engine).world());
        });
        return application.run();
    }

    std::size_t sceneLoads() const
    {
        return linesContaining(folder / "trace.jsonl", {"\"kind\":\"scene\"", "\"name\":\"Game\""}).size();
    }

    TempFolder folder;
    std::string original;
};

// Catches F5 not reading the level's file again, or reloading something
// else than the level being played: a pizza added to the file is in the
// level after the reload, and the level is the same row.
TEST_F(LevelReloadTest, ASoundChangeIsPlayedAtOnce)
{
    std::string edited = original;
    const std::string anchor = "<object name=\"pizzas\">\n";
    ASSERT_NE(edited.find(anchor), std::string::npos);
    edited.insert(edited.find(anchor) + anchor.size(),
                  "      <instance template=\"Prefabs/prop/pisa\" name=\"addedByHand\" position=\"0 0.75 9\"/>\n");
    bool seen = false;
    ASSERT_EQ(play(edited, [&](engine::World& world) { seen = seen || world.find("level/pizzas/addedByHand"); }), 0);
    EXPECT_TRUE(seen) << readFile(folder / "trace.jsonl");
    EXPECT_EQ(sceneLoads(), 2u);
    EXPECT_EQ(PlayerData::mCurLevel, 0);
}

struct BrokenEdit {
    const char* what;
    std::function<std::string(const std::string&)> edit;
    const char* named; // what the message must name
};

// Catches a broken file taking the level away (or ending the game), and a
// refusal the designer cannot see: the scene is not loaded again, the old
// level plays on, and the error, naming the file, is in the log and on
// the screen.
TEST_F(LevelReloadTest, ABrokenFileKeepsTheLevelAndSaysWhy)
{
    const std::vector<BrokenEdit> cases{
        {"cut short", [](const std::string& text) { return text.substr(0, text.size() / 2); },
         "Prefabs/level/mine.template:"},
        {"empty", [](const std::string&) { return std::string(); }, "mine.template"},
        {"no end line",
         [](const std::string& text) {
             std::string out = text;
             const std::size_t at = out.find("<instance template=\"Prefabs/track/endLine\"");
             out.erase(at, out.find("/>", at) + 2 - at);
             return out;
         },
         "Prefabs/level/mine.template: level: no end line"},
        {"two pizzas in one place",
         [](const std::string& text) {
             std::string out = text;
             const std::string anchor = "<object name=\"pizzas\">\n";
             out.insert(out.find(anchor) + anchor.size(),
                        "<instance template=\"Prefabs/prop/pisa\" name=\"twinA\" position=\"0 0.75 9\"/>"
                        "<instance template=\"Prefabs/prop/pisa\" name=\"twinB\" position=\"0 0.75 9\"/>\n");
             return out;
         },
         "overlap"},
    };
    for (const BrokenEdit& c : cases) {
        SCOPED_TRACE(c.what);
        writeLevel(original);
        std::string notice;
        bool levelKept = true;
        ASSERT_EQ(play(c.edit(original),
                       [&](engine::World& world) {
                           const GameManager* gm = GameManager::Instance();
                           levelKept = levelKept && gm && gm->mLevel;
                           if (engine::SceneObject* shown = world.find("levelReloadNotice/text"))
                               notice = shown->getComponent<engine::CanvasText>()->text;
                       }),
                  0);
        EXPECT_EQ(sceneLoads(), 1u);
        EXPECT_TRUE(levelKept);
        EXPECT_NE(notice.find(c.named), std::string::npos) << notice;
        const auto logged =
            linesContaining(folder / "trace.jsonl", {"\"kind\":\"log\"", "F5: the level was not reloaded"});
        ASSERT_EQ(logged.size(), 1u) << readFile(folder / "trace.jsonl");
        EXPECT_NE(logged[0].find(c.named), std::string::npos) << logged[0];
    }
}

} // namespace
