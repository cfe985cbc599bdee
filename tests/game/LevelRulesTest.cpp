#include "game/LevelRules.h"

#include "RunScene.h"

#include "game/PropTrigger.h"
#include "platform/canvas/CanvasComponents.h"
#include "platform/core/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using run_test::RunScene;

// A small level that keeps every rule, built from the game's own road,
// border, end line, gate and table templates: a road from z -10 to 60, two
// pizzas and a +2 gate on it, two tables (four points) on the square past
// the end line.
const std::string goodLevel = R"(<template><object name="level">
<component type="Level" mResultTableLs="level/finale/tables/table1; level/finale/tables/table2"
  mEndFollowPoint="level/finale/follow" mMoveDir="0 0 1" mSpeed="8" mDriftEndTf="level/finale/driftEnd"
  mReBirthParent="level/rebirth"/>
<object name="track">
  <instance template="Prefabs/track/road" name="road1" position="0 0 -5"/>
  <instance template="Prefabs/track/road" name="road2" position="0 0 5"/>
  <instance template="Prefabs/track/road" name="road3" position="0 0 15"/>
  <instance template="Prefabs/track/road" name="road4" position="0 0 25"/>
  <instance template="Prefabs/track/road" name="road5" position="0 0 35"/>
  <instance template="Prefabs/track/road" name="road6" position="0 0 45"/>
  <instance template="Prefabs/track/road" name="road7" position="0 0 55"/>
  <instance template="Prefabs/track/plaza" name="plaza1" position="0 0 65"/>
  <instance template="Prefabs/track/plaza" name="plaza2" position="0 0 75"/>
  <instance template="Prefabs/track/plaza" name="plaza3" position="0 0 85"/>
  <instance template="Prefabs/track/plaza" name="plaza4" position="0 0 95"/>
  <instance template="Prefabs/track/plaza" name="plaza5" position="0 0 105"/>
  <instance template="Prefabs/track/border" name="borderLeft" position="-3.5 0.5 25" scale="1 3 70"/>
  <instance template="Prefabs/track/border" name="borderRight" position="3.5 0.5 25" scale="1 3 70"/>
  <instance template="Prefabs/track/border" name="borderBack" position="0 0.5 -10.5" scale="8 3 1"/>
  <instance template="Prefabs/track/endLine" name="endLine" position="0 0 60"/>
</object>
<object name="pizzas">
  <instance template="Prefabs/prop/pisa" name="pizza1" position="0 0.75 20"/>
  <instance template="Prefabs/prop/pisa" name="pizza2" position="0 0.75 30"/>
</object>
<object name="props">
  <instance template="Prefabs/prop/gateAdd" name="gate1" position="-1.5 0 40">
    <override component="ChangePizzaNumber" mChangeNumber="2"/>
    <override path="sign/label" component="CanvasText" text="+2"/>
  </instance>
</object>
<object name="rebirth">
  <object name="point0" position="0 0 0"/>
  <object name="point1" position="1.5 0 30"/>
</object>
<object name="finale">
  <object name="follow" position="0 0 56"/>
  <object name="driftEnd" position="-4 0 76"/>
  <object name="tables">
    <instance template="Prefabs/table/resultTable" name="table1" position="0 -5 95"/>
    <instance template="Prefabs/table/resultTable" name="table2" position="0 -5 101"/>
  </object>
</object>
</object></template>)";

class LevelRulesTest : public RunScene {
protected:
    LevelRulesTest()
    {
        // The game's templates under the test's own files; the gates' signs
        // are canvases.
        engine::registerCanvasComponents();
        engine::Resources::setRoots({std::filesystem::path(CRUST_SOURCE_DIR) / "assets/Resources", root.path()});
    }

    Level& make(const std::string& text)
    {
        writeFile("Prefabs/level/rules.template", text);
        LogCapture log;
        const auto asset = engine::Resources::load<engine::Template>("Prefabs/level/rules");
        EXPECT_NE(asset, nullptr) << (log.of(engine::LogLevel::Error).empty() ? ""
                                                                              : log.of(engine::LogLevel::Error)[0]);
        engine::SceneObject* object = asset ? asset->instantiate(world()) : nullptr;
        Level* level = object ? object->getComponent<Level>() : nullptr;
        EXPECT_NE(level, nullptr);
        level->init();
        return *level;
    }
};

