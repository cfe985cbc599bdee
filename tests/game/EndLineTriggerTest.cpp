#include "game/EndLineTrigger.h"

#include "TrackScene.h"

#include "platform/physics/RigidBody.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using track_test::TrackScene;

class EndLineTriggerTest : public TrackScene {};

// Catches an end line that reports every step while the player is on it (the
// score would be counted again and again), that reports leaving, or that
// stays silent when a body comes back over it.
TEST_F(EndLineTriggerTest, ReportsEachCrossingOnce)
{
    volume<EndLineTrigger>("endLine", {0, 0, 10}, {6, 2, 1});
    engine::SceneObject& player = rider("player", {0, 0, 6}, {0, 0, 4});
    track_test::BusRecorder bus;
    run(50); // 1 s: the front reaches the line
    EXPECT_EQ(bus.lines, (std::vector<std::string>{"CheckEndPoint player"}));

    player.getComponent<engine::RigidBody>()->setVelocity({0, 0, 0});
    run(50); // standing on the line
    player.getComponent<engine::RigidBody>()->setVelocity({0, 0, 4});
    run(50); // off the far side
    EXPECT_EQ(bus.lines, (std::vector<std::string>{"CheckEndPoint player"}));

    player.getComponent<engine::RigidBody>()->setVelocity({0, 0, -4});
    run(50); // back over it
    EXPECT_EQ(bus.lines, (std::vector<std::string>{"CheckEndPoint player", "CheckEndPoint player"}));
    ASSERT_EQ(bus.heard.size(), 2u);
    EXPECT_EQ(bus.heard[1].collider, player.getComponent<engine::BoxCollider>());
}

} // namespace
