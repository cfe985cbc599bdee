#include "PhysicsTestScene.h"

#include "platform/core/Time.h"
#include "platform/physics/PhysicsRecording.h"
#include "platform/physics/PhysicsTuning.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace physics_test;
using engine::BoxCollider;
using engine::Collider;
using engine::RigidBody;
using engine::SceneObject;

namespace {

// How the mover gets through the trigger in the enter/exit cases.
enum class Motion { TeleportBody, VelocityBody, MoveStaticTrigger };

struct CrossingCase {
    const char* name;
    bool moverTrigger;  // the mover's collider is the trigger
    bool targetTrigger; // the collider standing in the way is the trigger
    Motion motion;

    friend void PrintTo(const CrossingCase& c, std::ostream* os) { *os << c.name; }
};

class Crossing : public ::testing::TestWithParam<CrossingCase> {};

// Catches: enter or exit missing, repeated while the overlap lasts, reported
// to only one side, or reported for the wrong kind of pair.
TEST_P(Crossing, ReportsOneEnterAndOneExitToBothSides)
{
    const CrossingCase& c = GetParam();
    Scene scene;
    SceneObject& target = scene.object("Target", {0, 0, 0});
    scene.box(target, {1, 1, 1}, c.targetTrigger);
    scene.recorder(target);
    SceneObject& mover = scene.object("Mover", {-3, 0, 0});
    scene.box(mover, {0.5f, 0.5f, 0.5f}, c.moverTrigger);
    RigidBody& body = scene.body(mover, false);
    scene.recorder(mover);
    if (c.motion == Motion::VelocityBody)
        body.setVelocity({10, 0, 0});
    if (c.motion == Motion::MoveStaticTrigger)
        target.transform().setPosition({3, 0, 0});

    for (int i = 0; i < 30; ++i) {
        if (c.motion == Motion::TeleportBody)
            mover.transform().setPosition({-3.0f + 0.25f * static_cast<float>(i), 0, 0});
        if (c.motion == Motion::MoveStaticTrigger)
            target.transform().setPosition({3.0f - 0.25f * static_cast<float>(i), 0, 0});
        scene.run();
    }

    EXPECT_EQ(scene.log.count("enter Target Mover"), 1);
    EXPECT_EQ(scene.log.count("enter Mover Target"), 1);
    EXPECT_EQ(scene.log.count("exit Target Mover"), 1);
    EXPECT_EQ(scene.log.count("exit Mover Target"), 1);
    ASSERT_EQ(scene.log.lines.size(), 4u);
    EXPECT_EQ(scene.log.lines[0].rfind("enter", 0), 0u) << "enter comes before exit";
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsWorld, Crossing,
    ::testing::Values(CrossingCase{"BodyThroughStaticTrigger", false, true, Motion::TeleportBody},
                      CrossingCase{"BodyByVelocityThroughStaticTrigger", false, true, Motion::VelocityBody},
                      CrossingCase{"BodyTriggerThroughStaticSolid", true, false, Motion::TeleportBody},
                      CrossingCase{"TriggerAgainstTrigger", true, true, Motion::TeleportBody},
                      CrossingCase{"MovingPlatformTriggerOverBody", false, true, Motion::MoveStaticTrigger}),
    [](const auto& param) { return std::string(param.param.name); });

// Catches: trigger pairs reported although neither object has a rigid body,
// and trigger-versus-static pairs reaching the narrow phase.
TEST(PhysicsWorld, StaticPairsStayOutOfTheNarrowPhaseAndReportNothing)
{
    Scene scene;
    for (int i = 0; i < 50; ++i) {
        SceneObject& road = scene.object("Road", {static_cast<float>(i), 0, 0});
        scene.box(road, {1, 1, 1}, false);
        SceneObject& border = scene.object("Border", {static_cast<float>(i), 0.2f, 0});
        scene.box(border, {1, 1, 1}, true);
        scene.recorder(border);
    }
    scene.run(3);
    EXPECT_EQ(scene.physics.stats().colliders, 100u);
    EXPECT_EQ(scene.physics.stats().broadphasePairs, 0u);
    EXPECT_TRUE(scene.log.lines.empty());

    // The count does see pairs once a body is among them.
    SceneObject& pizza = scene.object("Pizza", {10, 0.2f, 0});
    scene.box(pizza, {0.5f, 0.5f, 0.5f}, true);
    scene.body(pizza, false);
    scene.run();
    EXPECT_GT(scene.physics.stats().broadphasePairs, 0u);
    EXPECT_EQ(scene.log.count("enter Border Pizza"), 1);
}

// Catches: a child collider reported as its body's collider (or as the body's
// object), and hooks sent to the body's object instead of the child's; for a
// solid child and for a trigger child.
TEST(PhysicsWorld, ChildColliderIsReportedAsItself)
{
    for (bool edgeIsTrigger : {false, true}) {
        SCOPED_TRACE(edgeIsTrigger ? "trigger child" : "solid child");
        Scene scene;
        SceneObject& player = scene.object("Player", {0, 0, 0});
        scene.body(player, false);
        scene.recorder(player);
        SceneObject& bodyPart = scene.object("BodyCollider", {0, 0.5f, 0}, &player);
        scene.box(bodyPart, {1, 1, 1});
        scene.recorder(bodyPart);
        SceneObject& edge = scene.object("EdgeCheck", {2, 0.5f, 0}, &player);
        scene.box(edge, {0.2f, 0.2f, 0.2f}, edgeIsTrigger);
        scene.recorder(edge);
        SceneObject& border = scene.object("Border", {2, 0.5f, 3});
        scene.box(border, {1, 1, 1}, true);
        scene.recorder(border);

        scene.run();
        EXPECT_TRUE(scene.log.lines.empty());
        player.transform().setPosition({0, 0, 3});
        scene.run();
        EXPECT_EQ(scene.log.lines, (std::vector<std::string>{"enter EdgeCheck Border", "enter Border EdgeCheck"}));
        player.transform().setPosition({2, 0, 3}); // now the body collider is inside
        scene.run();
        EXPECT_EQ(scene.log.count("exit Border EdgeCheck"), 1);
        EXPECT_EQ(scene.log.count("enter Border BodyCollider"), 1);
    }
}

enum class Leave { DisableCollider, DeactivateObject, DestroyObject, DestroyImmediateCollider, DestroyBodyObject };

struct LeaveCase {
    const char* name;
    Leave how;
    bool insideHook; // done by the enter hook itself
    bool onMover;    // done to the moving body's side, else to the trigger's

