#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"
#include "platform/resources/SceneLoader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What a SceneSwitcher saw; it outlives the switcher.
struct SwitchRecord {
    bool watchedAliveAfterFrame = false;
    int destroyCount = 0;
};

// Asks for a scene from its frame hook and checks, in its after-frame hook,
// that the old scene is still whole at that point of the frame.
class SceneSwitcher : public engine::Component {
public:
    std::string sceneToLoad;
    engine::Ref<engine::SceneObject> watched;
    SwitchRecord* record = nullptr;

    void onFrame() override
    {
        if (!sceneToLoad.empty()) {
            engine::Engine::current()->loadScene(sceneToLoad);
            sceneToLoad.clear();
        }
    }
    void onAfterFrame() override { record->watchedAliveAfterFrame = watched && !watched->isDestroying(); }
    void onDestroy() override { ++record->destroyCount; }
};

class SceneMarker : public engine::Component {
public:
    int level = 0;
};

class SceneLoaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static const bool registered = [] {
            engine::ComponentRegistry::add<SceneMarker>("SceneMarker").field("level", &SceneMarker::level);
            return true;
        }();
        (void)registered;
    }

    void SetUp() override
    {
        fs::create_directories(root_ / "Scenes");
        engine::Resources::resetRoots();
        engine::Resources::addRoot(root_.path());
        engine::SceneLoader::install(engine_);
        hook_ = engine::Log::subscribe([this](engine::LogLevel level, const std::string& message, const std::string&) {
            if (level == engine::LogLevel::Error)
                errors_.push_back(message);
        });
    }

    void TearDown() override
    {
        engine::Log::unsubscribe(hook_);
        engine::Resources::resetRoots();
    }

    void writeScene(const std::string& name, const std::string& text)
    {
        std::ofstream(root_ / "Scenes" / (name + ".scene"), std::ios::binary) << text;
    }

    engine::Engine engine_;
    TempFolder root_;
    std::vector<std::string> errors_;
    std::size_t hook_ = 0;
};

// Catches a scene switch that happens inside the frame (objects vanishing
// under later hooks), one that keeps the old scene's objects or skips their
// destruction hooks, or one that destroys the objects kept across loads.
TEST_F(SceneLoaderTest, LoadsAtEndOfFrameAndDestroysWhatIsNotKept)
{
    writeScene("Level", R"(<scene>
  <object name="LevelRoot"><component type="SceneMarker" level="2"/></object>
  <object name="Other"/>
</scene>)");
    engine::SceneObject& old = engine_.world().createObject("Old");
    engine::SceneObject& oldChild = engine_.world().createObject("OldChild", &old);
    engine::SceneObject& kept = engine_.world().createObject("Kept");
    engine::SceneObject& keptChild = engine_.world().createObject("KeptChild", &kept);
    engine_.world().keepAcrossLoads(keptChild);
    auto* switcher = old.addComponent<SceneSwitcher>();
    switcher->watched = engine::Ref<engine::SceneObject>(oldChild);
    SwitchRecord record;
    switcher->record = &record;
    const engine::Ref<engine::SceneObject> oldRef(old);
    const engine::Ref<engine::SceneObject> oldChildRef(oldChild);
    const engine::Ref<engine::SceneObject> keptRef(kept);

    engine_.runFrame(1.0f / 60.0f); // starts the switcher
    switcher->sceneToLoad = "Level";
    engine_.runFrame(1.0f / 60.0f);

    EXPECT_EQ(engine_.sceneName(), "Level");
    EXPECT_TRUE(record.watchedAliveAfterFrame) << "the old scene was torn down before the after-frame hooks";
    EXPECT_EQ(record.destroyCount, 1);
    EXPECT_FALSE(oldRef);
    EXPECT_FALSE(oldChildRef);
    ASSERT_TRUE(keptRef);
    EXPECT_NE(kept.findChild("KeptChild"), nullptr);
    engine::SceneObject* levelRoot = engine_.world().find("LevelRoot");
    ASSERT_NE(levelRoot, nullptr);
    ASSERT_NE(levelRoot->getComponent<SceneMarker>(), nullptr);
    EXPECT_EQ(levelRoot->getComponent<SceneMarker>()->level, 2);
    EXPECT_NE(engine_.world().find("Other"), nullptr);
    EXPECT_EQ(engine_.world().roots().size(), 3u);
    EXPECT_TRUE(errors_.empty());
}

struct BadScene {
    const char* name;
    const char* problem;
};

// Catches a scene that cannot be built reported as success, or an error
// that does not say which scene or file is at fault (or is said twice).
TEST_F(SceneLoaderTest, SceneThatCannotBeBuiltFailsWithAnErrorNamingIt)
{
    writeScene("Broken",
               "<scene>\n  <object name=\"a\">\n    <component type=\"NoSuchType\"/>\n  </object>\n</scene>\n");
    // A scene file inside the root that is a link to one outside it.
    TempFolder outside;
    std::ofstream(outside / "Elsewhere.scene") << "<scene>\n  <object name=\"a\"/>\n</scene>\n";
    fs::create_symlink(outside / "Elsewhere.scene", root_ / "Scenes" / "Linked.scene");
    const std::vector<BadScene> cases{
        {"Nope", "'Nope' not found"},
        {"Broken", "Broken.scene:3: unknown component type 'NoSuchType'"},
        {"../Scenes/Broken", "\"Scenes/../Scenes/Broken\""},
        {"Linked", "\"Scenes/Linked\" refused"},
    };
    for (const BadScene& c : cases) {
        SCOPED_TRACE(c.name);
        errors_.clear();
        engine_.world().createObject("Before");
        EXPECT_FALSE(engine_.loadSceneNow(c.name));
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find(c.problem), std::string::npos) << errors_[0];
        EXPECT_EQ(engine_.world().objectCount(), 0u) << "the old scene is gone and nothing half-built remains";
    }
}

// Catches a scene switch that fails at the end of a frame and leaves the
// run going on an empty world, ending with a success status.
TEST_F(SceneLoaderTest, FailedSwitchAtEndOfFrameEndsTheRunWithStatusThree)
{
    engine::SceneObject& old = engine_.world().createObject("Old");
    auto* switcher = old.addComponent<SceneSwitcher>();
    SwitchRecord record;
    switcher->record = &record;
    engine_.runFrame(1.0f / 60.0f);
    switcher->sceneToLoad = "Nope";
    engine_.runFrame(1.0f / 60.0f);
    EXPECT_TRUE(engine_.quitRequested());
    EXPECT_EQ(engine_.exitCode(), 3);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("'Nope'"), std::string::npos) << errors_[0];
}

} // namespace
