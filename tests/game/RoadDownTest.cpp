#include "game/RoadDown.h"

#include "TrackScene.h"

#include "platform/physics/BoxCollider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using track_test::TrackScene;

class RoadDownTest : public TrackScene {
protected:
    void SetUp() override
    {
        // A road section that drops, and its trap (disabled until the level
        // lets the section fall).
        writeTemplate(
            "Prefabs/prop/roadDown",
            "<template><object name=\"roadDown\">"
            "<component type=\"BoxCollider\" size=\"4 1 4\" isTrigger=\"true\" enabled=\"false\"/>"
            "<component type=\"RoadDown\" mTriggerType=\"4\" mWillDownDistance=\"6\" mDownTf=\"roadDown/section\"/>"
            "<object name=\"section\">"
            "<component type=\"BoxCollider\" size=\"4 0.2 4\"/>"
            "<component type=\"RigidBody\" useGravity=\"false\"/>"
            "</object></object></template>");
        writeTemplate("Prefabs/level/level",
                      "<template><object name=\"level\">"
                      "<instance template=\"Prefabs/prop/roadDown\" name=\"down1\" position=\"0 0 10\"/>"
                      "<instance template=\"Prefabs/prop/roadDown\" name=\"down2\" position=\"0 0 30\">"
                      "<override component=\"RoadDown\" mWillDownDistance=\"3\"/>"
                      "</instance></object></template>");
    }
};

// Catches a road-down that announces itself while it is being created
// (before the game manager, started in the same pass, has subscribed),
// that announces itself more than once, or carries something other than
// itself; and copies whose section reference points at the template's
// object or at the other copy.
TEST_F(RoadDownTest, EachAnnouncesItselfOnceFromItsStartHook)
{
    engine::SceneObject* level = place("Prefabs/level/level");
    ASSERT_NE(level, nullptr);
    track_test::BusRecorder bus; // subscribes after the level is made, before it starts
    run(3);
    EXPECT_EQ(bus.lines, (std::vector<std::string>{"BornRoadDown down1", "BornRoadDown down2"}));

    RoadDown* first = level->find("down1")->getComponent<RoadDown>();
    RoadDown* second = level->find("down2")->getComponent<RoadDown>();
    ASSERT_EQ(bus.heard.size(), 2u);
    EXPECT_EQ(bus.heard[0].roadDown, first);
    EXPECT_EQ(bus.heard[1].roadDown, second);
    EXPECT_EQ(first->DownTf().get(), level->find("down1/section"));
    EXPECT_EQ(second->DownTf().get(), level->find("down2/section"));
    EXPECT_FLOAT_EQ(first->WillDownDistance(), 6.0f);
    EXPECT_FLOAT_EQ(second->WillDownDistance(), 3.0f);
    EXPECT_FALSE(first->IsHaveDown());
}

// Catches a trap that reports before the level has enabled it, and one
// enabled under a player already standing in it that never reports (the
// player would drive on over the hole).
TEST_F(RoadDownTest, TheTrapReportsOnlyOnceEnabledAlsoUnderARiderAlreadyInside)
{
    engine::SceneObject* level = place("Prefabs/level/level");
    ASSERT_NE(level, nullptr);
    engine::SceneObject& body = rider("rider", {0, 0.5f, 4}, {0, 0, 5});
    track_test::BusRecorder bus;
    run(100); // 2 s at 5 units/s: from z 4 to 14, across down1
    EXPECT_EQ(bus.lines, (std::vector<std::string>{"BornRoadDown down1", "BornRoadDown down2"}));

    body.getComponent<engine::RigidBody>()->setVelocity({0, 0, 0});
    body.transform().setPosition({0, 0.5f, 30});
    run(2);
    level->find("down2")->getComponent<engine::BoxCollider>()->setEnabled(true);
    run(2);
    // The section's own body lies in the trap too and is reported like any
    // collider; the game manager keeps only the player's body.
    EXPECT_EQ(bus.lines, (std::vector<std::string>{"BornRoadDown down1", "BornRoadDown down2",
                                                   "CheckEnterProp down2 section RoadDown",
                                                   "CheckEnterProp down2 rider RoadDown"}));
}

} // namespace
