/*
 * Writes small scene templates as text, loads or places them, and reads the component fields back
 * to check how stored attributes reach the prop components. One test follows values from a
 * template through a level's placements, one reads what a component holds when nothing is stored,
 * and one feeds in bad values and reads the logged error. A template's text has to be written
 * before the load or placement that names it. The first two tests look at built objects, while the
 * last stops at loading, because a refused template gives nothing to place.
 */
#include "game/GameComponents.h"

#include "game/BorderTrigger.h"
#include "game/BrakeRoad.h"
#include "game/ChangePizzaNumber.h"
#include "game/EndLineTrigger.h"
#include "game/FlyFist.h"
#include "game/PanDevice.h"
#include "game/RoadBlockTrigger.h"
#include "game/RoadDown.h"
#include "game/SpeedUpRoad.h"

#include "TrackScene.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using track_test::TrackScene;

// Adds nothing to TrackScene; it gives these tests a suite name of their own, while writing and
// placing templates comes from the base.
class GameComponentsTest : public TrackScene {};

// Catches a stored field that a placement cannot change (every brake road of
// a level would brake alike), an override that leaks into the template or
// into the other placements, and a prop field registered under another name
// or not inherited from the prop base.
TEST_F(GameComponentsTest, PropFieldsComeFromTheTemplateAndEachPlacement)
{
    // The level below refers to this template by its path, so it has to be there when the level is
    // placed. The 0.6 differs from the class default of 0.5, so reading 0.6 later proves that the
    // stored attribute was used.
    writeTemplate("Prefabs/prop/brakeRoad", "<template><object name=\"brakeRoad\">"
                                            "<component type=\"BoxCollider\" size=\"4 1 6\" isTrigger=\"true\"/>"
                                            "<component type=\"BrakeRoad\" mTriggerType=\"0\" mPercent=\"0.6\"/>"
                                            "</object></template>");
    // The three brake roads share one template: two override mPercent with different values and
    // the third overrides nothing. The number, vector and flag fields of the other components are
    // stored with values unlike their class defaults (mMultiple 3 instead of 2, mChangeNumber -2
    // instead of 5, speed 4 instead of 10), so an attribute that was silently dropped would show
    // up as the default. Keep that difference when changing a value here.
    writeTemplate(
        "Prefabs/level/level",
        "<template><object name=\"level\">"
        "<instance template=\"Prefabs/prop/brakeRoad\" name=\"brake1\" position=\"0 0 40\">"
        "<override component=\"BrakeRoad\" mPercent=\"0.7\"/></instance>"
        "<instance template=\"Prefabs/prop/brakeRoad\" name=\"brake2\" position=\"0 0 90\">"
        "<override component=\"BrakeRoad\" mPercent=\"0.4\"/></instance>"
        "<instance template=\"Prefabs/prop/brakeRoad\" name=\"brake3\" position=\"0 0 120\"/>"
        "<object name=\"speedUp\">"
        "<component type=\"SpeedUpRoad\" mTriggerType=\"1\" mMultiple=\"3\" mMultipleDampTime=\"4\"/></object>"
        "<object name=\"gate\"><component type=\"ChangePizzaNumber\" mTriggerType=\"2\" mChangeNumber=\"-2\"/></object>"
        "<object name=\"fist\"><component type=\"FlyFist\" mTriggerType=\"3\" mForceDir=\"0 5 -100\"/></object>"
        "<object name=\"down\"><component type=\"RoadDown\" mTriggerType=\"4\" mWillDownDistance=\"2.5\""
        " mDownTf=\"level/down/section\"/><object name=\"section\"/></object>"
        "<object name=\"pan\"><component type=\"PanDevice\" speed=\"4\" displace=\"12\" moveType=\"1\""
        " moveDirect=\"0 0 1\" moveOnce=\"true\" mHoldTime=\"1.5\"/></object>"
        "<object name=\"border\"><component type=\"BorderTrigger\"/></object>"
        "<object name=\"block\"><component type=\"RoadBlockTrigger\"/></object>"
        "<object name=\"end\"><component type=\"EndLineTrigger\"/></object>"
        "</object></template>");
    engine::SceneObject* level = place("Prefabs/level/level");
    // The checks below go through this pointer, so a failed placement has to end the test here.
    ASSERT_NE(level, nullptr);

    EXPECT_FLOAT_EQ(level->find("brake1")->getComponent<BrakeRoad>()->Percent(), 0.7f);
    EXPECT_FLOAT_EQ(level->find("brake2")->getComponent<BrakeRoad>()->Percent(), 0.4f);
    EXPECT_FLOAT_EQ(level->find("brake3")->getComponent<BrakeRoad>()->Percent(), 0.6f) << "the template's value";
    // Placed after the level on purpose: had the 0.7 or 0.4 been written into the shared template,
    // this fresh placement would show it instead of 0.6.
    engine::SceneObject* alone = place("Prefabs/prop/brakeRoad");
    ASSERT_NE(alone, nullptr);
    EXPECT_FLOAT_EQ(alone->getComponent<BrakeRoad>()->mPercent, 0.6f) << "the template itself is unchanged";

    const auto* speedUp = level->find("speedUp")->getComponent<SpeedUpRoad>();
    EXPECT_EQ(speedUp->mTriggerType, TriggerType::SpeedUpRoad);
    EXPECT_FLOAT_EQ(speedUp->Multiple(), 3.0f);
    EXPECT_EQ(speedUp->MultipleDampTime(), 4);
    EXPECT_EQ(level->find("gate")->getComponent<ChangePizzaNumber>()->ChangeNumber(), -2);
    EXPECT_EQ(level->find("fist")->getComponent<FlyFist>()->ForceDir(), glm::vec3(0, 5, -100));
    const auto* down = level->find("down")->getComponent<RoadDown>();
    EXPECT_FLOAT_EQ(down->WillDownDistance(), 2.5f);
    // The stored path starts with the root's own name (level/down/section), while find starts
    // below the object it is called on (down/section). Both must lead to the same object, so the
    // pointers are compared and not the names.
    EXPECT_EQ(down->DownTf().get(), level->find("down/section"));

    const auto* pan = level->find("pan")->getComponent<PanDevice>();
    EXPECT_FLOAT_EQ(pan->speed, 4.0f);
    EXPECT_FLOAT_EQ(pan->displace, 12.0f);
    EXPECT_EQ(pan->moveType, PanDeviceMoveType_constant);
    EXPECT_EQ(pan->moveDirect, glm::vec3(0, 0, 1)) << "as stored: the start hook turns it round";
    EXPECT_TRUE(pan->moveOnce);
    EXPECT_FLOAT_EQ(pan->mHoldTime, 1.5f);

    // These three components are stored without any attributes, so their presence is what is
    // checked: each type name in the template must build its class.
    EXPECT_NE(level->find("border")->getComponent<BorderTrigger>(), nullptr);
    EXPECT_NE(level->find("block")->getComponent<RoadBlockTrigger>(), nullptr);
    EXPECT_NE(level->find("end")->getComponent<EndLineTrigger>(), nullptr);
}

