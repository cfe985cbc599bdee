#include "game/GameManager.h"

#include "RunScene.h"

#include "game/BrakeRoad.h"
#include "game/RoadDown.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/render/OverlayText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

using run_test::OutcomeRecorder;
using run_test::RunScene;

class GameManagerTest : public RunScene {
protected:
    engine::Collider* edgeOf(GameManager& gm) { return gm.mPlayer->mCheckEdge->getComponent<engine::Collider>(); }
    engine::Collider* bodyOf(GameManager& gm) { return gm.mPlayer->getComponent<engine::Collider>(); }
};

// Catches a wrong score rule: the pair steps (20 k up to k = 10, then 200
// each), the odd pizza (pairs × 10 + 10 up to 19 pizzas, then 100), or the
// count taken after the level has limited it to its table points.
TEST_F(GameManagerTest, TheScoreOfTheEndLineFollowsThePairsAndTheOddPizza)
{
    const struct {
        int pizzas;
        int score;
    } cases[] = {{0, 0},    {1, 10},    {2, 20},    {3, 40},    {5, 90},    {7, 160},
                 {10, 300}, {19, 1000}, {20, 1100}, {21, 1200}, {22, 1300}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pizzas);
        EXPECT_EQ(GameManager::levelScore(c.pizzas), c.score);
    }

    // 7 pizzas into a level of 4 points still score 160, and a score adds.
    GameManager* gm = startGame();
    ASSERT_NE(gm, nullptr);
    gm->setCurLevelScore(5);
    gm->setEndPizzaCount(7);
    EXPECT_EQ(gm->CurLevelScore(), 165);
    EXPECT_EQ(gm->mLevel->mCanDropPizzaTable, 4);
}

// Catches a start that misses a piece: the level of the saved index with its
// init, the player handed the manager, the level told the player, the camera
// rig on the camera object measuring its offset, the music on the camera's
// audio source at the saved volume and a second source for effects.
TEST_F(GameManagerTest, TheStartBuildsTheLevelThePlayerAndTheCameraRig)
{
    PlayerData::mCurLevel = 1;
    PlayerData::m_musicVolume = 0.25f;
    setLevels(3);
    qvo::Common::GameConfigData::m_levelDatas[1].mPrefab = "Prefabs/level/other";
    writeFile("Prefabs/level/other.template", run_test::levelTemplate);
    const std::vector<EventId> handled{EventId::CheckEdge,     EventId::CheckPickUp,      EventId::CheckBlock,
                                       EventId::CheckEndPoint, EventId::DropPizzaToTable, EventId::CheckEnterProp,
                                       EventId::CheckExitProp, EventId::BornRoadDown,     EventId::GameVictory,
                                       EventId::GameFailed,    EventId::Restart,          EventId::Contiune,
                                       EventId::ShowBlast};
    const auto handlers = [](EventId id) {
        const auto& all = MyEvent::Listeners();
        const auto it = all.find(id);
        return it == all.end() ? std::size_t{0} : it->second.size();
    };
    std::vector<std::size_t> before;
    for (const EventId id : handled)
        before.push_back(handlers(id));
    GameManager* gm = startGame();
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(gm->mLevel);
    ASSERT_TRUE(gm->mPlayer);
    EXPECT_EQ(gm->mLevel->mSourceName, "Prefabs/level/other.template");
    EXPECT_EQ(gm->mLevel->getRebirthTransCount(), 3) << "Level::init ran";
    EXPECT_EQ(gm->mPlayer->getGameManager(), gm);
    EXPECT_EQ(gm->mLevel->mPlayerTf.get(), &gm->mPlayer->sceneObject());
    EXPECT_TRUE(gm->mLevel->mIsPlayerIn);

    CameraControl* camera = gm->mCameraControl.get();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(&camera->sceneObject(), &gm->sceneObject());
    EXPECT_EQ(camera->PlayerTf(), &gm->mPlayer->sceneObject());
    EXPECT_EQ(camera->Cap(), glm::vec3(0, 5, -8) - glm::vec3(0, 0.5f, 0));

    engine::AudioSource* music = AudioManager::m_defaultPlayer.get();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(&music->sceneObject(), &gm->sceneObject());
    EXPECT_FLOAT_EQ(music->volume(), 0.25f);
    ASSERT_TRUE(AudioManager::m_weatherPlayer);
    EXPECT_NE(AudioManager::m_weatherPlayer.get(), music);

    // The level's road-down announces itself from its own start hook, after
    // the manager's: the subscription is there by then.
    EXPECT_EQ(gm->mLevel->mRoadDownLs.size(), 1u);

    // One handler of the manager on each of its thirteen events.
    for (std::size_t i = 0; i < handled.size(); ++i) {
        SCOPED_TRACE(eventIdName(handled[i]));
        EXPECT_EQ(handlers(handled[i]), before[i] + 1);
    }
}

