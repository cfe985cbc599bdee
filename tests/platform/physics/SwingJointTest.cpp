#include "PhysicsTestScene.h"

#include "platform/core/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace physics_test;
using engine::RigidBody;
using engine::SceneObject;
using engine::SwingJoint;

namespace {

constexpr float spacing = 0.4f;

float horizontalDistance(const glm::vec3& a, const glm::vec3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

struct Tower {
    std::vector<SceneObject*> pizzas;
    std::vector<RigidBody*> bodies;
    std::vector<SwingJoint*> joints;
};

// Pizzas as the stack makes them: gravity off, rotation frozen, trigger
// boxes, each jointed to the one below; the bottom one is heavier.
Tower buildTower(Scene& scene, int count, glm::vec3 base = glm::vec3(0.0f))
{
    Tower tower;
    for (int i = 0; i < count; ++i) {
        const glm::vec3 position = base + glm::vec3(0, spacing * static_cast<float>(i), 0);
        SceneObject& pizza = scene.object("Pizza" + std::to_string(i), position);
        scene.box(pizza, {0.5f, 0.2f, 0.5f}, true);
        RigidBody& body = scene.body(pizza, false, i == 0 ? 10.0f : 1.0f);
        body.setFreezeRotation(true);
        if (i > 0) {
            auto* joint = pizza.addComponent<SwingJoint>();
            joint->setConnectedBody(tower.bodies.back());
            tower.joints.push_back(joint);
        }
        tower.pizzas.push_back(&pizza);
        tower.bodies.push_back(&body);
    }
    return tower;
}

// Catches: a chain that comes apart, stretches, lags without bound or never
// straightens when its bottom is teleported every step along a winding path.
// Tolerances: spacing within 0.02 of 0.4 at every step; the top at most 0.75
// from above the bottom at any time (the start from rest to 8 units/s), at
// most 0.1 once the motion is steady, and within 0.02 three seconds after the
// bottom stopped.
TEST(SwingJoint, TeleportedTowerFollowsWithBoundedLagAndKeepsItsSpacing)
{
    Scene scene;
    Tower tower = buildTower(scene, 10);
    float worstSpacing = 0;
    float worstLag = 0;
    float worstSteadyLag = 0;
    const int moving = 250;
    for (int s = 0; s < moving + 150; ++s) {
        const float t = static_cast<float>(std::min(s, moving)) * step;
        tower.pizzas[0]->transform().setPosition({2 * std::sin(t * 1.5f), 0, 8 * t});
        const glm::quat heading = engine::Transform::quatFromEuler({0, 30 * std::sin(t), 0});
        for (SceneObject* pizza : tower.pizzas)
            pizza->transform().setRotation(heading);
        scene.run();

        for (std::size_t i = 1; i < tower.pizzas.size(); ++i) {
            const float d =
                glm::distance(tower.pizzas[i]->transform().position(), tower.pizzas[i - 1]->transform().position());
            worstSpacing = std::max(worstSpacing, std::abs(d - spacing));
        }
        const float lag =
            horizontalDistance(tower.pizzas.back()->transform().position(), tower.pizzas[0]->transform().position());
        worstLag = std::max(worstLag, lag);
        if (s >= 50 && s < moving)
            worstSteadyLag = std::max(worstSteadyLag, lag);
    }
    EXPECT_LT(worstSpacing, 0.02f);
    EXPECT_LT(worstLag, 0.75f);
    EXPECT_LT(worstSteadyLag, 0.1f);
    const glm::vec3 top = tower.pizzas.back()->transform().position();
    const glm::vec3 bottom = tower.pizzas[0]->transform().position();
    EXPECT_LT(horizontalDistance(top, bottom), 0.02f);
    EXPECT_NEAR(top.y - bottom.y, 9 * spacing, 0.02f);
}

// Catches: a joint that keeps holding after its connected body was cleared,
// or after the joint was destroyed.
TEST(SwingJoint, ClearedOrDestroyedJointReleasesTheBodies)
{
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "cleared");
        Scene scene;
        Tower tower = buildTower(scene, 3);
        scene.run();
        if (destroy)
            scene.world().destroy(*tower.joints[1]); // the top one
        else
            tower.joints[1]->setConnectedBody(nullptr);
        if (!destroy) {
            EXPECT_EQ(tower.joints[1]->connectedBody(), nullptr);
        }
        for (int s = 0; s < 50; ++s) {
            tower.pizzas[0]->transform().setPosition({0.1f * static_cast<float>(s), 0, 0});
            scene.run();
        }
        EXPECT_NEAR(tower.pizzas[1]->transform().position().x, tower.pizzas[0]->transform().position().x, 0.05f)
            << "the middle pizza still follows";
        EXPECT_NEAR(tower.pizzas[2]->transform().position().x, 0.0f, 0.05f) << "the top pizza stays behind";
    }
}

