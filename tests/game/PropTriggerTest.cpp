#include "game/BrakeRoad.h"
#include "game/ChangePizzaNumber.h"
#include "game/FlyFist.h"
#include "game/PropTrigger.h"
#include "game/RoadDown.h"
#include "game/SpeedUpRoad.h"

#include "TrackScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using track_test::TrackScene;

class PropTriggerTest : public TrackScene {};

// A prop template as a level designer writes it: the prop and its trigger
// box on one object.
std::string propTemplate(const std::string& type, int kind)
{
    return "<template><object name=\"prop\" position=\"0 0 0\">"
           "<component type=\"BoxCollider\" size=\"4 1 2\" isTrigger=\"true\"/>"
           "<component type=\"" +
           type + "\" mTriggerType=\"" + std::to_string(kind) +
           "\"/>"
           "</object></template>";
}

// Catches a prop that broadcasts the wrong kind (or the base's default
// instead of its own), that leaves out the exit, that repeats the enter while
// the overlap lasts, or that carries another component or collider than the
// prop and the collider that touched it.
TEST_F(PropTriggerTest, EveryPropReportsEntryAndExitWithItsKind)
{
    struct Case {
        const char* type;
        TriggerType kind;
    };
    const Case cases[] = {
        {"BrakeRoad", TriggerType::BrakeRoad},
        {"SpeedUpRoad", TriggerType::SpeedUpRoad},
        {"ChangePizzaNumber", TriggerType::ChangePizzaNumber},
        {"FlyFist", TriggerType::FlyFist},
        {"RoadDown", TriggerType::RoadDown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        world().destroyAllExceptKept();
        writeTemplate(std::string("Prefabs/prop/") + c.type, propTemplate(c.type, static_cast<int>(c.kind)));
        engine::SceneObject* prop = place(std::string("Prefabs/prop/") + c.type);
        ASSERT_NE(prop, nullptr);
        engine::SceneObject& body = rider("rider", {0, 0, -3}, {0, 0, 10});
        track_test::BusRecorder bus;
        run(40); // 0.8 s: 8 units, through the 2 units of the prop

        const std::string kind = triggerTypeName(c.kind);
        const std::vector<std::string> expected = {"CheckEnterProp prop rider " + kind,
                                                   "CheckExitProp prop rider " + kind};
        std::vector<std::string> props;
        for (const std::string& line : bus.lines) {
            if (line.rfind("Check", 0) == 0)
                props.push_back(line);
        }
        EXPECT_EQ(props, expected);
        for (const auto& h : bus.heard) {
            if (h.id == EventId::BornRoadDown)
                continue;
            EXPECT_EQ(h.prop, prop->getComponent<PropTrigger>());
            EXPECT_EQ(h.collider, body.getComponent<engine::BoxCollider>());
        }
    }
}

// Catches a prop that filters what touches it: it reports every collider,
// a pizza's trigger as well as the player's body, and leaves the choice to
// the game manager; and an order of reports that is not the contact order.
TEST_F(PropTriggerTest, ReportsEveryColliderThatTouchesIt)
{
    volume<BrakeRoad>("brake", {0, 0, 0}, {4, 1, 2});
    rider("body", {-1, 0, -2}, {0, 0, 10});
    rider("pizza", {1, 0, -4}, {0, 0, 10}, true);
    track_test::BusRecorder bus;
    run(60);
    EXPECT_EQ(bus.lines, (std::vector<std::string>{
                             "CheckEnterProp brake body BrakeRoad",
                             "CheckEnterProp brake pizza BrakeRoad",
                             "CheckExitProp brake body BrakeRoad",
                             "CheckExitProp brake pizza BrakeRoad",
                         }));
}

// Catches an exit lost when a body leaves one brake road and enters the next
// in the same step: the player restores its speed on exit, so the exit must
// come first.
TEST_F(PropTriggerTest, LeavingOnePropAndEnteringTheNextInOneStepReportsTheExitFirst)
{
    volume<BrakeRoad>("first", {0, 0, 0}, {4, 1, 2});
    volume<SpeedUpRoad>("second", {0, 0, 2.2f}, {4, 1, 2});
    engine::SceneObject& body = rider("body", {0, 0, 0}, {0, 0, 0}, false, glm::vec3(0.1f));
    track_test::BusRecorder bus;
    run(2);
    body.transform().setPosition({0, 0, 2.2f});
    run(2);
    EXPECT_EQ(bus.lines, (std::vector<std::string>{
                             "CheckEnterProp first body BrakeRoad",
                             "CheckExitProp first body BrakeRoad",
                             "CheckEnterProp second body SpeedUpRoad",
                         }));
}

} // namespace