// Catches handlers left on the bus by a destroyed manager (a second load
// would run both), and an Instance that outlives its manager.
TEST_F(GameManagerTest, ADestroyedManagerLeavesTheBusAndTheInstance)
{
    GameManager* gm = startGame();
    ASSERT_NE(gm, nullptr);
    const std::size_t before = MyEvent::Listeners().at(EventId::GameFailed).size();
    world().destroyImmediate(gm->sceneObject());
    EXPECT_EQ(GameManager::Instance(), nullptr);
    EXPECT_EQ(MyEvent::Listeners().at(EventId::GameFailed).size(), before - 1);
}

// Catches a contact of the wrong part counted as the player: only the
// collider on the player's own object is its body; the edge-check point, a
// pizza, a road-down trap's falling section and nothing at all are not.
TEST_F(GameManagerTest, OnlyThePlayersOwnColliderIsItsBody)
{
    GameManager* gm = startGame();
    ASSERT_NE(gm, nullptr);
    engine::SceneObject& section = world().createObject("section");
    auto* sectionBox = section.addComponent<engine::BoxCollider>();
    engine::SceneObject& pizza = world().createObject("pizza");
    auto* pizzaBox = pizza.addComponent<engine::BoxCollider>();
    const struct {
        const char* what;
        engine::Collider* collider;
        bool body;
    } cases[] = {{"body", bodyOf(*gm), true},
                 {"edge-check point", edgeOf(*gm), false},
                 {"falling road section", sectionBox, false},
                 {"pizza", pizzaBox, false},
                 {"nothing", nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(gm->isPlayerBody(c.collider), c.body);
    }
}

// Catches a prop contact of something other than the player's body handed
// to the player: a pizza in a brake road slows nothing, a road-down trap
// that reports its own falling section fails nothing; after the end line a
// prop is no longer entered, but leaving a brake road still counts.
TEST_F(GameManagerTest, PropsActOnlyOnThePlayersBody)
{
    GameManager* gm = startGame();
    ASSERT_NE(gm, nullptr);
    Player& player = *gm->mPlayer;
    BrakeRoad& brake = *world().createObject("brake").addComponent<BrakeRoad>();
    brake.setPercent(0.5f);
    engine::SceneObject& pizza = world().createObject("pizza");
    auto* pizzaBox = pizza.addComponent<engine::BoxCollider>();

    MyEvent::Broadcast(EventId::CheckEnterProp, static_cast<PropTrigger*>(&brake),
                       static_cast<engine::Collider*>(pizzaBox), TriggerType::BrakeRoad);
    EXPECT_FLOAT_EQ(player.CurBrakePercent(), 1.0f);
    MyEvent::Broadcast(EventId::CheckEnterProp, static_cast<PropTrigger*>(&brake), bodyOf(*gm), TriggerType::BrakeRoad);
    EXPECT_FLOAT_EQ(player.CurBrakePercent(), 0.5f);
    MyEvent::Broadcast(EventId::CheckExitProp, static_cast<PropTrigger*>(&brake),
                       static_cast<engine::Collider*>(pizzaBox), TriggerType::BrakeRoad);
    EXPECT_FLOAT_EQ(player.CurBrakePercent(), 0.5f);
    player.setIsReachEndPoint(true);
    MyEvent::Broadcast(EventId::CheckExitProp, static_cast<PropTrigger*>(&brake), bodyOf(*gm), TriggerType::BrakeRoad);
    EXPECT_FLOAT_EQ(player.CurBrakePercent(), 1.0f);
    MyEvent::Broadcast(EventId::CheckEnterProp, static_cast<PropTrigger*>(&brake), bodyOf(*gm), TriggerType::BrakeRoad);
    EXPECT_FLOAT_EQ(player.CurBrakePercent(), 1.0f) << "no prop after the end line";
    player.setIsReachEndPoint(false);

    RoadDown* trap = gm->mLevel->mRoadDownLs.at(0).get();
    ASSERT_NE(trap, nullptr);
    auto* section = trap->DownTf()->getComponent<engine::Collider>();
    OutcomeRecorder bus;
    MyEvent::Broadcast(EventId::CheckEnterProp, static_cast<PropTrigger*>(trap), section, TriggerType::RoadDown);
    EXPECT_TRUE(bus.lines.empty()) << "the falling section is not the player";
    EXPECT_FALSE(gm->IsGameEnd());
    MyEvent::Broadcast(EventId::CheckEnterProp, static_cast<PropTrigger*>(trap), bodyOf(*gm), TriggerType::RoadDown);
    MyEvent::Broadcast(EventId::CheckEnterProp, static_cast<PropTrigger*>(trap), bodyOf(*gm), TriggerType::RoadDown);
    EXPECT_EQ(bus.lines, std::vector<std::string>{"GameFailed"});
    EXPECT_TRUE(gm->IsGameEnd());
    EXPECT_FALSE(gm->mLevel->mIsPlayerIn);
}

// Catches a second settlement screen from a second edge contact, a failure
// from a collider that is not the edge-check point, or after the end line;
// and a camera that goes on following a player who fell off.
TEST_F(GameManagerTest, AnEdgeFallFailsOnceAndStopsTheCamera)
{
    GameManager* gm = startGame();
    ASSERT_NE(gm, nullptr);
    OutcomeRecorder bus;
    MyEvent::Broadcast(EventId::CheckEdge, bodyOf(*gm));
    EXPECT_TRUE(bus.lines.empty()) << "the body is not the edge-check point";
    EXPECT_FALSE(gm->IsGameEnd());

    MyEvent::Broadcast(EventId::CheckEdge, edgeOf(*gm));
    MyEvent::Broadcast(EventId::CheckEdge, edgeOf(*gm));
    run();
    EXPECT_EQ(bus.lines, std::vector<std::string>{"GameFailed"});
    EXPECT_TRUE(gm->IsGameEnd());
    EXPECT_FALSE(gm->IsVictory());
    EXPECT_TRUE(gm->mCameraControl->StopFollowPlayer());
    EXPECT_NE(gm->mLevel->RebirthTrans(), nullptr);

    // A road-down trap after the edge fall does not fail again either.
    gm->showFailedView();
    EXPECT_EQ(bus.count("GameFailed"), 1);
}

// Catches an edge contact honoured after the end line (no failure can follow
// it).
TEST_F(GameManagerTest, NoEdgeFallAfterTheEndLine)
{
    GameManager* gm = startGame();
    ASSERT_NE(gm, nullptr);
    OutcomeRecorder bus;
    gm->mPlayer->setIsReachEndPoint(true);
    MyEvent::Broadcast(EventId::CheckEdge, edgeOf(*gm));
    EXPECT_TRUE(bus.lines.empty());
    EXPECT_FALSE(gm->IsGameEnd());
    EXPECT_FALSE(gm->mCameraControl->StopFollowPlayer());
}

// Catches the road-down failure declared twice, or leaving the level
// watching a player who fell through the road.
TEST_F(GameManagerTest, ARoadDownFailureClearsTheLevelsPlayerOnce)
{
    GameManager* gm = startGame();
    ASSERT_NE(gm, nullptr);
    OutcomeRecorder bus;
    gm->showFailedView();
    gm->showFailedView();
    EXPECT_EQ(bus.lines, std::vector<std::string>{"GameFailed"});
    EXPECT_FALSE(gm->mLevel->mIsPlayerIn);
    EXPECT_FALSE(gm->mLevel->mPlayerTf);
    EXPECT_FALSE(gm->mCameraControl->StopFollowPlayer()) << "the camera follows the falling player";
}

// Catches a wrong nearest point: the tie (distances 5, 3, 3) keeps the
// earlier point, a point ahead wins as well as one behind, and the distance
// is three-dimensional.
TEST_F(GameManagerTest, TheRebirthPointIsTheNearestWithTiesToTheEarlier)
{
    GameManager* gm = startGame();
    ASSERT_NE(gm, nullptr);
    Level& level = *gm->mLevel;
    // Points at z 10, 30, 50 (x 0, y 0).
    const struct {
        glm::vec3 fall;
        int point;
    } cases[] = {
        {{0, 0, 25}, 1}, // distances 15, 5, 25
        {{0, 0, 20}, 0}, // 10, 10, 30: the tie keeps point 0
        {{0, 0, 40}, 1}, // 30, 10, 10: the tie keeps point 1
        {{0, 0, -5}, 0}, // before the first point
        {{0, 0, 99}, 2}, // past the last one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        gm->calsulateRebirthPoint(c.fall);
        EXPECT_EQ(level.RebirthTrans(), level.getRebirthTrans(c.point));
    }

    // 5, 3, 3: moving the points so the fall is 5 from the first and 3 from
    // the other two picks the second.
    level.getRebirthTrans(0)->transform().setPosition({0, 0, 5});
    level.getRebirthTrans(1)->transform().setPosition({3, 0, 0});
    level.getRebirthTrans(2)->transform().setPosition({0, 0, -3});
    gm->calsulateRebirthPoint({0, 0, 0});
    EXPECT_EQ(level.RebirthTrans(), level.getRebirthTrans(1));

    // Height counts: a point 1 away on the ground plan but 10 up loses to one
    // 2 away on the level of the fall.
    level.getRebirthTrans(0)->transform().setPosition({0, 10, 1});
    level.getRebirthTrans(1)->transform().setPosition({0, 0, 2});
    level.getRebirthTrans(2)->transform().setPosition({0, 0, 50});
    gm->calsulateRebirthPoint({0, 0, 0});
    EXPECT_EQ(level.RebirthTrans(), level.getRebirthTrans(1));
}

// Catches a continue that leaves the dialog open, keeps the old player,
// puts the new one elsewhere than the rebirth point, or forgets to hand it
// to the level and the camera; and one that resets the score or the start.
TEST_F(GameManagerTest, AContinuePutsANewPlayerAtTheRebirthPoint)
{
    GameManager* gm = startGame();
    ASSERT_NE(gm, nullptr);
    gm->setIsGameStart(true);
    gm->setCurLevelScore(40);
    engine::Ref<engine::SceneObject> oldPlayer(&gm->mPlayer->sceneObject());
    gm->mPlayer->sceneObject().transform().setPosition({0, 0.5f, 33});
    MyEvent::Broadcast(EventId::CheckEdge, edgeOf(*gm));
    ASSERT_TRUE(gm->IsGameEnd());
    engine::SceneObject* point = gm->mLevel->RebirthTrans();
    ASSERT_EQ(point, gm->mLevel->getRebirthTrans(1));
    point->transform().setEulerAngles({0, 90, 0});

    OutcomeRecorder bus;
    MyEvent::Broadcast(EventId::Contiune);
    EXPECT_EQ(bus.lines, std::vector<std::string>{"DestroyView"});
    EXPECT_FALSE(gm->IsGameEnd());
    run();
    EXPECT_FALSE(oldPlayer) << "the old player is destroyed";
    ASSERT_TRUE(gm->mPlayer);
    engine::SceneObject& player = gm->mPlayer->sceneObject();
    EXPECT_NEAR(glm::distance(player.transform().position(), point->transform().position()), 0.0f, 1e-4f);
    EXPECT_NEAR(player.transform().eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(gm->mPlayer->getGameManager(), gm);
    EXPECT_EQ(gm->mLevel->mPlayerTf.get(), &player);
    EXPECT_EQ(gm->mCameraControl->PlayerTf(), &player);
    EXPECT_FALSE(gm->mCameraControl->StopFollowPlayer());
    EXPECT_EQ(gm->mCameraControl->Cap(), glm::vec3(0, 5, -8) - glm::vec3(0, 0.5f, 0)) << "the offset of the start";
    EXPECT_TRUE(gm->IsGameStart());
    EXPECT_EQ(gm->CurLevelScore(), 40);
}

// Catches a continue before any failure that builds a player at nowhere
// (the origin) or closes the dialog; it is ignored with a warning.
TEST_F(GameManagerTest, AContinueBeforeAnyFailureDoesNothing)
{
    GameManager* gm = startGame();
    ASSERT_NE(gm, nullptr);
    Player* before = gm->mPlayer.get();
    OutcomeRecorder bus;
    LogCapture log;
    MyEvent::Broadcast(EventId::Contiune);
    run();
    EXPECT_TRUE(bus.lines.empty());
    EXPECT_EQ(gm->mPlayer.get(), before);
    ASSERT_EQ(log.of(engine::LogLevel::Warning).size(), 1u);
    EXPECT_NE(log.of(engine::LogLevel::Warning)[0].find("continue"), std::string::npos);
}

// Catches a level without rebirth points that makes the continue fail (or
// crash): the error is logged at init and the player goes back to its start.
TEST_F(GameManagerTest, WithoutRebirthPointsAContinueGoesBackToTheStart)
{
    std::string level = run_test::levelTemplate;
    const std::string points = "<object name=\"r0\" position=\"0 0 10\"/><object name=\"r1\" position=\"0 0 "
                               "30\"/><object name=\"r2\" position=\"0 0 50\"/>";
    level.replace(level.find(points), points.size(), "");
    writeFile("Prefabs/level/test.template", level);
    LogCapture log;
    GameManager* gm = startGame();
    ASSERT_NE(gm, nullptr);
    // The level's other faults (its tables stand in the open) are its own lines.
    std::vector<std::string> errors;
    for (const std::string& line : log.of(engine::LogLevel::Error)) {
        if (line.find("rebirth") != std::string::npos)
            errors.push_back(line);
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Prefabs/level/test.template: mReBirthParent 'rebirth' has no children"),
              std::string::npos)
        << errors[0];

    const glm::vec3 start = gm->mPlayer->sceneObject().transform().position();
    gm->mPlayer->sceneObject().transform().setPosition({0, 0.5f, 40});
    MyEvent::Broadcast(EventId::CheckEdge, edgeOf(*gm));
    MyEvent::Broadcast(EventId::Contiune);
    run();
    ASSERT_TRUE(gm->mPlayer);
    EXPECT_EQ(gm->mPlayer->sceneObject().transform().position(), start);
    EXPECT_FALSE(gm->IsGameEnd());
}

// Catches an interstitial after the wrong levels (only indexes 2 and 4 and
// up ask for one), one asked before the 2 s, and one that survives its
// manager (a restart within the 2 s).
TEST_F(GameManagerTest, AnInterstitialFollowsOutcomesOnLevelTwoAndFourOnly)
{
    setLevels(7);
    int requests = 0;
    GameManager::setInterstitialRequester([&requests] { ++requests; });
    for (const EventId outcome : {EventId::GameVictory, EventId::GameFailed}) {
        for (int index = 0; index <= 6; ++index) {
            SCOPED_TRACE(std::string(eventIdName(outcome)) + " on level " + std::to_string(index));
            PlayerData::mCurLevel = index;
            ASSERT_NE(startGame(), nullptr);
            requests = 0;
            MyEvent::Broadcast(outcome);
            run(98); // 1.96 s
            EXPECT_EQ(requests, 0);
            run(4);
            EXPECT_EQ(requests, index == 2 || index >= 4 ? 1 : 0);
        }
    }

    PlayerData::mCurLevel = 2;
    GameManager* gm = startGame();
    ASSERT_NE(gm, nullptr);
    requests = 0;
    MyEvent::Broadcast(EventId::GameVictory);
    EXPECT_TRUE(gm->IsVictory());
    gm->GameRestart();
    run(150);
    EXPECT_EQ(requests, 0) << "the request went with the manager";
}

// Catches a restart that advances or saves the level index, a next level
// that does not, and the last level's settlement screen with no way out:
// there both buttons play the last level again and nothing is saved.
TEST_F(GameManagerTest, RestartAndNextLevelReloadTheScene)
{
    setLevels(3);
    const struct {
        const char* what;
        int level;
        bool next;
        int levelAfter;
        bool saved;
    } cases[] = {
        {"restart", 0, false, 0, false},
        {"next level", 0, true, 1, true},
        {"restart on the last level", 2, false, 2, false},
        {"next level on the last level", 2, true, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(saveFile());
        PlayerData::mCurLevel = c.level;
        GameManager* gm = startGame();
        ASSERT_NE(gm, nullptr);
        EXPECT_EQ(gm->isLastLevel(), c.level == 2);
        engine::Ref<GameManager> old(gm);
        if (c.next)
            gm->nextLevel();
        else
            MyEvent::Broadcast(EventId::Restart);
        run();
        EXPECT_FALSE(old) << "the scene was loaded again";
        ASSERT_NE(GameManager::Instance(), nullptr);
        EXPECT_EQ(PlayerData::mCurLevel, c.levelAfter);
        EXPECT_EQ(std::filesystem::exists(saveFile()), c.saved);
        run();
        ASSERT_NE(GameManager::Instance(), nullptr);
        EXPECT_TRUE(GameManager::Instance()->mLevel) << "the reloaded scene built its level";
    }
}

// Catches a level won and NEXT pressed on a data folder that cannot take
// the save (read-only, full, gone) telling the player nothing but a log
// line: the next screen says so on screen, until a save works again.
TEST_F(GameManagerTest, AFailedSaveIsToldOnScreen)
{
    GameManager* gm = startGame();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(world().find(GameManager::kSaveProblemNotice), nullptr);
    // A folder that cannot be: a plain file stands where it would go.
    std::ofstream(root / "blocked") << "not a folder";
    const std::string kept = qvo::Global::mWritePath;
    qvo::Global::mWritePath = (root / "blocked").string() + "/";
    LogCapture log;
    gm->nextLevel();
    run();
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_EQ(PlayerData::mCurLevel, 1) << "the game goes on";
    engine::SceneObject* shown = world().find(GameManager::kSaveProblemNotice);
    ASSERT_NE(shown, nullptr);
    auto* notice = shown->getComponent<engine::OverlayText>();
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(notice->text.find("Your progress cannot be saved: "), std::string::npos) << notice->text;
    EXPECT_NE(notice->text.find("blocked"), std::string::npos) << notice->text;

    qvo::Global::mWritePath = kept;
    GameManager::Instance()->nextLevel();
    run();
    EXPECT_EQ(world().find(GameManager::kSaveProblemNotice), nullptr) << "the save worked again";
}

// Catches the end line honoured for a pizza or a dead player, and the camera
// not turned to the level's guide point.
TEST_F(GameManagerTest, TheEndLineTurnsTheCameraToTheGuidePoint)
{
    GameManager* gm = startGame();
    ASSERT_NE(gm, nullptr);
    CameraControl& camera = *gm->mCameraControl;
    MyEvent::Broadcast(EventId::CheckEndPoint, edgeOf(*gm));
    EXPECT_FALSE(camera.BenginFollowEndPoint());
    gm->mPlayer->setIsDead(true);
    MyEvent::Broadcast(EventId::CheckEndPoint, bodyOf(*gm));
    EXPECT_FALSE(camera.BenginFollowEndPoint());
    gm->mPlayer->setIsDead(false);
    MyEvent::Broadcast(EventId::CheckEndPoint, bodyOf(*gm));
    EXPECT_TRUE(camera.BenginFollowEndPoint());
    EXPECT_TRUE(camera.StopFollowPlayer());
    EXPECT_EQ(camera.EndFollowPoint(), gm->mLevel->mEndFollowPoint.get());
}

// Catches confetti for both pizzas of a table (only the even one sets it
// off), at the wrong places, tables whose animations are not started, and
// bursts whose objects stay for the rest of the scene.
TEST_F(GameManagerTest, ConfettiGoesOffOncePerTableAtItsBlastPoints)
{
    writeFile("Prefabs/effect/ConfettiBlast0.template", "<template><object name=\"blast0\"/></template>");
    writeFile("Prefabs/effect/ConfettiBlast1.template", "<template><object name=\"blast1\"/></template>");
    GameManager* gm = startGame();
    ASSERT_NE(gm, nullptr);
    ResultTable* table1 = gm->mLevel->mResultTableLs[1].get();
    ASSERT_NE(table1, nullptr);
    table1->mBlastPos = {glm::vec3(-2, 3, 130), glm::vec3(2, 3, 130)};
    const auto count = [&](const char* name) {
        int n = 0;
        for (const auto& r : world().roots())
            n += r->name() == name && !r->isDestroying();
        return n;
    };
    MyEvent::Broadcast(EventId::ShowBlast, 3);
    EXPECT_EQ(count("blast0") + count("blast1"), 0);
    MyEvent::Broadcast(EventId::ShowBlast, 2);
    ASSERT_EQ(count("blast0"), 1);
    ASSERT_EQ(count("blast1"), 1);
    EXPECT_EQ(world().find("blast0")->transform().position(), glm::vec3(-2, 3, 130));
    EXPECT_EQ(world().find("blast1")->transform().position(), glm::vec3(2, 3, 130));

    const int framesToClear = static_cast<int>(GameManager::kConfettiSeconds / run_test::step);
    run(framesToClear - 6);
    EXPECT_EQ(count("blast0") + count("blast1"), 2) << "still bursting";
    run(12);
    EXPECT_EQ(count("blast0") + count("blast1"), 0);
}

// Catches confetti that follows the two-points-a-table count on tables that
// hold another number of points: a burst at the world's origin (a table
// index past the last), on the wrong table, or twice on one. Table 0 has
// three points (0, 1, 2), table 1 one (3).
TEST_F(GameManagerTest, ConfettiBurstsOverTheTableThatHoldsThePoint)
{
    writeFile("Prefabs/effect/ConfettiBlast0.template", "<template><object name=\"blast0\"/></template>");
    writeFile("Prefabs/effect/ConfettiBlast1.template", "<template><object name=\"blast1\"/></template>");
    std::string level = run_test::levelTemplate;
    const auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = level.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        level.replace(at, from.size(), to);
    };
    replace("mPizzaPointLs=\"level/tables/table0/p0; level/tables/table0/p1\"",
            "mPizzaPointLs=\"level/tables/table0/p0; level/tables/table0/p1; level/tables/table0/p2\"");
    replace("<object name=\"p1\" position=\"1 1 0\"/></object>",
            "<object name=\"p1\" position=\"1 1 0\"/><object name=\"p2\" position=\"0 1 0\"/></object>");
    replace("mPizzaPointLs=\"level/tables/table1/p0; level/tables/table1/p1\"",
            "mPizzaPointLs=\"level/tables/table1/p0\"");
    writeFile("Prefabs/level/test.template", level);
    GameManager* gm = startGame();
    ASSERT_NE(gm, nullptr);
    ASSERT_EQ(gm->mLevel->mTablePizzaPointLs.size(), 4u);
    gm->mLevel->mResultTableLs[0]->mBlastPos = {glm::vec3(-2, 3, 100), glm::vec3(2, 3, 100)};
    gm->mLevel->mResultTableLs[1]->mBlastPos = {glm::vec3(-2, 3, 130), glm::vec3(2, 3, 130)};
    const auto blasts = [&] {
        std::vector<glm::vec3> at;
        for (const auto& r : world().roots()) {
            if ((r->name() == "blast0" || r->name() == "blast1") && !r->isDestroying())
                at.push_back(r->transform().position());
        }
        return at;
    };
    for (const int notFirst : {1, 2}) {
        MyEvent::Broadcast(EventId::ShowBlast, notFirst);
        EXPECT_TRUE(blasts().empty()) << "point " << notFirst << " is not its table's first";
    }
    MyEvent::Broadcast(EventId::ShowBlast, 3);
    EXPECT_EQ(blasts(), (std::vector<glm::vec3>{glm::vec3(-2, 3, 130), glm::vec3(2, 3, 130)}));
    MyEvent::Broadcast(EventId::ShowBlast, 0);
    EXPECT_EQ(blasts().size(), 4u);
    MyEvent::Broadcast(EventId::ShowBlast, 4);
    EXPECT_EQ(blasts().size(), 4u) << "no point 4: no burst, and none at the origin";
}

// A level of pizza pickups (the pizza's trigger box is 0.9 wide) at those
// positions, each written as an <object> position attribute.
std::string pizzasAt(const std::vector<std::string>& positions)
{
    std::string text = "<template><object name=\"x\"><component type=\"Level\"/>";
    for (std::size_t i = 0; i < positions.size(); ++i)
        text += "<object name=\"p" + std::to_string(i) + "\" position=\"" + positions[i] +
                "\"><component type=\"BoxCollider\" size=\"0.9 0.2 0.9\" isTrigger=\"true\"/>"
                "<component type=\"PickedPizza\"/></object>";
    return text + "</object></template>";
}

// Catches a start that crashes, builds half a run or goes on without its
// level: each case ends the run with status 3 and one error naming the file
// and the row.
TEST_F(GameManagerTest, ALevelThatCannotBeBuiltEndsTheRunWithThree)
{
    const struct {
        const char* what;
        int savedLevel;
        std::string prefab;
        std::string text; // written to Prefabs/level/bad.template
        std::string message;
    } cases[] = {
        // Row 1 is taken out of the table below.
        {"no row for the saved index", 1, "Prefabs/level/test", "",
         "xmlData/level.xml: no level row with id 1 for the saved level index"},
        {"missing template", 0, "Prefabs/level/nope", "",
         "Prefabs/level/nope.template: the level template does not exist (level id 0 in xmlData/level.xml)"},
        {"malformed template", 0, "Prefabs/level/bad", "<template><object name=\"x\" position=\"1 2\"/></template>",
         "Prefabs/level/bad.template: the level template cannot be read (level id 0 in xmlData/level.xml)"},
        {"no Level component", 0, "Prefabs/level/bad", "<template><object name=\"x\"/></template>",
         "Prefabs/level/bad.template: the level template has no Level component at its root"},
        {"a disabled Level", 0, "Prefabs/level/bad",
         "<template><object name=\"x\"><component type=\"Level\" enabled=\"false\"/></object></template>",
         "Prefabs/level/bad.template: the Level component at its root is disabled (enabled=\"false\"); the run "
         "could never end (level id 0 in xmlData/level.xml)"},
        // A thousand pickups at one spot made every pair of their triggers a
        // contact each step: 53 s and 702 MB for 10 s of game time.
        {"pizzas at one spot", 0, "Prefabs/level/bad", pizzasAt({"0 0.75 12", "3 0.75 12", "0.5 0.75 12.5"}),
         "Prefabs/level/bad.template: pizzas 'p0' and 'p2' overlap (their pickup boxes touch)"},
        {"a turned pizza reaching its neighbour", 0, "Prefabs/level/bad",
         pizzasAt({"0 0.75 12", "1.1 0.75 12\" rotation=\"0 45 0\" scale=\"1.5 1 1.5"}),
         "pizzas 'p0' and 'p1' overlap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Engine fresh;
        engine::SceneLoader::install(fresh);
        qvo::Common::DataError::clear();
        if (!c.text.empty())
            writeFile("Prefabs/level/bad.template", c.text);
        setLevels(3, c.prefab);
        qvo::Common::GameConfigData::m_levelDatas.erase(1);
        PlayerData::mCurLevel = c.savedLevel;
        ASSERT_TRUE(fresh.loadSceneNow("Game"));
        fresh.runFrame(run_test::step);
        EXPECT_TRUE(fresh.quitRequested());
        EXPECT_EQ(fresh.exitCode(), 3);
        EXPECT_NE(qvo::Common::DataError::message().find(c.message), std::string::npos)
            << qvo::Common::DataError::message();
        ASSERT_NE(GameManager::Instance(), nullptr);
        EXPECT_FALSE(GameManager::Instance()->mLevel);
        EXPECT_FALSE(GameManager::Instance()->mPlayer);
        fresh.world().destroyAllExceptKept();
    }
}

// Catches a saved level index past the table's last row (a table that has
// since lost rows, or a damaged file holding the largest int) locking the
// player out at every start: it plays the last level, after one warning.
TEST_F(GameManagerTest, ASavedLevelPastTheTableIsTheLastLevel)
{
    for (const int saved : {3, 40, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(saved);
        engine::Engine fresh;
        engine::SceneLoader::install(fresh);
        qvo::Common::DataError::clear();
        setLevels(3);
        PlayerData::mCurLevel = saved;
        LogCapture log;
        ASSERT_TRUE(fresh.loadSceneNow("Game"));
        fresh.runFrame(run_test::step);
        EXPECT_FALSE(fresh.quitRequested()) << qvo::Common::DataError::message();
        EXPECT_EQ(PlayerData::mCurLevel, 2);
        ASSERT_NE(GameManager::Instance(), nullptr);
        EXPECT_TRUE(GameManager::Instance()->mLevel);
        EXPECT_TRUE(GameManager::Instance()->isLastLevel());
        const auto warnings = log.of(engine::LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("level index " + std::to_string(saved) + ", past the last row (id 2)"),
                  std::string::npos)
            << warnings[0];
        fresh.world().destroyAllExceptKept();
    }
}

// Catches a player template without a player taken for a run without a
// player. (The built-in root under the test's always has a real one, so the
// test's root shadows it with a template of the wrong kind.)
TEST_F(GameManagerTest, APlayerTemplateWithoutAPlayerEndsTheRunWithThree)
{
    writeFile("Prefabs/player/player.template", "<template><object name=\"player\"/></template>");
    engine::Resources::unloadAll();
    startGame();
    EXPECT_EQ(engine.exitCode(), 3);
    EXPECT_NE(qvo::Common::DataError::message().find(
                  "Prefabs/player/player.template: the player template has no Player component at its root"),
              std::string::npos)
        << qvo::Common::DataError::message();
}

// Catches trace lines that are missing, out of order or carry the wrong
// figures: the score when it is counted, the rebirth point, the fall and its
// cause, the outcome and the continue.
TEST_F(GameManagerTest, TheRunIsTraced)
{
    const std::filesystem::path trace = root / "trace.jsonl";
    ASSERT_TRUE(engine::Trace::open(trace.string()));
    GameManager* gm = startGame();
    ASSERT_NE(gm, nullptr);
    gm->mPlayer->sceneObject().transform().setPosition({0, 0.5f, 29});
    MyEvent::Broadcast(EventId::CheckEdge, edgeOf(*gm));
    MyEvent::Broadcast(EventId::Contiune);
    gm->setEndPizzaCount(3);
    gm->showFailedView();
    engine::Trace::close();
    const std::string text = readFile(trace);
    const std::vector<std::string> expected{
        "\"kind\":\"rebirth\",\"index\":1,\"x\":0,\"y\":0,\"z\":30}",
        "\"kind\":\"fall\",\"cause\":\"edge\"}",
        "\"kind\":\"outcome\",\"result\":\"failure\",\"level\":0,\"score\":0}",
        "\"kind\":\"continue\",\"ok\":true,\"x\":0,\"y\":0,\"z\":30}",
        "\"kind\":\"score\",\"pizzas\":3,\"added\":40,\"total\":40}",
        "\"kind\":\"fall\",\"cause\":\"road-down\"}",
    };
    std::size_t at = 0;
    for (const auto& line : expected) {
        SCOPED_TRACE(line);
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << text;
        at = found;
    }
}

} // namespace