// Catches: a connected body destroyed under a live joint leaving a dangling
// constraint (crash), or the survivors stopping their simulation.
TEST(SwingJoint, ConnectedBodyDestroyedAtRunTime)
{
    Scene scene;
    Tower tower = buildTower(scene, 3);
    scene.run();
    // As the delivery does: the middle pizza loses its body and collider.
    scene.world().destroy(*tower.bodies[1]);
    scene.world().destroy(*tower.pizzas[1]->getComponent<engine::BoxCollider>());
    tower.bodies[2]->setUseGravity(true);
    scene.run(25);
    EXPECT_EQ(tower.joints[1]->connectedBody(), nullptr) << "the reference reads as absent";
    EXPECT_LT(tower.pizzas[2]->transform().position().y, 2 * spacing - 0.5f) << "the top pizza falls freely";
    EXPECT_NEAR(tower.pizzas[1]->transform().position().y, spacing, 1e-6f) << "no body, no motion";
}

// Catches: setting the same connected body again re-anchoring the joint at
// the present offset, so that a lagging tower keeps its lean for good.
TEST(SwingJoint, SettingTheSameConnectedBodyKeepsTheAnchor)
{
    Scene scene;
    Tower tower = buildTower(scene, 2);
    scene.run();
    // Relinked right after the bottom moved, as the stack does on a pickup:
    // anchoring again now would freeze the top 0.3 behind.
    tower.pizzas[0]->transform().setPosition({0.3f, 0, 0});
    tower.joints[0]->setConnectedBody(tower.bodies[0]);
    scene.run(50);
    // The pull moves the bottom back a little (momentum is shared), but the
    // top ends straight above it.
    const glm::vec3 bottom = tower.pizzas[0]->transform().position();
    const glm::vec3 top = tower.pizzas[1]->transform().position();
    EXPECT_GT(bottom.x, 0.2f);
    EXPECT_NEAR(top.x, bottom.x, 0.01f);
    EXPECT_NEAR(top.y - bottom.y, spacing, 0.01f);
}

// Catches: a joint that re-anchors at the present offset whenever one of its
// bodies is rebuilt (a resized or re-flagged collider), so that a lagging
// tower keeps its lean for good.
TEST(SwingJoint, AnchorSurvivesABodyRebuild)
{
    Scene scene;
    Tower tower = buildTower(scene, 2);
    scene.run();
    tower.pizzas[0]->transform().setPosition({0.3f, 0, 0});
    tower.pizzas[1]->getComponent<engine::BoxCollider>()->setSize({0.6f, 0.2f, 0.6f});
    scene.run(50);
    const glm::vec3 bottom = tower.pizzas[0]->transform().position();
    const glm::vec3 top = tower.pizzas[1]->transform().position();
    EXPECT_GT(bottom.x, 0.2f);
    EXPECT_NEAR(top.x, bottom.x, 0.01f);
    EXPECT_NEAR(top.y - bottom.y, spacing, 0.01f);
}

// Catches: swing limits missing (the hanging body swings past them) or too
// tight to move at all.
TEST(SwingJoint, DefaultLimitsStopTheSwing)
{
    Scene scene;
    SceneObject& anchor = scene.object("Anchor", {0, 5, 0});
    scene.box(anchor, {0.2f, 0.2f, 0.2f});
    RigidBody& anchorBody = scene.body(anchor, false, 1000);
    anchorBody.setFreezeRotation(true);
    // Hangs below the anchor, socket on its own top: pushed sideways it swings
    // about the socket until the limit holds it.
    SceneObject& bob = scene.object("Bob", {0, 4, 0});
    scene.box(bob, {0.2f, 2.0f, 0.2f}, false, {0, -1, 0});
    scene.body(bob, true, 1);
    bob.transform().setPosition({0, 4.9f, 0});
    auto* joint = bob.addComponent<SwingJoint>();
    joint->setConnectedBody(&anchorBody);
    EXPECT_EQ(joint->swingLimit(), SwingJoint::defaultSwingLimit);
    bob.getComponent<RigidBody>()->setVelocity({20, 0, 0});
    float widest = 0;
    for (int s = 0; s < 100; ++s) {
        scene.run();
        anchor.transform().setPosition({0, 5, 0});
        const glm::vec3 down = bob.transform().rotation() * glm::vec3(0, -1, 0);
        widest = std::max(widest, glm::degrees(std::acos(glm::clamp(-down.y, -1.0f, 1.0f))));
    }
    EXPECT_GT(widest, 20.0f);
    EXPECT_LT(widest, SwingJoint::defaultSwingLimit + 10.0f);
}

} // namespace

