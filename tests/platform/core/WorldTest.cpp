#include "support/EngineFixture.h"
#include "support/HookRecorder.h"
#include "support/LogCapture.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Ref;
using engine::SceneObject;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using WorldTest = EngineFixture;

// One physics step per frame, so every hook kind runs once a frame.
constexpr float oneStep = 0.02f;

// Catches hooks run in the wrong order, or start not running before the first
// physics-step and frame hooks of a component.
TEST_F(WorldTest, HooksOfALifetimeRunInContractOrder)
{
    HookRecorder& a = recorded("a");
    EXPECT_THAT(HookRecorder::log(), ElementsAre("a:create", "a:enable"));

    runFrames(1, oneStep);
    world().destroy(a.sceneObject());
    runFrames(1, oneStep);

    EXPECT_THAT(HookRecorder::log(), ElementsAre("a:create", "a:enable", "a:start", "a:physicsStep", "a:frame",
                                                 "a:afterFrame", "a:disable", "a:destroy"));
}

// A recorder whose physics-step hook asks for a place in the step.
template <int Order>
class OrderedRecorder : public HookRecorder {
public:
    int physicsStepOrder() const override { return Order; }
};

// Catches physics-step hooks run in creation order when their types ask for
// another, hooks of equal order not kept in creation order, a component made
// during the step walked in that same step, and a frame walk that follows
// the step order (only the physics step has one; the component made in the
// step starts before the frame hooks, as any made before them).
TEST_F(WorldTest, PhysicsStepHooksRunByTheirOrderThenByCreation)
{
    world().createObject("camera").addComponent<OrderedRecorder<4>>();
    world().createObject("level").addComponent<OrderedRecorder<2>>();
    world().createObject("plain").addComponent<HookRecorder>();
    auto* player = world().createObject("player").addComponent<OrderedRecorder<1>>();
    world().createObject("table").addComponent<OrderedRecorder<3>>();
    world().createObject("plain2").addComponent<HookRecorder>();
    player->on("physicsStep", [this](HookRecorder& self) {
        self.on("physicsStep", nullptr);
        world().createObject("late").addComponent<OrderedRecorder<0>>();
    });

    runFrames(1, oneStep);
    EXPECT_THAT(HookRecorder::logOf({"physicsStep"}),
                ElementsAre("plain:physicsStep", "plain2:physicsStep", "player:physicsStep", "level:physicsStep",
                            "table:physicsStep", "camera:physicsStep"));
    EXPECT_THAT(HookRecorder::logOf({"frame"}),
                ElementsAre("camera:frame", "level:frame", "plain:frame", "player:frame", "table:frame", "plain2:frame",
                            "late:frame"));

    HookRecorder::log().clear();
    runFrames(1, oneStep);
    EXPECT_THAT(HookRecorder::logOf({"physicsStep"}),
                ElementsAre("plain:physicsStep", "plain2:physicsStep", "late:physicsStep", "player:physicsStep",
                            "level:physicsStep", "table:physicsStep", "camera:physicsStep"));
}

// Catches a component made during a step and destroyed before the walk is
// over that is walked later anyway, and step places lost when a destroyed
// component's empty slot and a component joining after the walk meet.
TEST_F(WorldTest, ComponentsMadeDuringTheStepWalkJoinAtTheirPlace)
{
    auto* first = world().createObject("first").addComponent<OrderedRecorder<1>>();
    auto* doomed = world().createObject("doomed").addComponent<OrderedRecorder<2>>();
    world().createObject("last").addComponent<OrderedRecorder<3>>();
    runFrames(1, oneStep);
    first->on("physicsStep", [this, doomed](HookRecorder& self) {
        self.on("physicsStep", nullptr);
        world().destroyImmediate(doomed->sceneObject()); // an empty slot before the walk is over
        world().createObject("joiner").addComponent<OrderedRecorder<2>>();
        auto* gone = world().createObject("gone").addComponent<OrderedRecorder<0>>();
        world().destroyImmediate(gone->sceneObject());
    });
    HookRecorder::log().clear();
    runFrames(1, oneStep);
    EXPECT_THAT(HookRecorder::logOf({"physicsStep"}), ElementsAre("first:physicsStep", "last:physicsStep"));

    HookRecorder::log().clear();
    runFrames(1, oneStep);
    EXPECT_THAT(HookRecorder::logOf({"physicsStep"}),
                ElementsAre("first:physicsStep", "joiner:physicsStep", "last:physicsStep"));
}

