#include "game/Level.h"

#include "RunScene.h"
#include "screens/ScreenFixture.h"

#include "game/ResultTable.h"
#include "game/RoadDown.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/UiButton.h"
#include "screens/ui_main.h"
#include "screens/ui_setting.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <string>
#include <vector>

namespace {

using run_test::OutcomeRecorder;
using run_test::RunScene;

// A level of `tables` delivery tables along +z (table k at z 100 + 30 k,
// points at x -1 and +1), its guide point at z 80 moving +z at 10 units/s,
// two road-down sections at z 20 and z 40, and the given caps.
std::string levelText(int tables, float stopCap = 5.0f, float dropCap = 5.0f, bool rebirth = true)
{
    std::string list;
    std::string objects;
    for (int k = 0; k < tables; ++k) {
        const std::string name = "table" + std::to_string(k);
        const std::string at = "level/tables/" + name;
        list += (k ? "; " : "") + at;
        objects += "<object name=\"" + name + "\" position=\"0 0 " + std::to_string(100 + 30 * k) +
                   "\" active=\"false\"><component type=\"ResultTable\" mPizzaPointLs=\"" + at + "/p0; " + at +
                   "/p1\" mUpDistance=\"" + std::to_string(4 + k) +
                   "\"/><object name=\"p0\" position=\"-1 1 0\"/><object name=\"p1\" position=\"1 1 0\"/></object>";
    }
    const std::string roadDown = "<component type=\"BoxCollider\" size=\"4 1 4\" isTrigger=\"true\" enabled=\"false\"/>"
                                 "<object name=\"section\"><component type=\"BoxCollider\" size=\"4 0.2 4\"/>"
                                 "<component type=\"RigidBody\" useGravity=\"false\"/></object>";
    return "<template><object name=\"level\">"
           "<component type=\"Level\" mResultTableLs=\"" +
           list + "\" mEndFollowPoint=\"level/guideParent/guide\" mReBirthParent=\"level/rebirth\" mStopMoveCap=\"" +
           std::to_string(stopCap) + "\" mBeginDropCap=\"" + std::to_string(dropCap) +
           "\"/>"
           "<object name=\"tables\">" +
           objects +
           "</object>"
           "<object name=\"guideParent\" position=\"0 0 80\" rotation=\"0 0 0\"><object name=\"guide\"/></object>"
           "<object name=\"rebirth\">" +
           (rebirth ? "<object name=\"r0\" position=\"0 0 10\"/><object name=\"r1\" position=\"0 0 30\"/>" : "") +
           "</object>"
           "<object name=\"down1\" position=\"0 0 20\">"
           "<component type=\"RoadDown\" mTriggerType=\"4\" mWillDownDistance=\"3\" mDownTf=\"level/down1/section\"/>" +
           roadDown +
           "</object>"
           "<object name=\"down2\" position=\"0 0 40\">"
           "<component type=\"RoadDown\" mTriggerType=\"4\" mWillDownDistance=\"3\" mDownTf=\"level/down2/section\"/>" +
           roadDown + "</object></object></template>";
}

class LevelTest : public RunScene {
protected:
    Level* level = nullptr;

    // Builds the level as the game manager does: instantiate, init, and
    // let the road-downs announce themselves to it.
    Level& make(const std::string& text)
    {
        writeFile("Prefabs/level/under_test.template", text);
        auto asset = engine::Resources::load<engine::Template>("Prefabs/level/under_test");
        EXPECT_NE(asset, nullptr);
        engine::SceneObject* object = asset->instantiate(world());
        level = object->getComponent<Level>();
        level->mSourceName = "Prefabs/level/under_test.template";
        level->init();
        MyEvent::AddListener(EventId::BornRoadDown, level, &Level::collectRoadDown);
        run();
        return *level;
    }
    ~LevelTest() override
    {
        if (level)
            MyEvent::RemoveListener(EventId::BornRoadDown, level, &Level::collectRoadDown);
    }