// Catches a prop class that starts with another kind than its own when the
// template does not store one (the player would read the fields of the wrong
// class), and defaults that differ from the documented ones.
TEST_F(GameComponentsTest, FieldsATemplateLeavesOutKeepTheirDefaults)
{
    // Each component carries its type and nothing else, so the values read below can come only
    // from the classes themselves.
    writeTemplate("Prefabs/t/bare", "<template><object name=\"bare\">"
                                    "<object name=\"brake\"><component type=\"BrakeRoad\"/></object>"
                                    "<object name=\"speedUp\"><component type=\"SpeedUpRoad\"/></object>"
                                    "<object name=\"gate\"><component type=\"ChangePizzaNumber\"/></object>"
                                    "<object name=\"fist\"><component type=\"FlyFist\"/></object>"
                                    "<object name=\"down\"><component type=\"RoadDown\"/></object>"
                                    "<object name=\"pan\"><component type=\"PanDevice\"/></object>"
                                    "</object></template>");
    engine::SceneObject* bare = place("Prefabs/t/bare");
    ASSERT_NE(bare, nullptr);

    // Pairs a child's path with the kind its component must report without a stored mTriggerType.
    struct Kind {
        const char* path;
        TriggerType kind;
    };
    // Asking for the base PropTrigger finds the derived component, so one loop can read the kind
    // of five different classes.
    for (const Kind& k : {Kind{"brake", TriggerType::BrakeRoad}, Kind{"speedUp", TriggerType::SpeedUpRoad},
                          Kind{"gate", TriggerType::ChangePizzaNumber}, Kind{"fist", TriggerType::FlyFist},
                          Kind{"down", TriggerType::RoadDown}}) {
        SCOPED_TRACE(k.path);
        EXPECT_EQ(bare->find(k.path)->getComponent<PropTrigger>()->mTriggerType, k.kind);
    }
    EXPECT_FLOAT_EQ(bare->find("brake")->getComponent<BrakeRoad>()->mPercent, 0.5f);
    EXPECT_FLOAT_EQ(bare->find("speedUp")->getComponent<SpeedUpRoad>()->mMultiple, 2.0f);
    EXPECT_EQ(bare->find("speedUp")->getComponent<SpeedUpRoad>()->mMultipleDampTime, 3);
    EXPECT_EQ(bare->find("gate")->getComponent<ChangePizzaNumber>()->mChangeNumber, 5);
    EXPECT_EQ(bare->find("fist")->getComponent<FlyFist>()->mForceDir, glm::vec3(0.0f));
    const auto* down = bare->find("down")->getComponent<RoadDown>();
    EXPECT_FLOAT_EQ(down->mWillDownDistance, 1.0f);
    EXPECT_FALSE(down->mDownTf);
    EXPECT_FALSE(down->mIsHaveDown);
    const auto* pan = bare->find("pan")->getComponent<PanDevice>();
    EXPECT_FLOAT_EQ(pan->speed, 10.0f);
    EXPECT_FLOAT_EQ(pan->displace, 100.0f);
    EXPECT_EQ(pan->moveType, PanDeviceMoveType_variable);
    // Exact comparison works here because the default is the named constant itself, with no
    // arithmetic in between.
    EXPECT_EQ(pan->mHoldTime, PanDevice::epsilon);
    EXPECT_FALSE(pan->moveOnce);
}