// Catches a second start, or a frame or physics-step hook that runs before
// start, whether the first frame has a physics step or not.
TEST_F(WorldTest, StartRunsOnceBeforeTheFirstFrameOrPhysicsStepHook)
{
    for (const float frame : {0.01f, oneStep, 0.05f}) {
        SCOPED_TRACE(frame);
        HookRecorder::log().clear();
        HookRecorder& a = recorded("a");
        runFrames(5, frame);
        const auto& log = HookRecorder::log();
        ASSERT_GE(log.size(), 4u);
        EXPECT_EQ(log[2], "a:start");
        EXPECT_EQ(HookRecorder::count("a:start"), 1);
        world().destroyImmediate(a.sceneObject());
    }
}

// Catches a start hook that runs inside the hook that created the object,
// or that waits a whole frame when the object was made inside a start hook.
TEST_F(WorldTest, ObjectMadeInsideAStartHookStartsAfterThatHookReturns)
{
    HookRecorder& a = recorded("a");
    a.on("start", [this](HookRecorder&) {
        recorded("b");
        HookRecorder::log().push_back("a:startReturned");
    });

    runFrames(1);

    EXPECT_THAT(HookRecorder::logOf({"create", "enable", "start", "startReturned", "frame"}),
                ElementsAre("a:create", "a:enable", "a:start", "b:create", "b:enable", "a:startReturned", "b:start",
                            "a:frame", "b:frame"));
}

// Catches an object made inside a frame hook getting a frame hook (or start)
// in that same walk, before the hook that made it has returned.
TEST_F(WorldTest, ObjectMadeInsideAFrameHookStartsNextFrame)
{
    HookRecorder& a = recorded("a");
    runFrames(1);
    a.on("frame", [this](HookRecorder& self) {
        recorded("b");
        self.on("frame", nullptr);
    });
    HookRecorder::log().clear();

    runFrames(2);

    EXPECT_THAT(HookRecorder::logOf({"create", "enable", "start", "frame"}),
                ElementsAre("a:frame", "b:create", "b:enable", "b:start", "a:frame", "b:frame"));
}

// Catches creation hooks that run for an inactive object, or that do not run
// at its first activation; and a second creation on a later activation.
TEST_F(WorldTest, ObjectCreatedInactiveIsCreatedAtItsFirstActivation)
{
    SceneObject& object = world().createObject("a");
    object.setActive(false);
    object.addComponent<HookRecorder>();
    SceneObject& child = world().createObject("child", &object);
    child.addComponent<HookRecorder>();
    runFrames(3);
    EXPECT_THAT(HookRecorder::log(), IsEmpty());

    object.setActive(true);
    EXPECT_THAT(HookRecorder::log(), ElementsAre("a:create", "a:enable", "child:create", "child:enable"));

    runFrames(1);
    object.setActive(false);
    object.setActive(true);
    runFrames(1);
    EXPECT_THAT(HookRecorder::logOf({"create", "enable", "start", "disable"}),
                ElementsAre("a:create", "a:enable", "child:create", "child:enable", "a:start", "child:start",
                            "a:disable", "child:disable", "a:enable", "child:enable"));
}