    ResultTable* table(int k) { return level->mResultTableLs[static_cast<std::size_t>(k)].get(); }

    // Runs the end approach until it stops (at most 30 s), noting on which
    // frame each release came and the stop.
    struct Approach {
        std::vector<int> releases;
        std::vector<int> releaseFrames;
        int stopFrame = -1;
    };
    Approach runApproach(OutcomeRecorder& bus)
    {
        Approach a;
        for (int frame = 0; frame < 1500 && level->mIsFollowEndPointMove; ++frame) {
            const std::size_t before = bus.lines.size();
            run();
            for (std::size_t i = before; i < bus.lines.size(); ++i) {
                if (bus.lines[i].rfind("DropPizzaToTable ", 0) == 0) {
                    a.releases.push_back(std::stoi(bus.lines[i].substr(17)));
                    a.releaseFrames.push_back(frame);
                }
            }
            if (!level->mIsFollowEndPointMove)
                a.stopFrame = frame;
        }
        return a;
    }
    float guideDistanceTo(int point) const
    {
        const glm::vec3 g = level->mEndFollowPoint->transform().position();
        const glm::vec3 p = level->getTablePizzaPos(point);
        return glm::distance(glm::vec2(g.x, g.z), glm::vec2(p.x, p.z));
    }
};

// Catches points captured in the wrong order, after the tables have risen or
// from the wrong objects, and rebirth points out of child order.
TEST_F(LevelTest, InitCapturesThePizzaPointsAndTheRebirthPointsInOrder)
{
    make(levelText(2));
    ASSERT_EQ(level->mTablePizzaPointLs.size(), 4u);
    const std::vector<glm::vec3> expected{{-1, 1, 100}, {1, 1, 100}, {-1, 1, 130}, {1, 1, 130}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(level->getTablePizzaPos(i), expected[static_cast<std::size_t>(i)]);
        EXPECT_EQ(level->mTablePizzaPointTfLs[static_cast<std::size_t>(i)]
                      ->transform()
                      .parent()
                      ->sceneObject()
                      .getComponent<ResultTable>(),
                  table(i / 2));
    }
    EXPECT_FLOAT_EQ(level->getTableUpDistance(), 4.0f) << "the table of point 0";
    ASSERT_EQ(level->getRebirthTransCount(), 2);
    EXPECT_EQ(level->getRebirthTrans(0)->name(), "r0");
    EXPECT_EQ(level->getRebirthTrans(1)->name(), "r1");
    EXPECT_EQ(level->getRebirthTrans(2), nullptr);

    // Out of range: zeros, never a read past the end.
    for (const int index : {-1, 4, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(level->getTablePizzaPos(index), glm::vec3(0.0f));
    }
    for (const int index : {-1, 2, 9}) {
        SCOPED_TRACE(index);
        const auto blast = level->getBlastPos(index);
        EXPECT_EQ(blast[0], glm::vec3(0.0f));
        EXPECT_EQ(blast[1], glm::vec3(0.0f));
        level->enableAllAnimator(index); // nothing, and no crash
    }
}

// Catches a level whose template faults pass in silence: a table without
// pizza points and a level without rebirth points are errors naming the
// level file and the object; the level is still built.
TEST_F(LevelTest, InitNamesATableWithoutPointsAndMissingRebirthPoints)
{
    std::string text = levelText(2, 5, 5, false);
    const std::string points = "mPizzaPointLs=\"level/tables/table1/p0; level/tables/table1/p1\"";
    text.replace(text.find(points), points.size(), "");
    LogCapture log;
    make(text);
    const auto errors = log.of(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Prefabs/level/under_test.template: table 'table1' (mResultTableLs[1]) has no pizza points; "
                         "no pizza can be delivered to it");
    EXPECT_NE(errors[1].find("Prefabs/level/under_test.template: mReBirthParent 'rebirth' has no children"),
              std::string::npos)
        << errors[1];
    EXPECT_EQ(level->mTablePizzaPointLs.size(), 2u);
    EXPECT_EQ(level->getRebirthTransCount(), 0);
}

// Catches more points filled than exist, releases out of order or twice, a
// stop before the last point, and a victory not 2 s after the stop.
TEST_F(LevelTest, SevenPizzasFillTheSixPointsAndTheVictoryFollowsTheStop)
{
    make(levelText(3));
    OutcomeRecorder bus;
    level->setEndPizzaCount(7);
    EXPECT_EQ(level->mCanDropPizzaTable, 6);
    const Approach a = runApproach(bus);
    EXPECT_EQ(a.releases, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    ASSERT_GE(a.stopFrame, 0);
    EXPECT_LT(guideDistanceTo(5), level->mStopMoveCap);
    // Defaults 5 and 5: the last release and the stop on the same step.
    EXPECT_EQ(a.releaseFrames.back(), a.stopFrame);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(table(k)->sceneObject().activeSelf());
        // Rising, or risen and settled on its top.
        EXPECT_TRUE(table(k)->IsBeginUp() ||
                    glm::length(table(k)->transform().position() - table(k)->mUpToPos) < 1e-4f);
    }

    const glm::vec3 stoppedAt = level->mEndFollowPoint->transform().position();
    run(94); // 1.9 s after the stop
    EXPECT_EQ(bus.count("GameVictory"), 0);
    EXPECT_EQ(level->mEndFollowPoint->transform().position(), stoppedAt) << "the guide point stays";
    run(10);
    EXPECT_EQ(bus.count("GameVictory"), 1);
    run(200);
    EXPECT_EQ(bus.count("GameVictory"), 1);
}

// Catches an approach without pizzas that raises tables, releases a pizza
// or never stops: it stops near point 0 and the victory still comes.
TEST_F(LevelTest, WithoutPizzasTheGuideStopsAtTheFirstPointAndTheLevelIsWon)
{
    make(levelText(2));
    OutcomeRecorder bus;
    level->setEndPizzaCount(0);
    const Approach a = runApproach(bus);
    EXPECT_TRUE(a.releases.empty());
    ASSERT_GE(a.stopFrame, 0);
    EXPECT_LT(guideDistanceTo(0), level->mStopMoveCap);
    EXPECT_GT(guideDistanceTo(0), level->mStopMoveCap - 0.21f) << "stopped on the first step within the cap";
    for (int k = 0; k < 2; ++k) {
        EXPECT_FALSE(table(k)->sceneObject().activeSelf());
        EXPECT_FALSE(table(k)->IsBeginUp());
    }
    run(110);
    EXPECT_EQ(bus.count("GameVictory"), 1);
}

// Catches a stop that still releases the last point when the stop distance
// is the larger one: the guide halts before that point's release distance.
TEST_F(LevelTest, AStopCapAboveTheDropCapLeavesTheLastPointEmpty)
{
    make(levelText(2, 8.0f, 5.0f));
    OutcomeRecorder bus;
    level->setEndPizzaCount(4);
    const Approach a = runApproach(bus);
    ASSERT_GE(a.stopFrame, 0);
    // Points 2 and 3 lie side by side, both 8 away at the stop.
    EXPECT_EQ(a.releases, (std::vector<int>{0, 1}));
    EXPECT_LT(guideDistanceTo(3), 8.0f);
    EXPECT_GE(guideDistanceTo(3), 5.0f);
    run(110);
    EXPECT_EQ(bus.count("GameVictory"), 1);
}

// Catches a road section that drops too early, twice, without gravity,
// without its trap, or is never removed; and drops while the run is failed
// or no player is on the track.
TEST_F(LevelTest, ARoadSectionDropsOnceNearThePlayerAndIsRemovedAfterThreeSeconds)
{
    make(levelText(1));
    ASSERT_EQ(level->mRoadDownLs.size(), 2u);
    RoadDown* first = level->mRoadDownLs[0].get();
    RoadDown* second = level->mRoadDownLs[1].get();
    engine::Ref<engine::SceneObject> section(first->DownTf());
    engine::SceneObject& player = world().createObject("player");
    player.transform().setPosition({0, 0.5f, 16.9f}); // 3.1 from the first section
    level->setPlay(player);
    run(5);
    EXPECT_FALSE(first->IsHaveDown());

    // A failed run, and then no player: nothing drops.
    engine::SceneObject& holder = world().createObject("manager");
    holder.setActive(false);
    GameManager* manager = holder.addComponent<GameManager>();
    GameManager::mInstance = manager;
    manager->setIsGameEnd(true);
    player.transform().setPosition({0, 0.5f, 18});
    run(5);
    EXPECT_FALSE(first->IsHaveDown());
    manager->setIsGameEnd(false);
    level->clearPlayer();
    run(5);
    EXPECT_FALSE(first->IsHaveDown());

    level->setPlay(player);
    run();
    EXPECT_TRUE(first->IsHaveDown());
    EXPECT_FALSE(second->IsHaveDown());
    EXPECT_TRUE(section->getComponent<engine::RigidBody>()->useGravity());
    EXPECT_TRUE(first->getComponent<engine::BoxCollider>()->enabled()) << "the trap";
    EXPECT_FALSE(second->getComponent<engine::BoxCollider>()->enabled());
    EXPECT_NE(world().find("RoadDust"), nullptr) << "the road gives way in a cloud of dust";
    const float startY = section->transform().position().y;
    run(140); // 2.8 s
    ASSERT_TRUE(section);
    EXPECT_LT(section->transform().position().y, startY - 1.0f) << "it falls";
    run(15);
    EXPECT_FALSE(section) << "removed once its 3 s are over";

    // A section marked as dropped is skipped.
    second->setIsHaveDown(true);
    player.transform().setPosition({0, 0.5f, 40});
    run(3);
    EXPECT_FALSE(second->DownTf()->getComponent<engine::RigidBody>()->useGravity());
    GameManager::mInstance.reset();
}

// The end approach with the real screens: the shipped view table and
// packages, a view manager, the main screen.
class LevelOverScreensTest : public ScreenFixture {
protected:
    TempFolder levels;

    Level& make()
    {
        engine::registerPhysicsComponents();
        engine::Resources::addRoot(levels.path());
        std::filesystem::create_directories(levels / "Prefabs/level");
        std::ofstream(levels / "Prefabs/level/under_test.template") << levelText(1);
        auto asset = engine::Resources::load<engine::Template>("Prefabs/level/under_test");
        EXPECT_NE(asset, nullptr);
        Level* level = asset->instantiate(world())->getComponent<Level>();
        level->init();
        return *level;
    }
};

// Catches a finale whose settings button still pauses it, and a dialog on
// top taken for the main screen.
TEST_F(LevelOverScreensTest, TheApproachDisablesTheMainScreensSettingsButtonOnly)
{
    ui_main* main = ui_main::showView();
    ASSERT_NE(main, nullptr);
    runFrames(1);
    ASSERT_NE(main->btn_setting, nullptr);
    ASSERT_TRUE(main->btn_setting->enabled());

    Level& level = make();
    ASSERT_NE(ui_setting::showDialog(), nullptr);
    runFrames(1);
    level.setEndPizzaCount(1);
    runFrames(6);
    ASSERT_TRUE(level.mIsFollowEndPointMove);
    EXPECT_TRUE(main->btn_setting->enabled()) << "the dialog is on top";

    qvo::UI::UIManager::DestoryCurActived();
    runFrames(6);
    EXPECT_FALSE(main->btn_setting->enabled());
}

} // namespace
