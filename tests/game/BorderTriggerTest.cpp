#include "game/BorderTrigger.h"

#include "TrackScene.h"

#include "platform/physics/BoxCollider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using track_test::TrackScene;

class BorderTriggerTest : public TrackScene {};

// Catches a border that reports the body a child collider belongs to instead
// of the child itself (the game manager tells the player's edge-check point
// from its body by the collider), and one that reports leaving as well.
TEST_F(BorderTriggerTest, ReportsEachColliderThatEntersItselfAndNothingOnLeaving)
{
    volume<BorderTrigger>("border", {3, 0, 0}, {1, 2, 20});
    engine::SceneObject& player = rider("player", {0, 0, 0}, {5, 0, 0});
    engine::SceneObject& edge = world().createObject("edge", &player);
    edge.transform().setLocalPosition({0.8f, 0, 0});
    auto* edgeBox = edge.addComponent<engine::BoxCollider>();
    edgeBox->setSize(glm::vec3(0.2f));
    edgeBox->setTrigger(true);
    track_test::BusRecorder bus;

    run(100); // 2 s at 5 units/s: from x 0 to 10, through the border
    EXPECT_EQ(bus.lines, (std::vector<std::string>{"CheckEdge edge", "CheckEdge player"}));
    ASSERT_EQ(bus.heard.size(), 2u);
    EXPECT_EQ(bus.heard[0].collider, edgeBox);
    EXPECT_EQ(bus.heard[1].collider, player.getComponent<engine::BoxCollider>());
}

} // namespace