// Catches a prop whose stored kind names another class being built (the
// player would read fields the prop does not have), an enumeration value out
// of range being built, and run-time state that a template could preset; each
// is refused with the file and line of the component.
TEST_F(GameComponentsTest, BadTemplatesAreRefusedNamingFileAndLine)
{
    // One refused component. The problem text is searched for inside the logged message, so a row
    // may give just the part that matters and leave out the field prefix.
    struct Case {
        const char* name;
        const char* component;
        const char* problem;
    };
    // The same field name can be refused for different reasons: mUseSpeed is unknown to PanDevice
    // but is a stored field of Player, where its range is checked. 1e38 still fits in a float,
    // whose limit is about 3.4e38, so it reads as an ordinary number and only the range check can
    // refuse it. A zero mMoveDir has each axis within -1 to 1 and therefore needs its own message,
    // unlike 0 0 5, which fails on the range.
    const Case cases[] = {
        {"kind of another class", "<component type=\"SpeedUpRoad\" mTriggerType=\"0\"/>",
         "field 'mTriggerType': a SpeedUpRoad must have mTriggerType 1 (SpeedUpRoad), not 0 (BrakeRoad)"},
        {"kind out of range", "<component type=\"FlyFist\" mTriggerType=\"9\"/>",
         "field 'mTriggerType': a FlyFist must have mTriggerType 3 (FlyFist), not 9"},
        {"base kind out of range", "<component type=\"PropTrigger\" mTriggerType=\"5\"/>",
         "field 'mTriggerType': mTriggerType must be 0 to 4, not 5"},
        {"move type out of range", "<component type=\"PanDevice\" moveType=\"2\"/>",
         "field 'moveType': moveType must be 0 to 1, not 2"},
        {"run-time state", "<component type=\"PanDevice\" mUseSpeed=\"3\"/>",
         "component 'PanDevice' has no field 'mUseSpeed'"},
        {"fallen flag", "<component type=\"RoadDown\" mIsHaveDown=\"true\"/>",
         "component 'RoadDown' has no field 'mIsHaveDown'"},
        // Numbers outside a field's range: a huge speed overflows to no
        // number at all, and a speed of none or a brake to a standstill
        // leaves a run that never ends.
        {"huge player speed", "<component type=\"Player\" mUseSpeed=\"1e38\"/>",
         "field 'mUseSpeed': mUseSpeed must be 0.1 to 100, not 1e+38"},
        {"player standing still", "<component type=\"Player\" mUseSpeed=\"0\"/>", "mUseSpeed must be 0.1 to 100"},
        {"huge brake", "<component type=\"BrakeRoad\" mPercent=\"1e38\"/>", "mPercent must be 0.05 to 1"},
        {"brake to a standstill", "<component type=\"BrakeRoad\" mPercent=\"0\"/>", "mPercent must be 0.05 to 1"},
        {"brake backwards", "<component type=\"BrakeRoad\" mPercent=\"-0.5\"/>", "mPercent must be 0.05 to 1"},
        {"huge speed-up", "<component type=\"SpeedUpRoad\" mMultiple=\"1e38\"/>", "mMultiple must be 1 to 10"},
        {"speed-up backwards", "<component type=\"SpeedUpRoad\" mMultiple=\"-2\"/>", "mMultiple must be 1 to 10"},
        {"huge gate", "<component type=\"ChangePizzaNumber\" mChangeNumber=\"100000\"/>",
         "mChangeNumber must be -100 to 100, not 100000"},
        {"guide standing still", "<component type=\"Level\" mSpeed=\"0\"/>", "mSpeed must be 0.1 to 100"},
        {"guide backwards", "<component type=\"Level\" mSpeed=\"-8\"/>", "mSpeed must be 0.1 to 100"},
        {"huge guide speed", "<component type=\"Level\" mSpeed=\"1e38\"/>", "mSpeed must be 0.1 to 100"},
        {"guide going nowhere", "<component type=\"Level\" mMoveDir=\"0 0 0\"/>", "mMoveDir must point somewhere"},
        {"guide direction too long", "<component type=\"Level\" mMoveDir=\"0 0 5\"/>", "mMoveDir must be -1 to 1"},
        {"negative stop distance", "<component type=\"Level\" mStopMoveCap=\"-1\"/>",
         "mStopMoveCap must be 0 to 1000, not -1"},
        {"huge fist", "<component type=\"FlyFist\" mForceDir=\"0 1e30 0\"/>", "mForceDir must be -10000 to 10000"},
        {"huge pan speed", "<component type=\"PanDevice\" speed=\"1e9\"/>", "speed must be 0 to 1000"},
        // Joints halving downwards: a tall tower's top would stiffen without end.
        {"tower stiffening up the stack", "<component type=\"Player\" mPizzaJointHalving=\"-8\"/>",
         "mPizzaJointHalving must be 0 to 1000, not -8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes to the same template name, so a copy kept from an earlier case must
        // not answer the load below.
        engine::Resources::unloadUnused();
        writeTemplate("Prefabs/t/bad",
                      std::string("<template>\n<object name=\"bad\">\n") + c.component + "\n</object>\n</template>\n");
        // Has to exist before the load, since the error is logged during it; being local to the
        // loop, it starts afresh for each case.
        LogCapture log;
        EXPECT_EQ(engine::Resources::load<engine::Template>("Prefabs/t/bad"), nullptr);
        const auto errors = log.of(engine::LogLevel::Error);
        // Exactly one error is wanted, so a bad field may not set off follow-up messages. It also
        // guards the errors[0] below; a failure here leaves the whole test, and the remaining
        // cases do not run.
        ASSERT_EQ(errors.size(), 1u);
        // The colon and space after the 3 keep a line number such as 30 from matching.
        EXPECT_NE(errors[0].find("bad.template:3: "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.problem), std::string::npos) << errors[0];
    }
}

} // namespace