    friend void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }
};

class LeaveWhileOverlapping : public ::testing::TestWithParam<LeaveCase> {};

// Catches: an exit hook for a collider that left, a dangling pair (crash or
// exit later), and hooks for the pair after it left during dispatch.
TEST_P(LeaveWhileOverlapping, EndsThePairWithoutAHook)
{
    const LeaveCase& c = GetParam();
    Scene scene;
    SceneObject& trap = scene.object("Trap", {0, 0, 0});
    BoxCollider& trapBox = scene.box(trap, {1, 1, 1}, true);
    TriggerRecorder& trapRecorder = scene.recorder(trap);
    scene.recorder(trap); // a second receiver on the same object
    SceneObject& mover = scene.object("Mover", {0, 0, 0});
    BoxCollider& moverBox = scene.box(mover, {0.5f, 0.5f, 0.5f});
    scene.body(mover, false);
    scene.recorder(mover);

    SceneObject& side = c.onMover ? mover : trap;
    BoxCollider& sideBox = c.onMover ? moverBox : trapBox;
    auto leave = [&] {
        switch (c.how) {
        case Leave::DisableCollider: sideBox.setEnabled(false); break;
        case Leave::DeactivateObject: side.setActive(false); break;
        case Leave::DestroyObject: scene.world().destroy(side); break;
        case Leave::DestroyImmediateCollider: scene.world().destroyImmediate(sideBox); break;
        case Leave::DestroyBodyObject: scene.world().destroy(mover); break;
        }
    };
    if (c.insideHook) {
        trapRecorder.reaction = [&, done = false](bool enter, Collider&) mutable {
            if (enter && !done) {
                done = true;
                leave();
            }
        };
    }
    scene.run();
    if (c.insideHook) {
        // The hook ran first on the trap; the pair's later hooks are dropped.
        EXPECT_EQ(scene.log.lines, (std::vector<std::string>{"enter Trap Mover"}));
    } else {
        EXPECT_EQ(scene.log.lines.size(), 3u);
        leave();
    }
    scene.log.lines.clear();
    for (int i = 0; i < 5; ++i) {
        if (!c.onMover && c.how != Leave::DestroyBodyObject)
            mover.transform().setPosition({5.0f + static_cast<float>(i), 0, 0});
        scene.run();
    }
    EXPECT_TRUE(scene.log.lines.empty()) << scene.log.lines.front();
    EXPECT_EQ(scene.physics.stats().triggerOverlaps, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsWorld, LeaveWhileOverlapping,
    ::testing::Values(LeaveCase{"DisableMoverCollider", Leave::DisableCollider, false, true},
                      LeaveCase{"DisableTrapCollider", Leave::DisableCollider, false, false},
                      LeaveCase{"DeactivateMover", Leave::DeactivateObject, false, true},
                      LeaveCase{"DestroyTrapObject", Leave::DestroyObject, false, false},
                      LeaveCase{"DestroyImmediateMoverCollider", Leave::DestroyImmediateCollider, false, true},
                      LeaveCase{"DestroyBodyObject", Leave::DestroyBodyObject, false, true},
                      LeaveCase{"HookDisablesTrap", Leave::DisableCollider, true, false},
                      LeaveCase{"HookDeactivatesMover", Leave::DeactivateObject, true, true},
                      LeaveCase{"HookDestroysMover", Leave::DestroyObject, true, true},
                      LeaveCase{"HookDestroysTrapColliderNow", Leave::DestroyImmediateCollider, true, false}),
    [](const auto& param) { return std::string(param.param.name); });

// Catches: a collider enabled (or re-enabled) while already overlapping that
// never reports enter because the overlap began while it was off.
TEST(PhysicsWorld, ColliderEnabledWhileOverlappingReportsEnterNextStep)
{
    Scene scene;
    SceneObject& trap = scene.object("Trap", {0, 0, 0});
    BoxCollider& trapBox = scene.box(trap, {2, 1, 2}, true);
    trapBox.setEnabled(false);
    scene.recorder(trap);
    SceneObject& player = scene.object("Player", {0, 0, 0});
    scene.box(player, {0.5f, 0.5f, 0.5f});
    scene.body(player, false);

    scene.run(3);
    EXPECT_TRUE(scene.log.lines.empty());
    trapBox.setEnabled(true);
    scene.run();
    EXPECT_EQ(scene.log.lines, (std::vector<std::string>{"enter Trap Player"}));

    // Off and on again between two steps: a new overlap, a new enter.
    trapBox.setEnabled(false);
    trapBox.setEnabled(true);
    scene.run();
    EXPECT_EQ(scene.log.count("enter Trap Player"), 2);
    EXPECT_EQ(scene.log.count("exit Trap Player"), 0);
}

// Catches: dispatch order that depends on memory addresses or on the order
// Bullet keeps its pairs, and enters reported before the exits of one step.
TEST(PhysicsWorld, DispatchOrderFollowsIdsWithExitsFirst)
{
    Scene scene;
    std::vector<SceneObject*> triggers;
    for (const char* name : {"C", "A", "B"}) {
        SceneObject& t = scene.object(name, {10, 0, 0});
        scene.box(t, {1, 1, 1}, true);
        scene.recorder(t);
        triggers.push_back(&t);
    }
    SceneObject& old = scene.object("Old", {-10, 0, 0});
    scene.box(old, {1, 1, 1}, true);
    scene.recorder(old);
    SceneObject& mover = scene.object("M", {-10, 0, 0});
    scene.box(mover, {0.5f, 0.5f, 0.5f});
    scene.body(mover, false);
    scene.recorder(mover);
    scene.run();
    ASSERT_EQ(scene.log.lines, (std::vector<std::string>{"enter Old M", "enter M Old"}));
    scene.log.lines.clear();

    // Leave "Old" and enter the three others in one step. Ids follow creation
    // order: C, A, B, Old, M.
    mover.transform().setPosition({10, 0, 0});
    scene.run();
    EXPECT_EQ(scene.log.lines, (std::vector<std::string>{"exit Old M", "exit M Old", "enter C M", "enter M C",
                                                         "enter A M", "enter M A", "enter B M", "enter M B"}));
}

// Catches: structural changes made by hooks (trigger flag, new body, teleport,
// destruction) applied inside the step, lost, or crashing the step.
TEST(PhysicsWorld, HooksMayChangeTheSceneAndTheChangesApplyNextStep)
{
    Scene scene;
    SceneObject& road = scene.object("Road", {0, -1, 0});
    scene.box(road, {20, 1, 20});
    SceneObject& block = scene.object("Block", {0, 0.25f, 0});
    scene.box(block, {1, 0.5f, 1}, true);
    TriggerRecorder& blockRecorder = scene.recorder(block);
    SceneObject& pizza = scene.object("Pizza", {0, 0.25f, 0});
    BoxCollider& pizzaBox = scene.box(pizza, {0.5f, 0.2f, 0.5f}, true);
    RigidBody& pizzaBody = scene.body(pizza, false);
    scene.recorder(pizza);
    SceneObject& crate = scene.object("Crate", {5, 3, 0});
    scene.box(crate, {1, 1, 1});
    SceneObject& doomed = scene.object("Doomed", {0, 0, 8});

    blockRecorder.reaction = [&, done = false](bool enter, Collider& other) mutable {
        if (!enter || done)
            return;
        done = true;
        // Knock the pizza off: solid, gravity on, pushed up once.
        other.setTrigger(false);
        RigidBody* body = other.attachedRigidBody();
        ASSERT_NE(body, nullptr);
        body->setUseGravity(true);
        body->addForce({0, 500, 0});
        crate.addComponent<RigidBody>();
        scene.world().destroy(doomed);
        other.transform().setPosition({0, 1, 0});
    };
    scene.run();
    EXPECT_EQ(scene.log.lines, (std::vector<std::string>{"enter Block Pizza", "enter Pizza Block"}));
    EXPECT_EQ(pizza.transform().position(), glm::vec3(0, 1, 0)) << "the hook's teleport stands after the step";

    scene.run();
    EXPECT_FALSE(pizzaBox.isTrigger());
    EXPECT_NEAR(pizzaBody.velocity().y, 500.0f * step - 9.81f * step, 1e-3f);
    EXPECT_EQ(scene.log.count("exit Block Pizza"), 1) << "the pair stopped being a trigger pair";

    scene.run(200);
    EXPECT_LT(crate.transform().position().y, 3.0f) << "the body added by the hook falls";
    EXPECT_NEAR(crate.transform().position().y, -0.5f + 0.5f, 0.02f) << "and rests on the road";
    EXPECT_NEAR(pizza.transform().position().y, -0.5f + 0.1f, 0.02f) << "the knocked-off pizza lands on the road";
}

// Catches: a loop order where the simulation runs before the physics-step
// hooks (a teleport made there would be a step late) or trigger hooks run
// before the simulation.
TEST(PhysicsWorld, PhysicsStepHookMovesAreSeenByTheSameStep)
{
    struct Stepper final : engine::Component {
        TriggerLog* log = nullptr;
        glm::vec3 target{0.0f};
        void onPhysicsStep() override
        {
            log->lines.push_back("step");
            transform().setPosition(target);
        }
    };
    Scene scene;
    SceneObject& trap = scene.object("Trap", {4, 0, 0});
    scene.box(trap, {1, 1, 1}, true);
    scene.recorder(trap);
    SceneObject& player = scene.object("Player", {0, 0, 0});
    scene.box(player, {0.5f, 0.5f, 0.5f});
    scene.body(player, false);
    auto* stepper = player.addComponent<Stepper>();
    stepper->log = &scene.log;
    scene.run();
    stepper->target = {4, 0, 0};
    scene.run();
    EXPECT_EQ(scene.log.lines, (std::vector<std::string>{"step", "step", "enter Trap Player"}));
}

// Catches: static colliders looked at every step although nothing moved them
// (the cost grows with the track), or moves of a collider or of one of its
// ancestors that go unnoticed once the per-step look is gone.
TEST(PhysicsWorld, StaticCollidersThatStayPutAreNotLookedAt)
{
    Scene scene;
    SceneObject& level = scene.object("Level");
    std::vector<SceneObject*> pieces;
    for (int i = 0; i < 300; ++i) {
        SceneObject& piece = scene.object("Piece", {0, -0.5f, 2.0f * static_cast<float>(i)}, &level);
        scene.box(piece, {4, 1, 2}, i % 3 != 0);
        pieces.push_back(&piece);
    }
    SceneObject& player = scene.object("Player", {0, 0.5f, 0});
    scene.box(player, {1, 1, 1});
    scene.body(player, false);
    scene.run();
    EXPECT_EQ(scene.physics.stats().colliders, 301u);
    for (int s = 1; s <= 10; ++s) {
        player.transform().setPosition({0, 0.5f, 0.1f * static_cast<float>(s)});
        scene.run();
        EXPECT_LE(scene.physics.stats().collidersLookedAt, 1u) << "only the moving body's own collider";
    }

    // One piece moved: that one, and it really moved (a body dropped where it
    // was falls through, one dropped where it is now lands).
    pieces[6]->transform().setPosition({10, -0.5f, 0});
    scene.run();
    EXPECT_EQ(scene.physics.stats().collidersLookedAt, 1u);
    SceneObject& onOld = scene.object("OnOld", {0, 0.5f, 12});
    scene.box(onOld, {0.5f, 0.5f, 0.5f});
    scene.body(onOld);
    SceneObject& onNew = scene.object("OnNew", {10, 0.5f, 0});
    scene.box(onNew, {0.5f, 0.5f, 0.5f});
    scene.body(onNew);
    scene.run(50);
    EXPECT_LT(onOld.transform().position().y, -1.0f);
    EXPECT_NEAR(onNew.transform().position().y, 0.25f, 0.01f);

    // The level moved: every piece under it follows.
    level.transform().setPosition({0, -100, 0});
    scene.run();
    EXPECT_GE(scene.physics.stats().collidersLookedAt, 300u);
    scene.run(20);
    EXPECT_LT(onNew.transform().position().y, 0.0f) << "the piece it rested on went with the level";
}

// Catches: moves lost when two physics worlds are alive at once (one world's
// step must not swallow the other's moves), and a moved object destroyed
// before the step leaving a dangling entry behind.
TEST(PhysicsWorld, MovesReachTheirWorldWhicheverWorldStepsFirst)
{
    Scene first;
    SceneObject& road = first.object("Road", {0, -0.5f, 0});
    first.box(road, {4, 1, 4});
    SceneObject& box = first.object("Box", {0, 0.25f, 0});
    first.box(box, {0.5f, 0.5f, 0.5f});
    first.body(box);
    first.run(10);
    Scene second; // the newest world now
    SceneObject& other = second.object("Other");
    second.box(other, {1, 1, 1});
    SceneObject& doomed = second.object("Doomed", {0, 5, 0});
    second.box(doomed, {1, 1, 1});
    second.run();

    road.transform().setPosition({0, -10, 0});
    doomed.transform().setPosition({0, 6, 0});
    second.world().destroyImmediate(doomed);
    second.run();
    first.run(20);
    EXPECT_LT(box.transform().position().y, 0.0f) << "the first world saw its road go";
}

// Catches: a static collider destroyed (deferred) in a physics-step hook that
// still holds a body up in that same step, because nothing looks at static
// colliders any more; for a body awake and one asleep on it.
TEST(PhysicsWorld, RoadDestroyedInAPhysicsStepHookIsGoneForThatStep)
{
    struct Demolisher final : engine::Component {
        SceneObject* target = nullptr;
        void onPhysicsStep() override
        {
            if (target)
                world().destroy(*target);
            target = nullptr;
        }
    };
    for (bool asleep : {false, true}) {
        SCOPED_TRACE(asleep ? "asleep" : "awake");
        Scene scene;
        SceneObject& road = scene.object("Road", {0, -0.5f, 0});
        scene.box(road, {4, 1, 4});
        SceneObject& box = scene.object("Box", {0, 0.25f, 0});
        scene.box(box, {0.5f, 0.5f, 0.5f});
        RigidBody& body = scene.body(box);
        scene.run(asleep ? 200 : 20);
        ASSERT_EQ(scene.physics.stats().awakeBodies, asleep ? 0u : 1u);
        scene.object("Demolisher").addComponent<Demolisher>()->target = &road;
        scene.run();
        EXPECT_NEAR(body.velocity().y, -9.81f * step, 1e-3f) << "falls freely in the step of the destroy";
    }
}

// Catches a body or collider destroyed (deferred) while its body sleeps with
// nothing near but statics staying in the simulation for the rest of the
// frame, because the walks before a step pass over such bodies: the hook of
// the next step, in the same frame, must find it gone.
TEST(PhysicsWorld, DeferredDestroyOfASleepingBodyOrColliderTakesItOutBeforeTheNextStep)
{
    struct Target {
        SceneObject* box = nullptr;
        SceneObject* child = nullptr;
    };
    struct DestroyCase {
        const char* name;
        std::function<void(engine::World&, const Target&)> destroy;
        std::size_t bodies;
        std::size_t colliders; // the road's included
    };
    // Destroys in its first step, then notes the figures the next step sees.
    struct Probe final : engine::Component {
        std::function<void()> destroy;
        int steps = 0;
        int frames = 0;
        int frameOfDestroy = -1;
        int frameOfLook = -1;
        engine::PhysicsStats seen;
        engine::PhysicsWorld* physics = nullptr;
        void onFrame() override { ++frames; }
        void onPhysicsStep() override
        {
            if (steps == 0) {
                destroy();
                frameOfDestroy = frames;
            } else if (steps == 1) {
                seen = physics->stats();
                frameOfLook = frames;
            }
            ++steps;
        }
    };
    const DestroyCase cases[] = {
        {"object", [](engine::World& w, const Target& t) { w.destroy(*t.box); }, 0, 1},
        {"body", [](engine::World& w, const Target& t) { w.destroy(*t.box->getComponent<RigidBody>()); }, 0, 3},
        {"collider on the body's object",
         [](engine::World& w, const Target& t) { w.destroy(*t.box->getComponent<BoxCollider>()); }, 1, 2},
        {"collider on a child",
         [](engine::World& w, const Target& t) { w.destroy(*t.child->getComponent<BoxCollider>()); }, 1, 2},
        {"child object", [](engine::World& w, const Target& t) { w.destroy(*t.child); }, 1, 2},
    };
    for (const DestroyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        SceneObject& road = scene.object("Road", {0, -0.5f, 0});
        scene.box(road, {8, 1, 8});
        Target target;
        target.box = &scene.object("Box", {0, 0.25f, 0});
        scene.box(*target.box, {0.5f, 0.5f, 0.5f});
        target.child = &scene.object("Child", {1, 0.25f, 0}, target.box);
        scene.box(*target.child, {0.5f, 0.5f, 0.5f});
        scene.body(*target.box);
        scene.run(200);
        ASSERT_EQ(scene.physics.stats().awakeBodies, 0u) << "settled and asleep";
        ASSERT_EQ(scene.physics.stats().colliders, 3u);
        auto* probe = scene.object("Probe").addComponent<Probe>();
        probe->physics = &scene.physics;
        probe->destroy = [&] { c.destroy(scene.world(), target); };
        scene.engine.runFrame(2.5f * step);
        ASSERT_EQ(probe->frameOfLook, probe->frameOfDestroy) << "both steps in one frame";
        EXPECT_EQ(probe->seen.bodies, c.bodies);
        EXPECT_EQ(probe->seen.colliders, c.colliders);
    }
}

struct TunnelCase {
    const char* name;
    glm::vec3 size;
    float speed; // units per second towards the wall
    bool gravity;

    friend void PrintTo(const TunnelCase& c, std::ostream* os) { *os << c.name; }
};

class Tunnelling : public ::testing::TestWithParam<TunnelCase> {};

// Catches: bodies that move further in a step than their own thickness
// passing through a thin box, because continuous collision is off or only
// reaches some of them.
TEST_P(Tunnelling, FastBodyDoesNotPassThroughAThinBox)
{
    const TunnelCase& c = GetParam();
    Scene scene;
    // A wall 2 cm thick across the x axis at x = 3.
    SceneObject& wall = scene.object("Wall", {3, 0, 0});
    scene.box(wall, {0.02f, 4, 4});
    SceneObject& shot = scene.object("Shot", {0, 0, 0});
    scene.box(shot, c.size);
    RigidBody& body = scene.body(shot, c.gravity);
    body.setVelocity({c.speed, 0, 0});
    float furthest = 0;
    for (int s = 0; s < 20; ++s) {
        scene.run();
        furthest = std::max(furthest, shot.transform().position().x);
    }
    EXPECT_GT(furthest, 2.0f) << "it did reach the wall";
    EXPECT_LT(furthest, 3.0f - 0.01f) << "and stayed on its side";
}

INSTANTIATE_TEST_SUITE_P(PhysicsWorld, Tunnelling,
                         ::testing::Values(TunnelCase{"SmallCubeAt50PerSecond", {0.1f, 0.1f, 0.1f}, 50, false},
                                           TunnelCase{"SmallCubeAt300PerSecond", {0.1f, 0.1f, 0.1f}, 300, false},
                                           TunnelCase{"PizzaEdgeOnAt100PerSecond", {0.2f, 0.5f, 0.5f}, 100, true},
                                           TunnelCase{"LargeBoxAt40PerSecond", {1, 1, 1}, 40, false}),
                         [](const auto& param) { return std::string(param.param.name); });

struct SolidCase {
    const char* name;
    glm::vec3 start;
    float expectedY; // where the falling box's centre ends after 2 s
    float tolerance;

    friend void PrintTo(const SolidCase& c, std::ostream* os) { *os << c.name; }
};

class SolidContact : public ::testing::TestWithParam<SolidCase> {};

// Catches: bodies sinking into or hovering over the road (margins), falling
// through solid ground, or held up where there is no ground.
TEST_P(SolidContact, BoxFallsOntoTheRoadOrPastIt)
{
    const SolidCase& c = GetParam();
    Scene scene;
    // Two road pieces, top at y = 0, with a 2-unit gap between x = 4 and 6.
    SceneObject& road = scene.object("Road", {0, -0.5f, 0});
    scene.box(road, {8, 1, 4});
    SceneObject& road2 = scene.object("Road2", {10, -0.5f, 0});
    scene.box(road2, {8, 1, 4});
    SceneObject& box = scene.object("Box", c.start);
    scene.box(box, {0.5f, 0.5f, 0.5f});
    RigidBody& body = scene.body(box);
    scene.run(100);
    EXPECT_NEAR(box.transform().position().y, c.expectedY, c.tolerance);
    if (c.expectedY > 0) {
        EXPECT_LT(glm::length(body.velocity()), 0.05f) << "at rest";
    }
}

INSTANTIATE_TEST_SUITE_P(PhysicsWorld, SolidContact,
                         ::testing::Values(SolidCase{"RestsOnTheRoad", {0, 2, 0}, 0.25f, 0.01f},
                                           // Free fall for 2 s from y = 2: 2 - 0.5 * 9.81 * 4 = -17.6.
                                           SolidCase{"FallsPastTheEdge", {0, 2, 3}, -17.6f, 0.5f},
                                           SolidCase{"FallsThroughTheGap", {5, 2, 0}, -17.6f, 0.5f}),
                         [](const auto& param) { return std::string(param.param.name); });

// Catches: a teleported body with gravity off that gains speed from being
// pushed out of a static collider, and drifts away for good.
TEST(PhysicsWorld, TeleportedBodyOverlappingAStaticColliderIsPushedOutWithoutDrift)
{
    Scene scene;
    SceneObject& road = scene.object("Road", {0, -0.5f, 0});
    scene.box(road, {10, 1, 10});
    SceneObject& player = scene.object("Player", {0, 1, 0});
    scene.box(player, {1, 1, 1});
    RigidBody& body = scene.body(player, false);
    scene.run();
    player.transform().setPosition({0, 0.3f, 0}); // 0.2 into the road
    scene.run(50);
    const float y = player.transform().position().y;
    EXPECT_GT(y, 0.45f) << "pushed out of the road";
    EXPECT_LT(y, 0.55f) << "and not thrown off";
    EXPECT_LT(glm::length(body.velocity()), 0.5f);
}

struct Snapshot {
    std::vector<float> values;
};

Snapshot runBusyScene()
{
    Scene scene;
    SceneObject& road = scene.object("Road", {0, -0.5f, 0});
    scene.box(road, {30, 1, 30});
    for (int i = 0; i < 6; ++i) {
        SceneObject& t = scene.object("Trigger", {static_cast<float>(i) - 3, 0.5f, 2});
        scene.box(t, {0.8f, 1, 0.8f}, true);
    }
    std::vector<SceneObject*> moving;
    for (int i = 0; i < 12; ++i) {
        const float f = static_cast<float>(i);
        SceneObject& b = scene.object(
            "Box", {0.3f * static_cast<float>(i % 4) - 0.5f, 1.0f + 0.7f * f, 0.1f * static_cast<float>(i % 3)});
        b.transform().setEulerAngles({10.0f * static_cast<float>(i), 5, 0});
        scene.box(b, {0.6f, 0.4f, 0.6f}, i % 5 == 0);
        scene.body(b, true, 1.0f + static_cast<float>(i % 3));
        moving.push_back(&b);
    }
    // A short hanging chain on a teleported anchor.
    SceneObject& anchor = scene.object("Anchor", {0, 3, -3});
    scene.box(anchor, {0.4f, 0.4f, 0.4f}, true);
    RigidBody* below = &scene.body(anchor, false, 10);
    below->setFreezeRotation(true);
    for (int i = 1; i < 5; ++i) {
        SceneObject& p = scene.object("Link", {0, 3 + 0.4f * static_cast<float>(i), -3});
        scene.box(p, {0.4f, 0.4f, 0.4f}, true);
        RigidBody& rb = scene.body(p, false);
        rb.setFreezeRotation(true);
        p.addComponent<engine::SwingJoint>()->setConnectedBody(below);
        below = &rb;
        moving.push_back(&p);
    }
    int triggerHooks = 0;
    for (SceneObject* m : moving) {
        scene.recorder(*m).reaction = [&](bool, Collider&) { ++triggerHooks; };
        m->getComponent<TriggerRecorder>()->log = nullptr;
    }
    Snapshot snapshot;
    for (int i = 0; i < 1000; ++i) {
        anchor.transform().setPosition({std::sin(static_cast<float>(i) * 0.05f), 3, -3});
        scene.run();
    }
    for (SceneObject* m : moving) {
        const glm::vec3 p = m->transform().position();
        const glm::quat q = m->transform().rotation();
        snapshot.values.insert(snapshot.values.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    snapshot.values.push_back(static_cast<float>(triggerHooks));
    return snapshot;
}

// Catches: results that depend on memory addresses, hash order or solver
// state carried over from an earlier world.
TEST(PhysicsWorld, SameInputsGiveBitIdenticalPosesOver1000Steps)
{
    const Snapshot first = runBusyScene();
    // Shift later allocations so that addresses differ between the runs.
    std::vector<std::unique_ptr<char[]>> ballast;
    for (int i = 0; i < 64; ++i)
        ballast.push_back(std::make_unique<char[]>(static_cast<std::size_t>(97 * (i + 1))));
    const Snapshot second = runBusyScene();
    ASSERT_EQ(first.values.size(), second.values.size());
    EXPECT_EQ(std::memcmp(first.values.data(), second.values.data(), first.values.size() * sizeof(float)), 0);
    EXPECT_GT(first.values.back(), 0.0f) << "the scene did produce trigger hooks";
}

// Catches: a physics world that outlives its registrations badly, or
// components that keep using a destroyed physics world.
TEST(PhysicsWorld, ComponentsOutliveThePhysicsWorldSafely)
{
    engine::Engine engine;
    auto physics = std::make_unique<engine::PhysicsWorld>();
    engine.addSystem(*physics);
    SceneObject& o = engine.world().createObject("Box");
    o.addComponent<BoxCollider>();
    RigidBody* body = o.addComponent<RigidBody>();
    engine.runFrame(step);
    EXPECT_EQ(engine::PhysicsWorld::current(), physics.get());
    engine.removeSystem(*physics);
    physics.reset();
    EXPECT_EQ(engine::PhysicsWorld::current(), nullptr);
    body->setMass(3);
    body->addForce({1, 0, 0});
    EXPECT_NE(body->velocity().y, 0.0f) << "keeps the last velocity";
    engine.world().destroy(o);
    engine.runFrame(step);
}

// Catches a trigger hook's exception escaping the step, or keeping the
// contact from the object's other components and from the other side.
TEST(PhysicsWorld, AThrowingTriggerHookIsLoggedAndTheOthersStillHearTheContact)
{
    LogCapture log;
    Scene scene;
    SceneObject& gate = scene.object("Gate", {0, 0, 0});
    scene.box(gate, {1, 1, 1}, true);
    scene.recorder(gate).reaction = [](bool, Collider&) { throw std::runtime_error("jammed"); };
    scene.recorder(gate);
    SceneObject& rider = scene.object("Rider", {0, 0, 0});
    scene.box(rider, {0.5f, 0.5f, 0.5f});
    scene.body(rider, false);
    scene.recorder(rider);

    EXPECT_NO_THROW(scene.run());

    EXPECT_EQ(scene.log.lines, (std::vector<std::string>{"enter Gate Rider", "enter Gate Rider", "enter Rider Gate"}));
    const auto exceptions = log.of(engine::LogLevel::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find("trigger-enter hook of physics_test::TriggerRecorder on 'Gate' threw "
                                 "std::runtime_error: jammed"),
              std::string::npos)
        << exceptions[0];
}

} // namespace

// Catches a recording that misses what the replay needs: objects put in (a
// static box, a body's compound of a solid and a trigger), a teleport, a
// one-step force, a joint put in and taken out, an object taken out; or one
// that reports changes nobody made (a resting scene records none), or a
// recorder that changes the simulation.
TEST(PhysicsWorld, RecordingHoldsWhatEachStepAskedOfTheSimulation)
{
    using Recording = engine::PhysicsRecording;
    const auto countChanges = [](const Recording::Step& recorded, std::uint32_t what) {
        return std::count_if(recorded.changes.begin(), recorded.changes.end(),
                             [what](const Recording::Change& c) { return (c.what & what) != 0; });
    };
    glm::vec3 unrecorded(0.0f);
    Recording recording;
    for (const bool record : {false, true}) {
        SCOPED_TRACE(record ? "recorded" : "not recorded");
        Scene scene;
        if (record)
            scene.physics.record(&recording);
        SceneObject& ground = scene.object("Ground", {0, -0.5f, 0});
        scene.box(ground, {20, 1, 20});
        SceneObject& rider = scene.object("Rider", {0, 2, 0});
        scene.box(rider, {1, 1, 1});
        scene.box(rider, {0.5f, 0.5f, 0.5f}, true, {0, 1, 0});
        RigidBody& riderBody = scene.body(rider, false);
        riderBody.setFreezeRotation(true);
        SceneObject& hanging = scene.object("Hanging", {0, 3.5f, 0});
        scene.box(hanging, {0.5f, 0.2f, 0.5f});
        scene.body(hanging, false);
        auto* joint = hanging.addComponent<engine::SwingJoint>();
        joint->setConnectedBody(&riderBody);
        scene.run();

        rider.transform().setPosition({1, 2, 0}); // a teleport
        riderBody.addForce({0, 0, 50});
        scene.run();
        scene.world().destroyImmediate(*joint);
        scene.world().destroyImmediate(ground);
        scene.run(3);
        if (!record) {
            unrecorded = rider.transform().position();
            continue;
        }
        EXPECT_EQ(rider.transform().position(), unrecorded) << "recording changed the simulation";
    }

    ASSERT_EQ(recording.steps.size(), 5u);
    EXPECT_EQ(recording.solverIterations, engine::physics_tuning::solverIterations);
    const Recording::Step& first = recording.steps[0];
    // The ground, the rider's body (a compound with its solid box), the
    // rider's trigger following it, the hanging body.
    ASSERT_EQ(first.added.size(), 4u);
    const auto compound = std::find_if(first.added.begin(), first.added.end(),
                                       [](const Recording::Object& o) { return o.rigidBody && o.compound; });
    ASSERT_NE(compound, first.added.end());
    EXPECT_EQ(compound->boxes.size(), 1u);
    EXPECT_EQ(std::count_if(first.added.begin(), first.added.end(),
                            [&](const Recording::Object& o) { return o.owner != 0 && o.owner == compound->owner; }),
              2)
        << "the rider's trigger shares its owner";
    EXPECT_EQ(first.addedJoints.size(), 1u);
    EXPECT_TRUE(first.removed.empty());

    const Recording::Step& second = recording.steps[1];
    EXPECT_TRUE(second.added.empty());
    EXPECT_GE(countChanges(second, Recording::Change::Pose), 1);
    EXPECT_EQ(countChanges(second, Recording::Change::Force), 1);

    const Recording::Step& third = recording.steps[2];
    EXPECT_EQ(third.removedJoints.size(), 1u);
    EXPECT_EQ(third.removed.size(), 1u);
    EXPECT_EQ(third.removed.front(), first.added.front().id) << "the ground went";

    // Nothing moved by code any more: only the trigger that follows the
    // body is placed again, as a plain program on Bullet would place it.
    EXPECT_EQ(countChanges(recording.steps[4], Recording::Change::Force | Recording::Change::Settings), 0);
}

// Catches a moved object whose colliders below are passed over as if it had
// none (the physics layer counts the colliders in each subtree): a trigger
// deep under a moved object, one reparented under the object that then
// moves, and one added after the object was made must all follow it onto a
// body waiting there.
TEST(PhysicsWorld, CollidersFollowAMovedAncestorAfterReparentingAndLateAdding)
{
    enum class How { Deep, Reparented, AddedLate };
    for (const How how : {How::Deep, How::Reparented, How::AddedLate}) {
        SCOPED_TRACE(static_cast<int>(how));
        Scene scene;
        SceneObject& waiting = scene.object("Waiting", {10, 0, 0});
        scene.box(waiting, {1, 1, 1});
        scene.body(waiting, false);
        scene.recorder(waiting);
        SceneObject& mover = scene.object("Mover", {0, 0, 0});
        SceneObject& middle = scene.object("Middle", {0, 0, 0}, &mover);
        SceneObject& elsewhere = scene.object("Elsewhere", {0, 0, 20});
        SceneObject& holder = scene.object("Holder", {0, 0, 0}, how == How::Reparented ? &elsewhere : &middle);
        if (how != How::AddedLate)
            scene.box(holder, {1, 1, 1}, true);
        scene.run(3);
        if (how == How::Reparented)
            holder.setParent(&middle); // where it stands in the world stays
        if (how == How::AddedLate)
            scene.box(holder, {1, 1, 1}, true);
        scene.run(2);
        ASSERT_EQ(scene.log.count("enter Waiting Holder"), 0);
        mover.transform().setPosition({10, 0, 0});
        scene.run(2);
        EXPECT_EQ(scene.log.count("enter Waiting Holder"), 1);
        elsewhere.transform().setPosition({30, 0, 0});
        scene.run(2);
        EXPECT_EQ(scene.log.count("exit Waiting Holder"), 0) << "the old parent moves nothing";
    }
}