std::string changed(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Catches the rule check finding faults in a level that has none (the game
// would refuse, or nag about, a good level).
TEST_F(LevelRulesTest, AGoodLevelKeepsEveryRule)
{
    for (const LevelRules::Violation& v : LevelRules::check(make(goodLevel)))
        ADD_FAILURE() << v.object << ": " << v.problem;
}

struct BrokenLevel {
    const char* what;
    std::string from, to; // the change to the good level
    const char* object;   // the object the report must name
    const char* problem;  // and a part of its problem
    bool fatal;           // the level can no longer end
};

// Catches a broken rule that goes unreported, is reported against the
// wrong object, or is taken for a level that can end when it cannot (or
// the other way round).
TEST_F(LevelRulesTest, EachBrokenRuleIsReportedWithItsObject)
{
    const std::vector<BrokenLevel> cases{
        {"no end line", "<instance template=\"Prefabs/track/endLine\" name=\"endLine\" position=\"0 0 60\"/>", "",
         "level", "no end line", true},
        {"an end line that misses half the road", "name=\"endLine\" position=\"0 0 60\"",
         "name=\"endLine\" position=\"0 0 60\" scale=\"0.4 1 1\"", "level/track/endLine", "does not cross the road",
         true},
        {"a table off the guide's path", "name=\"table2\" position=\"0 -5 101\"",
         "name=\"table2\" position=\"6 -5 101\"", "level/finale/tables/table2/point1", "mStopMoveCap", true},
        {"a table point the guide passes too far for its drop", "name=\"table2\" position=\"0 -5 101\"",
         "name=\"table2\" position=\"6 -5 101\"", "level/finale/tables/table2/point1", "mBeginDropCap", false},
        {"no guide", "mEndFollowPoint=\"level/finale/follow\"", "", "level", "mEndFollowPoint", true},
        {"a guide without a parent", "mEndFollowPoint=\"level/finale/follow\"", "mEndFollowPoint=\"level\"", "level",
         "has no parent", false},
        {"no drift end", "mDriftEndTf=\"level/finale/driftEnd\"", "", "level", "mDriftEndTf", false},
        {"a table not at its rise depth", "name=\"table1\" position=\"0 -5 95\"",
         "name=\"table1\" position=\"0 -4 95\"", "level/finale/tables/table1", "must stand at -5", false},
        {"tables rising by different heights", "name=\"table2\" position=\"0 -5 101\"/>",
         "name=\"table2\" position=\"0 -6 101\"><override component=\"ResultTable\" mUpDistance=\"6\"/></instance>",
         "level/finale/tables/table2", "differs from the first table's", false},
        {"more pizzas than table points", "<instance template=\"Prefabs/prop/pisa\" name=\"pizza2\"",
         "<instance template=\"Prefabs/prop/pisa\" name=\"pizza3\" position=\"0 0.75 10\"/>"
         "<instance template=\"Prefabs/prop/pisa\" name=\"pizza2\"",
         "level", "only 4 table points", false},
        {"a sign that shows another count", "text=\"+2\"", "text=\"+3\"", "level/props/gate1/sign/label",
         "mChangeNumber is 2", false},
        {"a rebirth point on a gate", "name=\"point1\" position=\"1.5 0 30\"", "name=\"point1\" position=\"-1.5 0 40\"",
         "level/rebirth/point1", "not clear of props", false},
        {"a rebirth point beside the road", "name=\"point1\" position=\"1.5 0 30\"",
         "name=\"point1\" position=\"10 0 30\"", "level/rebirth/point1", "not on the road", false},
        {"a rebirth point in the air", "name=\"point1\" position=\"1.5 0 30\"", "name=\"point1\" position=\"1.5 3 30\"",
         "level/rebirth/point1", "not on the road", false},
        {"a gap in the left border", "name=\"borderLeft\" position=\"-3.5 0.5 25\" scale=\"1 3 70\"",
         "name=\"borderLeft\" position=\"-3.5 0.5 10\" scale=\"1 3 40\"", "level", "left edge from 31", true},
        {"no border behind the start", "<instance template=\"Prefabs/track/border\" name=\"borderBack\"",
         "<instance template=\"Prefabs/track/tree\" name=\"borderBack\"", "level", "behind the start", true},
    };
    for (const BrokenLevel& c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = LevelRules::check(make(changed(goodLevel, c.from, c.to)));
        bool reported = false;
        for (const LevelRules::Violation& v : found) {
            if (v.object == c.object && v.problem.find(c.problem) != std::string::npos) {
                reported = true;
                EXPECT_EQ(v.fatal, c.fatal) << v.problem;
            }
        }
        EXPECT_TRUE(reported) << [&] {
            std::string all;
            for (const LevelRules::Violation& v : found)
                all += "\n  " + v.object + ": " + v.problem;
            return all;
        }();
        world().destroyAllExceptKept();
    }
}

// Catches a prop whose kind names another class going unreported: the
// player would read fields the prop does not have.
TEST_F(LevelRulesTest, APropOfAnotherKindThanItsClassIsReported)
{
    Level& level = make(goodLevel);
    engine::SceneObject& odd = world().createObject("odd", level.sceneObject().find("props"));
    odd.addComponent<PropTrigger>()->mTriggerType = TriggerType::SpeedUpRoad;
    const auto found = LevelRules::check(level);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].object, "level/props/odd");
    EXPECT_NE(found[0].problem.find("mTriggerType 1"), std::string::npos) << found[0].problem;
}

// Catches a level that can never end being played anyway (the run would
// go on for ever with nothing said): the start reports the file and the
// object in one line and the run ends with status 3.
TEST_F(LevelRulesTest, TheGameRefusesALevelThatCannotEnd)
{
    writeFile("Prefabs/level/test.template", changed(goodLevel, "mEndFollowPoint=\"level/finale/follow\"", ""));
    LogCapture log;
    startGame();
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(engine.exitCode(), 3);
    EXPECT_NE(qvo::Common::DataError::message().find("Prefabs/level/test.template: level: mEndFollowPoint"),
              std::string::npos)
        << qvo::Common::DataError::message();
}

// Catches a level with a fault it can live with being refused, or its fault
// going unsaid: it is played, the fault one error line naming file and object.
TEST_F(LevelRulesTest, ALevelWithAFaultItCanLiveWithIsPlayed)
{
    writeFile("Prefabs/level/test.template", changed(goodLevel, "text=\"+2\"", "text=\"+3\""));
    LogCapture log;
    GameManager* gm = startGame();
    ASSERT_NE(gm, nullptr);
    EXPECT_FALSE(engine.quitRequested());
    EXPECT_TRUE(gm->mLevel);
    const auto errors = log.of(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Prefabs/level/test.template: level/props/gate1/sign/label: the sign shows \"+3\""),
              std::string::npos)
        << errors[0];
}

} // namespace
