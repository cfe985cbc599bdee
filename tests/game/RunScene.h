#pragma once
// Shared scaffolding for the tests of the run (the game manager, the level,
// the camera rig and the boot): the real loop with physics, tweens and scene
// loading, the game's components registered, and a resource root of the
// test's own on top of the built-in one, holding a small "Game" scene, a
// level table, levels and a player.

#include "platform/anim/AnimComponents.h"
#include "support/EndingTrack.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include "audio/AudioManager.h"
#include "data/PlayerData.h"
#include "framework/Global.h"
#include "framework/common/DataError.h"
#include "framework/common/GameConfigData.h"
#include "game/CameraControl.h"
#include "game/EventId.h"
#include "game/GameComponents.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "game/MyEvent.h"
#include "game/Player.h"
#include "game/ResultTable.h"
#include "platform/anim/TweenManager.h"
#include "platform/audio/AudioComponents.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Platform.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/RenderComponents.h"
#include "platform/resources/Resources.h"
#include "platform/resources/SceneLoader.h"
#include "platform/resources/Template.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace run_test {

constexpr float step = 0.02f;

// Hears the outcome events of the run while it lives, one name per broadcast
// ("GameFailed", "DropPizzaToTable 3", ...).
class OutcomeRecorder {
public:
    std::vector<std::string> lines;

    OutcomeRecorder()
    {
        MyEvent::AddListener(EventId::GameFailed, this, &OutcomeRecorder::failed);
        MyEvent::AddListener(EventId::GameVictory, this, &OutcomeRecorder::victory);
        MyEvent::AddListener(EventId::DestroyView, this, &OutcomeRecorder::destroyView);
        MyEvent::AddListener(EventId::DropPizzaToTable, this, &OutcomeRecorder::drop);
    }
    ~OutcomeRecorder()
    {
        MyEvent::RemoveListener(EventId::GameFailed, this, &OutcomeRecorder::failed);
        MyEvent::RemoveListener(EventId::GameVictory, this, &OutcomeRecorder::victory);
        MyEvent::RemoveListener(EventId::DestroyView, this, &OutcomeRecorder::destroyView);
        MyEvent::RemoveListener(EventId::DropPizzaToTable, this, &OutcomeRecorder::drop);
    }
    OutcomeRecorder(const OutcomeRecorder&) = delete;
    OutcomeRecorder& operator=(const OutcomeRecorder&) = delete;

    int count(const std::string& line) const
    {
        int n = 0;
        for (const auto& l : lines)
            n += l == line;
        return n;
    }

private:
    void failed() { lines.push_back("GameFailed"); }
    void victory() { lines.push_back("GameVictory"); }
    void destroyView() { lines.push_back("DestroyView"); }
    void drop(int index) { lines.push_back("DropPizzaToTable " + std::to_string(index)); }
};

// The player: a body collider on the root, clear of the road at a rebirth
// point, and the edge-check point as a child.
inline const char* const playerTemplate =
    "<template><object name=\"player\" position=\"0 0.5 0\">"
    "<component type=\"BoxCollider\" center=\"0 0.6 0\" size=\"1 1 1\"/>"
    "<component type=\"RigidBody\" useGravity=\"false\"/>"
    "<component type=\"Player\" mCheckEdge=\"player/checkEdge\" mUseSpeed=\"0.1\"/>"
    "<object name=\"checkEdge\" position=\"0 -0.4 0.6\"><component "
    "type=\"BoxCollider\" size=\"0.2 0.2 0.2\" isTrigger=\"true\"/></object>"
    "</object></template>";

