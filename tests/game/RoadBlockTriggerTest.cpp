#include "game/RoadBlockTrigger.h"

#include "TrackScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using track_test::TrackScene;

class RoadBlockTriggerTest : public TrackScene {};

// Catches a road block carried by a moving obstacle that reports nothing
// (its trigger does not follow the object the obstacle moves), reports a
// pass twice, or reports the obstacle leaving; it reports every collider it
// sweeps over, pizza and player alike, each time it passes.
TEST_F(RoadBlockTriggerTest, AMovingBlockReportsWhatItSweepsOverOnEachPass)
{
    // Swings 10 units to +x and back at 10 units a second.
    writeTemplate("Prefabs/prop/swingingBlock",
                  "<template><object name=\"block\" position=\"0 0 0\">"
                  "<component type=\"BoxCollider\" size=\"1 1 1\" isTrigger=\"true\"/>"
                  "<component type=\"RoadBlockTrigger\"/>"
                  "<component type=\"PanDevice\" moveType=\"1\" speed=\"10\" displace=\"10\" moveDirect=\"-1 0 0\"/>"
                  "</object></template>");
    ASSERT_NE(place("Prefabs/prop/swingingBlock"), nullptr);
    rider("pizza", {4, 0, 0}, {0, 0, 0}, true, glm::vec3(0.3f));
    rider("player", {7, 0, 0}, {0, 0, 0}, false, glm::vec3(0.3f));
    track_test::BusRecorder bus;

    run(105); // 2.1 s: out past both and back past both
    EXPECT_EQ(bus.lines, (std::vector<std::string>{"CheckBlock pizza", "CheckBlock player", "CheckBlock player",
                                                   "CheckBlock pizza"}));
}

} // namespace