// Catches a disabled component that starts or takes frame hooks.
TEST_F(WorldTest, DisabledComponentStartsOnlyOnceEnabled)
{
    SceneObject& object = world().createObject("a");
    object.setActive(false);
    HookRecorder* recorder = object.addComponent<HookRecorder>();
    recorder->setEnabled(false);
    object.setActive(true);
    runFrames(3);
    EXPECT_THAT(HookRecorder::log(), ElementsAre("a:create"));

    recorder->setEnabled(true);
    runFrames(1);
    EXPECT_THAT(HookRecorder::logOf({"create", "enable", "start", "frame", "afterFrame"}),
                ElementsAre("a:create", "a:enable", "a:start", "a:frame", "a:afterFrame"));
}

// Catches a component disabled before its first frame starting anyway, or
// starting twice after it is enabled again.
TEST_F(WorldTest, ComponentDisabledBeforeItsFirstFrameStartsWhenEnabledAgain)
{
    HookRecorder& a = recorded("a");
    a.setEnabled(false);
    runFrames(2);
    a.setEnabled(true);
    runFrames(2);
    a.setEnabled(false);
    a.setEnabled(true);
    runFrames(1);

    EXPECT_THAT(HookRecorder::logOf({"create", "enable", "start", "disable"}),
                ElementsAre("a:create", "a:enable", "a:disable", "a:enable", "a:start", "a:disable", "a:enable"));
}

// Catches a component switched on by a frame hook that takes frame or
// after-frame hooks in that same frame, before its start has run.
TEST_F(WorldTest, ComponentEnabledDuringAWalkGetsNoHookBeforeItsStart)
{
    HookRecorder& a = recorded("a");
    HookRecorder& b = recorded("b");
    b.setEnabled(false);
    runFrames(1, oneStep);
    a.on("frame", [&b](HookRecorder& self) {
        self.on("frame", nullptr);
        b.setEnabled(true);
    });
    HookRecorder::log().clear();

    runFrames(2, oneStep);

    EXPECT_THAT(HookRecorder::log(),
                ElementsAre("a:physicsStep", "a:frame", "b:enable", "a:afterFrame", "b:start", "a:physicsStep",
                            "b:physicsStep", "a:frame", "b:frame", "a:afterFrame", "b:afterFrame"));
}

// Catches a disable hook without an enable before it: a component switched
// off inside its creation hook never started taking hooks.
TEST_F(WorldTest, ComponentDisabledInItsCreationHookGetsNoEnableNorDisable)
{
    SceneObject& object = world().createObject("a");
    object.setActive(false);
    HookRecorder* recorder = object.addComponent<HookRecorder>();
    recorder->on("create", [](HookRecorder& self) { self.setEnabled(false); });
    object.setActive(true);
    runFrames(2);
    world().destroyImmediate(object);

    EXPECT_THAT(HookRecorder::log(), ElementsAre("a:create", "a:destroy"));
}

// Catches deferred destruction that happens at once, leaves the children, or
// lets the doomed objects' hooks run for the rest of the frame.
TEST_F(WorldTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesTheChildren)
{
    HookRecorder& killer = recorded("killer");
    HookRecorder& parent = recorded("parent");
    recorded("child", &parent.sceneObject());
    runFrames(1);
    const Ref<SceneObject> doomed(parent.sceneObject());
    bool aliveInAfterFrame = false;
    killer.on("frame", [&](HookRecorder& self) {
        self.world().destroy(*doomed);
        self.on("frame", nullptr);
    });
    killer.on("afterFrame", [&](HookRecorder& self) {
        aliveInAfterFrame = doomed && doomed->isDestroying();
        self.on("afterFrame", nullptr);
    });
    HookRecorder::log().clear();

    runFrames(1);

    EXPECT_THAT(HookRecorder::logOf({"frame", "afterFrame", "disable", "destroy"}),
                ElementsAre("killer:frame", "killer:afterFrame", "parent:disable", "parent:destroy", "child:disable",
                            "child:destroy"));
    EXPECT_TRUE(aliveInAfterFrame);
    EXPECT_FALSE(doomed);
    EXPECT_EQ(world().find("parent"), nullptr);
    EXPECT_EQ(world().objectCount(), 1u);
}