namespace {

// Catches: a solver too weak for the tallest tower the game builds: 30
// pizzas hung on a rider that sets off at 8 units per second and weaves,
// held the way the stack holds them (the bottom one set onto the rider's fix
// point and every pizza turned to the rider's heading each step). The tower
// must keep its spacing within 0.02, lean less than 12 degrees and stand
// straight (within half a degree) 5 s after the rider stopped. The solver's
// iterations are the fewest that pass: with 19 it is still 0.54 degrees off
// after 5 s; with 15 the spacing reaches 0.0201 and the lean 12.6 degrees.
TEST(SwingJoint, ThirtyPizzaTowerOnAMovingRiderStaysStanding)
{
    Scene scene;
    SceneObject& rider = scene.object("Rider");
    scene.box(rider, {1, 1, 1}, false, {0, 0.5f, 0});
    scene.body(rider, false);
    SceneObject& fixPoint = scene.object("FixPoint", {0, 1.2f, 0}, &rider);
    Tower tower = buildTower(scene, 30, fixPoint.transform().position());
    const float height = 29 * spacing;
    float worstSpacing = 0;
    float worstLean = 0;
    float worstLeanAtRest = 0;
    const int moving = 300;
    const int stopped = 300;
    for (int s = 0; s < moving + stopped; ++s) {
        const float t = static_cast<float>(std::min(s, moving)) * step;
        const float z = 8 * t;
        const float x = 1.9f * std::sin(z * 0.15f);
        const float slope = 1.9f * 0.15f * std::cos(z * 0.15f);
        rider.transform().setPositionAndRotation(
            {x, 0, z}, engine::Transform::quatFromEuler({0, glm::degrees(std::atan(slope)), 0}));
        tower.pizzas[0]->transform().setPosition(fixPoint.transform().position());
        for (SceneObject* pizza : tower.pizzas)
            pizza->transform().setRotation(rider.transform().rotation());
        scene.run();

        for (std::size_t i = 1; i < tower.pizzas.size(); ++i) {
            const float d =
                glm::distance(tower.pizzas[i]->transform().position(), tower.pizzas[i - 1]->transform().position());
            worstSpacing = std::max(worstSpacing, std::abs(d - spacing));
        }
        const glm::vec3 top = tower.pizzas.back()->transform().position();
        const glm::vec3 bottom = tower.pizzas[0]->transform().position();
        const float lean = glm::degrees(std::atan2(horizontalDistance(top, bottom), top.y - bottom.y));
        worstLean = std::max(worstLean, lean);
        if (s >= moving + stopped - 50)
            worstLeanAtRest = std::max(worstLeanAtRest, lean);
    }
    EXPECT_LT(worstSpacing, 0.02f) << "no pizza comes loose";
    EXPECT_LT(worstLean, 12.0f) << "the tower leans but stands, also when the rider sets off";
    EXPECT_LT(worstLeanAtRest, 0.5f) << "and is straight again within 5 s of the stop";
    const glm::vec3 top = tower.pizzas.back()->transform().position();
    const glm::vec3 bottom = tower.pizzas[0]->transform().position();
    EXPECT_NEAR(top.y - bottom.y, height, 0.05f);
}

} // namespace

namespace {

// Catches: a spring that is rigid, far softer or stiffer than asked (the
// stiffness not taken as force per unit of offset, or the mass ignored), one
// that swings wildly on the way (no damping), and one too soft for the step
// that blows up instead of being held at the softest stable spring. A body
// hanging under gravity on a sprung socket below a fixed anchor comes to
// rest m g / k below it; 0 stiffness holds it rigidly.
TEST(SwingJoint, ASprungSocketSagsByWeightOverStiffnessAndSettles)
{
    struct Case {
        float stiffness;
        float damping;
        float mass;
    };
    const Case cases[] = {{0, 0, 1}, {200, 60, 1}, {1000, 100, 2}, {2000, 40, 1}, {1e6f, 100, 1}, {5, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("stiffness " + std::to_string(c.stiffness) + " mass " + std::to_string(c.mass));
        Scene scene;
        SceneObject& anchor = scene.object("Anchor", {0, 5, 0});
        scene.box(anchor, {0.5f, 0.2f, 0.5f}, true);
        RigidBody& anchorBody = scene.body(anchor, false, 1e5f);
        anchorBody.setFreezeRotation(true);
        SceneObject& bob = scene.object("Bob", {0, 4.6f, 0});
        scene.box(bob, {0.5f, 0.2f, 0.5f}, true);
        RigidBody& bobBody = scene.body(bob, true, c.mass);
        bobBody.setFreezeRotation(true);
        auto* joint = bob.addComponent<SwingJoint>();
        joint->setSpringStiffness(c.stiffness);
        joint->setSpringDamping(c.damping);
        joint->setConnectedBody(&anchorBody);
        float lowest = 10;
        for (int s = 0; s < 250; ++s) {
            anchor.transform().setPosition({0, 5, 0});
            scene.run();
            lowest = std::min(lowest, bob.transform().position().y);
        }
        const float sag = 4.6f - bob.transform().position().y;
        if (c.stiffness < 10) {
            // Too soft for a 1 kg body at 0.02 s: held, stiffer than asked.
            EXPECT_GT(sag, 0.0f);
            EXPECT_LT(sag, c.mass * 9.81f / c.stiffness);
            continue;
        }
        const float expected = c.stiffness > 0 ? c.mass * 9.81f / c.stiffness : 0.0f;
        EXPECT_NEAR(sag, expected, 0.1f * expected + 0.005f);
        EXPECT_LT(4.6f - lowest, 2.5f * expected + 0.01f) << "no wild swing on the way";
    }
}

} // namespace
