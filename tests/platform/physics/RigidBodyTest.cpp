#include "PhysicsTestScene.h"

#include <glm/gtx/string_cast.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace physics_test;
using engine::RigidBody;
using engine::SceneObject;

namespace {

constexpr float g = 9.81f;

// Catches: a gravity switch that is ignored, applied late, or that resets the
// velocity gained so far.
TEST(RigidBody, GravitySwitchesDuringARun)
{
    Scene scene;
    SceneObject& road = scene.object("Road", {0, 0, 0}); // part of a road section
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
    SceneObject& pizza = scene.object("Pizza");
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
                                           ForceCase{0.5f, {3, 0, 0}}, ForceCase{2, {-40, 10, 25}}));

// Catches: a teleport that zeroes the velocity, or a move that is taken as a
// velocity (the body would fly off).
TEST(RigidBody, TeleportKeepsVelocity)
{
    Scene scene;
    SceneObject& player = scene.object("Player");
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
        SceneObject& road = scene.object("Road", {0, -0.5f, 0});
        scene.box(road, {4, 1, 4});
        // Lands on the road's edge with most of its weight outside.
        SceneObject& box = scene.object("Box", {2.3f, 1, 0});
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
    SceneObject& table = scene.object("Table", {0, 0, 0});
    scene.box(table, {2, 1, 2});
    RigidBody& tableBody = scene.body(table, false);
    tableBody.setVelocity({0, 1, 0});
    SceneObject& crate = scene.object("Crate", {0, 2, 0});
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
    SceneObject& pizza = scene.object("Pizza");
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

namespace {

// A box resting on a road piece, left alone until it has fallen asleep.
struct RestingBox {
    Scene scene;
    SceneObject* road = nullptr;
    SceneObject* box = nullptr;
    RigidBody* body = nullptr;

    RestingBox()
    {
        road = &scene.object("Road", {0, -0.5f, 0});
        scene.box(*road, {4, 1, 4});
        box = &scene.object("Box", {0, 0.25f, 0});
        scene.box(*box, {0.5f, 0.5f, 0.5f});
        body = &scene.body(*box);
        scene.run(200);
    }
};

struct WakeCase {
    const char* name;
    std::function<void(RestingBox&)> cause;
    int steps;
    // True when the box moved as the cause asks.
    std::function<bool(const glm::vec3& position)> moved;

    friend void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }
};

class SleepingBody : public ::testing::TestWithParam<WakeCase> {};

// Catches: a sleeping body that ignores what should wake it (it hovers where
// it was teleported, keeps a force or speed for later, is passed through,
// floats over a removed road or stays inside a road moved up into it).
TEST_P(SleepingBody, WakesWhenSomethingActsOnIt)
{
    const WakeCase& c = GetParam();
    RestingBox rest;
    ASSERT_EQ(rest.scene.physics.stats().awakeBodies, 0u) << "settled and asleep";
    EXPECT_NEAR(rest.box->transform().position().y, 0.25f, 0.01f);
    c.cause(rest);
    rest.scene.run(c.steps);
    EXPECT_TRUE(c.moved(rest.box->transform().position())) << glm::to_string(rest.box->transform().position());
}

INSTANTIATE_TEST_SUITE_P(
    RigidBody, SleepingBody,
    ::testing::Values(WakeCase{"TeleportedFromCode",
                               [](RestingBox& r) {
                                   r.box->transform().setPosition({1, 1.25f, 0});
                               },
                               30, [](const glm::vec3& p) { return std::abs(p.x - 1.0f) < 0.01f && p.y < 0.3f; }},
                      WakeCase{"ParentMovedFromCode",
                               [](RestingBox& r) {
                                   SceneObject& holder = r.scene.object("Holder");
                                   r.box->setParent(&holder);
                                   r.scene.run(200); // asleep again, now under the holder
                                   holder.transform().setPosition({1, 1, 0});
                               },
                               30, [](const glm::vec3& p) { return std::abs(p.x - 1.0f) < 0.01f && p.y < 0.3f; }},
                      WakeCase{"ForceApplied",
                               [](RestingBox& r) {
                                   r.body->addForce({0, 500, 0});
                               },
                               1, [](const glm::vec3& p) { return p.y > 0.3f; }},
                      WakeCase{"VelocitySet",
                               [](RestingBox& r) {
                                   r.body->setVelocity({2, 0, 0});
                               },
                               5, [](const glm::vec3& p) { return p.x > 0.05f; }},
                      WakeCase{"GravitySwitchedOffAndPushedUp",
                               [](RestingBox& r) {
                                   r.body->setUseGravity(false);
                                   r.scene.run(5);
                                   r.body->addForce({0, 50, 0});
                               },
                               25, [](const glm::vec3& p) { return p.y > 0.4f; }},
                      WakeCase{"TouchedByAnotherBody",
                               [](RestingBox& r) {
                                   SceneObject& other = r.scene.object("Other", {-1.5f, 0.25f, 0});
                                   r.scene.box(other, {0.5f, 0.5f, 0.5f});
                                   r.scene.body(other, false).setVelocity({5, 0, 0});
                               },
                               40, [](const glm::vec3& p) { return p.x > 0.1f; }},
                      WakeCase{"RoadUnderItDestroyed", [](RestingBox& r) { r.scene.world().destroy(*r.road); }, 20,
                               [](const glm::vec3& p) { return p.y < 0.0f; }},
                      WakeCase{"RoadUnderItMovedUp",
                               [](RestingBox& r) {
                                   r.road->transform().setPosition({0, -0.2f, 0});
                               },
                               20, [](const glm::vec3& p) { return p.y > 0.5f; }}),
    [](const auto& param) { return std::string(param.param.name); });

// Catches a teleport of a sleeping body with no collider of its own or below
// it (no shape to be moved with) being missed: it then falls from where it
// slept, not from where code put it.
TEST(RigidBody, SleepingBodyWithoutCollidersIsTeleportedFromCode)
{
    Scene scene;
    SceneObject& object = scene.object("Bare", {0, 2, 0});
    RigidBody& body = scene.body(object, false);
    scene.run(200);
    ASSERT_EQ(scene.physics.stats().awakeBodies, 0u) << "settled and asleep";
    object.transform().setPosition({5, 2, 0});
    scene.run();
    body.setUseGravity(true);
    scene.run(10);
    EXPECT_NEAR(object.transform().position().x, 5.0f, 1e-4f);
    EXPECT_LT(object.transform().position().y, 2.0f);
}

// Catches: a jointed pair where moving one body from code leaves its sleeping
// partner behind, whichever end is moved. Equal masses: the pull moves both
// halfway.
TEST(RigidBody, SleepingJointPartnerFollowsWhenTheOtherIsMoved)
{
    for (bool moveConnected : {false, true}) {
        SCOPED_TRACE(moveConnected ? "connected body moved" : "jointed body moved");
        Scene scene;
        SceneObject& lower = scene.object("Lower", {0, 0, 0});
        scene.box(lower, {0.5f, 0.2f, 0.5f}, true);
        RigidBody& lowerBody = scene.body(lower, false);
        lowerBody.setFreezeRotation(true);
        SceneObject& upper = scene.object("Upper", {0, 0.4f, 0});
        scene.box(upper, {0.5f, 0.2f, 0.5f}, true);
        scene.body(upper, false).setFreezeRotation(true);
        upper.addComponent<engine::SwingJoint>()->setConnectedBody(&lowerBody);
        scene.run(200);
        ASSERT_EQ(scene.physics.stats().awakeBodies, 0u);
        SceneObject& moved = moveConnected ? lower : upper;
        SceneObject& partner = moveConnected ? upper : lower;
        moved.transform().setPosition(moved.transform().position() + glm::vec3(1, 0, 0));
        scene.run(30);
        EXPECT_GT(partner.transform().position().x, 0.3f);
        EXPECT_NEAR(upper.transform().position().x, lower.transform().position().x, 0.05f);
    }
}

} // namespace

// Catches a body switched off and on again (the component alone, its collider
// staying on) not coming back into the simulation: its collider stays static
// and it hangs where it was switched off.
TEST(RigidBody, SwitchedOffAndOnAgainFallsAgain)
{
    Scene scene;
    SceneObject& box = scene.object("Box", {0, 2, 0});
    scene.box(box, {0.5f, 0.5f, 0.5f});
    RigidBody& body = scene.body(box);
    scene.run(5);
    body.setEnabled(false);
    scene.run(5);
    const float held = box.transform().position().y;
    EXPECT_EQ(scene.physics.stats().bodies, 0u);
    body.setEnabled(true);
    scene.run(5);
    EXPECT_EQ(scene.physics.stats().bodies, 1u);
    EXPECT_LT(box.transform().position().y, held - 0.01f);
}