// Catches a child made under a dying object (here by its destroy hook) that
// outlives it: it must die with it and never take a hook.
TEST_F(WorldTest, ChildMadeUnderADyingObjectDiesWithIt)
{
    HookRecorder& parent = recorded("parent");
    recorded("bystander");
    runFrames(1);
    parent.on("destroy", [this](HookRecorder& self) { recorded("orphan", &self.sceneObject()); });
    world().destroy(parent.sceneObject());
    HookRecorder::log().clear();

    runFrames(2);

    EXPECT_EQ(HookRecorder::count("orphan:create"), 0);
    EXPECT_EQ(HookRecorder::count("orphan:frame"), 0);
    EXPECT_EQ(HookRecorder::count("bystander:frame"), 2);
    EXPECT_EQ(world().objectCount(), 1u);
}

// Catches destroy-immediately that defers its hooks or keeps the children.
TEST_F(WorldTest, DestroyImmediateRunsTheHooksBeforeItReturns)
{
    HookRecorder& parent = recorded("parent");
    HookRecorder& child = recorded("child", &parent.sceneObject());
    const Ref<HookRecorder> childRef(child);
    runFrames(1);
    HookRecorder::log().clear();

    world().destroyImmediate(parent.sceneObject());

    EXPECT_THAT(HookRecorder::log(), ElementsAre("parent:disable", "parent:destroy", "child:disable", "child:destroy"));
    EXPECT_FALSE(childRef);
    EXPECT_EQ(world().objectCount(), 0u);
}

// Catches a destroyed component that still takes hooks or is still found,
// or that takes its object with it.
TEST_F(WorldTest, DestroyingAComponentLeavesItsObject)
{
    HookRecorder& a = recorded("a");
    runFrames(1);
    HookRecorder::log().clear();

    world().destroy(a);
    EXPECT_EQ(a.sceneObject().getComponent<HookRecorder>(), nullptr);
    runFrames(2);

    EXPECT_THAT(HookRecorder::log(), ElementsAre("a:disable", "a:destroy"));
    ASSERT_NE(world().find("a"), nullptr);
    EXPECT_TRUE(world().find("a")->components().empty());
}

// Catches a destroy hook for a component whose creation never ran.
TEST_F(WorldTest, NeverCreatedComponentGetsNoDestroyHook)
{
    SceneObject& object = world().createObject("a");
    object.setActive(false);
    object.addComponent<HookRecorder>();
    world().destroy(object);
    runFrames(1);

    EXPECT_THAT(HookRecorder::log(), IsEmpty());
    EXPECT_EQ(world().objectCount(), 0u);
}

// The walk over a hook list must see a snapshot: a hook that destroys
// (immediately) what comes after it, its own object, or what comes before
// it must not crash, and nothing dead gets a hook.
struct WalkCase {
    const char* name;
    const char* hook;
    const char* victim;
    std::vector<std::string> expected;
};

class HookWalkTest : public EngineFixture, public ::testing::WithParamInterface<WalkCase> {};

