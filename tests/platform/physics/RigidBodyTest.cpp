#include "PhysicsTestScene.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace physics_test;
using engine::GameObject;
using engine::RigidBody;

namespace {

constexpr float g = 9.81f;

// Catches: a gravity switch that is ignored, applied late, or that resets the
// velocity gained so far.
TEST(RigidBody, GravitySwitchesDuringARun)
{
    Scene scene;
    GameObject& road = scene.object("Road", {0, 0, 0}); // part of a road section
    scene.box(road, {1, 1, 1});
    RigidBody& body = scene.body(road, false);
    scene.run(10);
    EXPECT_EQ(road.transform().position(), glm::vec3(0.0f));
    EXPECT_EQ(body.velocity(), glm::vec3(0.0f));

    body.setUseGravity(true);
    scene.run(10);
    EXPECT_NEAR(body.velocity().y, -g * 10 * step, 1e-4f);
    EXPECT_LT(road.transform().position().y, 0.0f);

    body.setUseGravity(false);
    scene.run(10);
    EXPECT_NEAR(body.velocity().y, -g * 10 * step, 1e-4f) << "keeps falling at the speed it had";
}

struct ForceCase {
    float mass;
    glm::vec3 force;

    friend void PrintTo(const ForceCase& c, std::ostream* os) { *os << "mass " << c.mass; }
};

class OneStepForce : public ::testing::TestWithParam<ForceCase> {};

// Catches: a force applied as an impulse, applied for more than one step,
// scaled wrongly by mass or step, or lost when added before the step.
TEST_P(OneStepForce, ChangesVelocityByForceTimesStepOverMass)
{
    const ForceCase& c = GetParam();
    Scene scene;
    GameObject& pizza = scene.object("Pizza");
    scene.box(pizza, {0.5f, 0.2f, 0.5f}, true);
    RigidBody& body = scene.body(pizza, false, c.mass);
    body.setVelocity({1, 2, 3});
    scene.run();
    body.addForce(c.force * 0.25f);
    body.addForce(c.force * 0.75f); // calls before one step add up
    scene.run();
    const glm::vec3 expected = glm::vec3(1, 2, 3) + c.force * step / c.mass;
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(body.velocity()[axis], expected[axis], 1e-4f * std::max(1.0f, std::abs(expected[axis])));
    scene.run(3);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(body.velocity()[axis], expected[axis], 1e-4f * std::max(1.0f, std::abs(expected[axis])))
            << "one step only";
}

INSTANTIATE_TEST_SUITE_P(RigidBody, OneStepForce,
                         ::testing::Values(ForceCase{1, {0, 100, 0}},
                                           ForceCase{10, {0, 9999, -500}}, // a knocked-off pizza
                                           ForceCase{0.5f, {3, 0, 0}},
                                           ForceCase{2, {-40, 10, 25}}));

// Catches: a teleport that zeroes the velocity, or a move that is taken as a
// velocity (the body would fly off).
TEST(RigidBody, TeleportKeepsVelocity)
{
    Scene scene;
    GameObject& player = scene.object("Player");
    scene.box(player);
    RigidBody& body = scene.body(player, false);
    body.setVelocity({0, 0, 5});
    scene.run();
    player.transform().setPosition({10, 0, 0});
    scene.run();
    EXPECT_EQ(body.velocity(), glm::vec3(0, 0, 5));
    EXPECT_NEAR(player.transform().position().x, 10.0f, 1e-6f);
    EXPECT_NEAR(player.transform().position().z, 5 * step, 1e-6f);
}

// Catches: a frozen body turned by contacts, or frozen rotation that also
// ignores rotations set by code.
TEST(RigidBody, FrozenRotationIsNotTurnedByPhysicsButByCode)
{
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "free");
        Scene scene;
        GameObject& road = scene.object("Road", {0, -0.5f, 0});
        scene.box(road, {4, 1, 4});
        // Lands on the road's edge with most of its weight outside.
        GameObject& box = scene.object("Box", {2.3f, 1, 0});
        scene.box(box, {1, 0.5f, 1});
        RigidBody& body = scene.body(box);
        body.setFreezeRotation(frozen);
        scene.run(60);
        const float tilt = glm::degrees(glm::angle(box.transform().rotation()));
        if (frozen) {
            EXPECT_LT(tilt, 1e-3f);
            EXPECT_EQ(body.angularVelocity(), glm::vec3(0.0f));
            box.transform().setEulerAngles({0, 90, 0});
            scene.run();
            EXPECT_NEAR(box.transform().eulerAngles().y, 90.0f, 1e-3f);
        } else {
            EXPECT_GT(tilt, 10.0f) << "the free box tumbles off the edge";
        }
    }
}

// Catches: a body destroyed at run time leaving its collider moving, its
// Bullet body behind (crash), or its collider lost for other bodies.
TEST(RigidBody, RemovedAtRunTimeLeavesAStaticCollider)
{
    Scene scene;
    GameObject& table = scene.object("Table", {0, 0, 0});
    scene.box(table, {2, 1, 2});
    RigidBody& tableBody = scene.body(table, false);
    tableBody.setVelocity({0, 1, 0});
    GameObject& crate = scene.object("Crate", {0, 2, 0});
    scene.box(crate);
    scene.body(crate);
    scene.run();
    scene.world().destroy(tableBody);
    scene.run(100);
    const float tableY = table.transform().position().y;
    EXPECT_NEAR(tableY, step * 1.0f, 1e-4f) << "moved one step, then static";
    EXPECT_NEAR(crate.transform().position().y, tableY + 1.0f, 0.01f) << "the crate rests on it";
    EXPECT_EQ(scene.physics.stats().bodies, 1u);
}

// Catches: mass changes at run time that are ignored by the next force.
TEST(RigidBody, MassChangeAtRunTimeTakesEffect)
{
    Scene scene;
    GameObject& pizza = scene.object("Pizza");
    scene.box(pizza, {0.5f, 0.2f, 0.5f});
    RigidBody& body = scene.body(pizza, false, 1);
    scene.run();
    body.setMass(10);
    body.addForce({0, 100, 0});
    scene.run();
    EXPECT_NEAR(body.velocity().y, 100 * step / 10, 1e-5f);
    body.setMass(0);
    EXPECT_EQ(body.mass(), RigidBody::minimumMass);
}

} // namespace