// A level: two tables of two pizza points each along +z, three rebirth
// points, the end-follow point under a parent, the drift end, and a
// road-down section far down the road, on the least track that can end.
inline const std::string levelTemplate =
    "<template><object name=\"level\">"
    "<component type=\"Level\" mResultTableLs=\"level/tables/table0; level/tables/table1\""
    " mEndFollowPoint=\"level/guideParent/guide\" mDriftEndTf=\"level/driftEnd\" mReBirthParent=\"level/rebirth\"/>"
    "<object name=\"tables\">"
    "<object name=\"table0\" position=\"0 0 100\" active=\"false\">"
    "<component type=\"ResultTable\" mPizzaPointLs=\"level/tables/table0/p0; level/tables/table0/p1\" "
    "mUpDistance=\"4\"/>"
    "<object name=\"p0\" position=\"-1 1 0\"/><object name=\"p1\" position=\"1 1 0\"/></object>"
    "<object name=\"table1\" position=\"0 0 130\" active=\"false\">"
    "<component type=\"ResultTable\" mPizzaPointLs=\"level/tables/table1/p0; level/tables/table1/p1\"/>"
    "<object name=\"p0\" position=\"-1 1 0\"/><object name=\"p1\" position=\"1 1 0\"/></object>"
    "</object>"
    "<object name=\"guideParent\" position=\"0 0 80\"><object name=\"guide\"/></object>"
    "<object name=\"driftEnd\" position=\"0 0 85\"/>"
    "<object name=\"rebirth\">"
    "<object name=\"r0\" position=\"0 0 10\"/><object name=\"r1\" position=\"0 0 30\"/><object name=\"r2\" "
    "position=\"0 0 50\"/>"
    "</object>"
    "<object name=\"down\" position=\"0 0 200\">"
    "<component type=\"RoadDown\" mTriggerType=\"4\" mDownTf=\"level/down/section\"/>"
    "<component type=\"BoxCollider\" isTrigger=\"true\" enabled=\"false\"/>"
    "<object name=\"section\"><component type=\"BoxCollider\"/><component type=\"RigidBody\" "
    "useGravity=\"false\"/></object>"
    "</object>" +
    std::string(ending_track::objects) + "</object></template>";

// The camera object carries the game manager, as in the game.
inline const char* const gameScene =
    "<scene><object name=\"Main Camera\" position=\"0 5 -8\">"
    "<component type=\"Camera\"/><component type=\"AudioSource\"/><component type=\"GameManager\"/>"
    "</object></scene>";

class RunScene : public ::testing::Test {
protected:
    TempFolder root;
    engine::PhysicsWorld physics;
    engine::TweenManager tweens;
    engine::Engine engine;

    RunScene()
    {
        engine.addSystem(physics);
        engine.addSystem(tweens);
        engine::SceneLoader::install(engine);
        engine::registerPhysicsComponents();
        engine::registerRenderComponents();
        engine::registerAnimComponents();
        engine::registerAudioComponents();
        registerGameComponents();
        engine::Resources::resetRoots();
        engine::Resources::addRoot(root.path());
        engine::Platform::setPersistentDataPath(root / "persistent");
        engine::Preferences::reload();
        qvo::Common::DataError::clear();
        // The boot is GameLoaderTest's; here it has run.
        qvo::Global::mInitRes = true;
        // No screen lets the player take input here (the screen tests' home
        // screen may have left it allowed).
        qvo::Global::mIsCanOperate = false;
        qvo::Global::mWritePath = (root / "save").string() + "/";
        std::filesystem::create_directories(root / "save");
        // A fresh installation: no save file yet, so this run may save (an
        // earlier test may have left the saved progress refusing to).
        PlayerData::loadFromFile();
        PlayerData::mCurLevel = 0;
        PlayerData::mIsNewPlayer = false;
        PlayerData::m_musicVolume = 1.0f;
        setLevels(3);
        writeFile("Scenes/Game.scene", gameScene);
        writeFile("Prefabs/player/player.template", playerTemplate);
        writeFile("Prefabs/level/test.template", levelTemplate);
    }
    ~RunScene() override
    {
        engine.world().destroyAllExceptKept();
        engine::Resources::resetRoots();
        engine::Resources::unloadAll();
        GameManager::setInterstitialRequester({});
        qvo::Common::GameConfigData::m_levelDatas.clear();
        qvo::Common::DataError::clear();
        qvo::Global::mWritePath.clear();
        PlayerData::mCurLevel = 0;
        engine.removeSystem(tweens);
        engine.removeSystem(physics);
    }

    engine::World& world() { return engine.world(); }

    // `count` rows, all built from `prefab`.
    void setLevels(int count, const std::string& prefab = "Prefabs/level/test")
    {
        auto& table = qvo::Common::GameConfigData::m_levelDatas;
        table.clear();
        for (int i = 0; i < count; ++i)
            table[i] = qvo::Common::LevelData{i, "Level " + std::to_string(i + 1), prefab};
    }

    // Writes `<root>/<path>` (path with its extension).
    void writeFile(const std::string& path, const std::string& text)
    {
        const std::filesystem::path file = root / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        engine::Resources::unloadAll();
    }

    void run(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            engine.runFrame(step);
    }

    // Loads "Game" and runs its first frame (the start hooks).
    GameManager* startGame()
    {
        EXPECT_TRUE(engine.loadSceneNow("Game"));
        run();
        return GameManager::Instance();
    }

    std::filesystem::path saveFile() const { return root / "save" / "gamedata.assets"; }
};

} // namespace run_test