// Catches a walk that calls a component destroyed earlier in the same walk,
// or that frees the running component under its own hook.
TEST_P(HookWalkTest, HookThatDestroysImmediatelySkipsTheDead)
{
    const WalkCase& c = GetParam();
    recorded("first");
    HookRecorder& middle = recorded("middle");
    recorded("last");
    runFrames(1, oneStep);
    middle.on(c.hook, [&c](HookRecorder& self) {
        SceneObject* victim = self.world().find(c.victim);
        self.on(c.hook, nullptr);
        self.world().destroyImmediate(*victim);
    });
    HookRecorder::log().clear();

    runFrames(1, oneStep);

    EXPECT_EQ(HookRecorder::logOf({c.hook, "destroy"}), c.expected);
    EXPECT_EQ(world().find(c.victim), nullptr);
    EXPECT_EQ(world().objectCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, HookWalkTest,
    ::testing::Values(
        WalkCase{"FrameKillsLater", "frame", "last", {"first:frame", "middle:frame", "last:destroy"}},
        WalkCase{
            "FrameKillsItself", "frame", "middle", {"first:frame", "middle:frame", "middle:destroy", "last:frame"}},
        WalkCase{"FrameKillsEarlier", "frame", "first", {"first:frame", "middle:frame", "first:destroy", "last:frame"}},
        WalkCase{"PhysicsStepKillsLater",
                 "physicsStep",
                 "last",
                 {"first:physicsStep", "middle:physicsStep", "last:destroy"}},
        WalkCase{"AfterFrameKillsItself",
                 "afterFrame",
                 "middle",
                 {"first:afterFrame", "middle:afterFrame", "middle:destroy", "last:afterFrame"}}),
    [](const auto& test) { return std::string(test.param.name); });

// Catches a walk that calls a component removed on its own (the object stays).
TEST_F(WorldTest, FrameHookThatRemovesALaterComponentSkipsIt)
{
    HookRecorder& first = recorded("first");
    HookRecorder& last = recorded("last");
    runFrames(1);
    first.on("frame", [&last](HookRecorder& self) {
        self.on("frame", nullptr);
        self.world().destroyImmediate(last);
    });
    HookRecorder::log().clear();

    runFrames(1);

    EXPECT_THAT(HookRecorder::logOf({"frame", "destroy"}), ElementsAre("first:frame", "last:destroy"));
    EXPECT_NE(world().find("last"), nullptr);
}

// Catches a walk that holds on to the hook list while a hook grows it (the
// list moves in memory) or that calls the new components before they start.
TEST_F(WorldTest, FrameHookThatMakesManyObjectsDoesNotDisturbTheWalk)
{
    HookRecorder& maker = recorded("maker");
    recorded("after");
    runFrames(1);
    maker.on("frame", [this](HookRecorder& self) {
        self.on("frame", nullptr);
        for (int i = 0; i < 200; ++i)
            recorded("made");
    });
    HookRecorder::log().clear();

    runFrames(1);
    EXPECT_THAT(HookRecorder::logOf({"frame"}), ElementsAre("maker:frame", "after:frame"));
    EXPECT_EQ(HookRecorder::count("made:start"), 0);

    runFrames(1);
    EXPECT_EQ(HookRecorder::count("made:start"), 200);
    EXPECT_EQ(HookRecorder::count("made:frame"), 200);
}

// A component with the frame hook only, logging into the recorders' log.
class FrameOnly : public engine::Component {
public:
    void onFrame() override { HookRecorder::log().push_back(sceneObject().name() + ":frame"); }
};

// Catches hook walks that lose a component or its creation order when
// others are destroyed and made around it (the lists are compacted), that
// skip a component which has the hook but was switched off or inactive when
// it was made and is switched on later, or that walk a component for a hook
// its class does not have.
TEST_F(WorldTest, HookWalksKeepCreationOrderThroughDestructionAndLateActivation)
{
    recorded("a");
    world().createObject("frameOnly").addComponent<FrameOnly>();
    HookRecorder& doomed = recorded("doomed");
    SceneObject& sleeper = world().createObject("sleeper");
    sleeper.setActive(false);
    sleeper.addComponent<HookRecorder>();
    HookRecorder& off = recorded("off");
    off.setEnabled(false);
    recorded("b");
    runFrames(1, oneStep);
    EXPECT_THAT(HookRecorder::logOf({"frame"}), ElementsAre("a:frame", "frameOnly:frame", "doomed:frame", "b:frame"));

    world().destroy(doomed.sceneObject());
    runFrames(1, oneStep); // destroyed at the end of this frame, the lists compacted
    recorded("c");
    sleeper.setActive(true);
    off.setEnabled(true);
    HookRecorder::log().clear();
    runFrames(1, oneStep);

    // The sleeper's component is created at its object's first activation,
    // after "c": it comes last.
    const std::vector<std::string> order{"a", "off", "b", "c", "sleeper"};
    for (const char* hook : {"physicsStep", "afterFrame"}) {
        SCOPED_TRACE(hook);
        std::vector<std::string> expected;
        for (const std::string& name : order)
            expected.push_back(name + ":" + hook);
        EXPECT_EQ(HookRecorder::logOf({hook}), expected);
    }
    EXPECT_THAT(HookRecorder::logOf({"frame"}),
                ElementsAre("a:frame", "frameOnly:frame", "off:frame", "b:frame", "c:frame", "sleeper:frame"));
}

// Catches creation hooks that run while a template is still being built
// (before its fields are set), or out of tree order afterwards.
TEST_F(WorldTest, CreationWaitsForTheEndOfConstruction)
{
    world().beginConstruction();
    SceneObject& root = world().createObject("root");
    root.addComponent<HookRecorder>();
    SceneObject& child = world().createObject("child", &root);
    child.addComponent<HookRecorder>();
    SceneObject& hidden = world().createObject("hidden", &root);
    hidden.setActive(false);
    hidden.addComponent<HookRecorder>();
    world().createObject("grandchild", &child).addComponent<HookRecorder>();
    EXPECT_THAT(HookRecorder::log(), IsEmpty());

    world().endConstruction(root);

    EXPECT_THAT(HookRecorder::logOf({"create"}), ElementsAre("root:create", "child:create", "grandchild:create"));
    hidden.setActive(true);
    EXPECT_EQ(HookRecorder::count("hidden:create"), 1);
}

// Catches a creation walk that gives up on an object's remaining components
// when one of them was destroyed by an earlier creation hook.
TEST_F(WorldTest, CreationHookThatDestroysASiblingDoesNotStopTheOthers)
{
    world().beginConstruction();
    SceneObject& object = world().createObject("a");
    HookRecorder* one = object.addComponent<HookRecorder>();
    HookRecorder* two = object.addComponent<HookRecorder>();
    HookRecorder* three = object.addComponent<HookRecorder>();
    one->label = "one";
    two->label = "two";
    three->label = "three";
    one->on("create", [two](HookRecorder& self) { self.world().destroyImmediate(*two); });

    world().endConstruction(object);

    EXPECT_THAT(HookRecorder::logOf({"create"}), ElementsAre("one:create", "three:create"));
    EXPECT_EQ(object.components().size(), 2u);
}

// Catches a creation walk that trips over (or creates) a later object of
// the same template destroyed by an earlier creation hook.
TEST_F(WorldTest, CreationHookThatDestroysALaterObjectOfTheTemplate)
{
    world().beginConstruction();
    SceneObject& root = world().createObject("root");
    HookRecorder* first = root.addComponent<HookRecorder>();
    SceneObject& doomed = world().createObject("doomed", &root);
    doomed.addComponent<HookRecorder>();
    world().createObject("grandchild", &doomed).addComponent<HookRecorder>();
    world().createObject("sibling", &root).addComponent<HookRecorder>();
    first->on("create", [&doomed](HookRecorder& self) { self.world().destroyImmediate(doomed); });

    world().endConstruction(root);

    EXPECT_THAT(HookRecorder::logOf({"create", "destroy"}), ElementsAre("root:create", "sibling:create"));
    EXPECT_EQ(world().objectCount(), 2u);
}

// Catches a component marked for destruction whose object is then switched
// off: it had its enable, so it must still get its disable.
TEST_F(WorldTest, ComponentMarkedForDestructionStillGetsItsDisable)
{
    HookRecorder& a = recorded("a");
    runFrames(1);
    world().destroy(a);
    a.sceneObject().setActive(false);
    runFrames(1);
    EXPECT_THAT(HookRecorder::logOf({"enable", "disable", "destroy"}),
                ElementsAre("a:enable", "a:disable", "a:destroy"));
}

// Catches a path lookup that finds destroyed roots or stops at the first name.
TEST_F(WorldTest, FindWalksRootThenChildren)
{
    SceneObject& ui = world().createObject("ui");
    SceneObject& panel = world().createObject("panel", &ui);
    SceneObject& button = world().createObject("button", &panel);

    EXPECT_EQ(world().find("ui"), &ui);
    EXPECT_EQ(world().find("ui/panel/button"), &button);
    EXPECT_EQ(world().find("ui/button"), nullptr);
    EXPECT_EQ(world().find("panel"), nullptr);

    world().destroy(ui);
    EXPECT_EQ(world().find("ui"), nullptr);
}

// Catches destroyAllExceptKept taking kept roots (or the kept object's root
// when a child was marked), or leaving the others.
TEST_F(WorldTest, DestroyAllExceptKeptKeepsTheMarkedRoots)
{
    HookRecorder& keeper = recorded("keeper");
    HookRecorder& keptChild = recorded("keptChild", &keeper.sceneObject());
    recorded("other");
    world().keepAcrossLoads(keptChild.sceneObject());
    runFrames(1);
    HookRecorder::log().clear();

    world().destroyAllExceptKept();

    EXPECT_THAT(HookRecorder::log(), ElementsAre("other:disable", "other:destroy"));
    ASSERT_EQ(world().roots().size(), 1u);
    EXPECT_EQ(world().roots().front()->name(), "keeper");
    EXPECT_TRUE(keeper.sceneObject().keptAcrossLoads());
}

// Catches an exception escaping a hook and ending the frame (or, from a
// destructor, the process), or stopping the rest of that walk: each hook in
// turn throws from the first of two components; it is logged at exception
// level, naming the hook and the object, and the second component's hook
// still runs.
TEST_F(WorldTest, AnExceptionFromAHookIsLoggedAndTheWalkGoesOn)
{
    struct Case {
        const char* hook;
        const char* named; // as the message names it
    };
    for (const Case& c :
         {Case{"create", "creation hook"}, Case{"enable", "enable hook"}, Case{"start", "start hook"},
          Case{"physicsStep", "physics-step hook"}, Case{"frame", "frame hook"}, Case{"afterFrame", "after-frame hook"},
          Case{"disable", "disable hook"}, Case{"destroy", "destruction hook"}}) {
        SCOPED_TRACE(c.hook);
        HookRecorder::log().clear();
        SceneObject& holder = world().createObject("holder");
        holder.setActive(false);
        HookRecorder& thrower = *holder.addComponent<HookRecorder>();
        thrower.label = "thrower";
        holder.addComponent<HookRecorder>()->label = "next";
        thrower.on(c.hook, [](HookRecorder&) { throw std::runtime_error("burnt crust"); });

        LogCapture log;
        EXPECT_NO_THROW({
            holder.setActive(true);
            runFrames(1, oneStep);
            world().destroy(holder);
            runFrames(1, oneStep);
        });

        EXPECT_EQ(HookRecorder::count(std::string("thrower:") + c.hook), 1);
        EXPECT_EQ(HookRecorder::count(std::string("next:") + c.hook), 1);
        EXPECT_EQ(HookRecorder::count("next:destroy"), 1) << "the lifetime went on to its end";
        const auto exceptions = log.of(engine::LogLevel::Exception);
        ASSERT_EQ(exceptions.size(), 1u);
        EXPECT_THAT(exceptions[0], HasSubstr(c.named + std::string(" of HookRecorder on 'holder'")));
        EXPECT_THAT(exceptions[0], HasSubstr("std::runtime_error: burnt crust"));
    }
}

// Catches a hook that destroys its own object immediately and then throws
// reading the freed component to describe the failure.
TEST_F(WorldTest, AHookThatDestroysItsObjectAndThrowsIsStillLogged)
{
    HookRecorder& a = recorded("a");
    a.on("frame", [this](HookRecorder& self) {
        world().destroyImmediate(self.sceneObject());
        throw std::runtime_error("gone");
    });
    LogCapture log;
    EXPECT_NO_THROW(runFrames(1));
    const auto exceptions = log.of(engine::LogLevel::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_THAT(exceptions[0], HasSubstr("frame hook of a destroyed object threw std::runtime_error: gone"));
    EXPECT_EQ(world().find("a"), nullptr);
}

} // namespace
