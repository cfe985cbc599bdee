#include "support/EngineFixture.h"
#include "support/HookRecorder.h"
#include "support/LogCapture.h"

#include "platform/core/Ref.h"
#include "platform/core/Scheduler.h"
#include "platform/core/World.h"
#include "platform/core/Time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Time;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SchedulerTest : public EngineFixture {
protected:
    SchedulerTest() : owner(recorded("owner")) {}

    // An operation that notes its name in `ran`.
    std::function<void()> note(std::string name)
    {
        return [this, name] { ran.push_back(name); };
    }

    std::vector<std::string> ran;
    HookRecorder& owner;
};

// Notes when it is really freed, so a test can see its memory outlive the
// operation that destroyed it.
class FreedFlag : public engine::Component {
public:
    bool* freed = nullptr;
    int value = 7;
    ~FreedFlag() override
    {
        if (freed)
            *freed = true;
    }
};

// Catches an operation that destroys its own object immediately and then
// reads freed memory: the component must stay in memory until the phase of
// scheduled operations and routines is over.
TEST_F(SchedulerTest, OperationMayDestroyItsOwnObjectImmediately)
{
    bool freed = false;
    bool freedInsideTheOperation = true;
    int valueAfterDestroy = 0;
    auto* flag = world().createObject("doomed").addComponent<FreedFlag>();
    flag->freed = &freed;
    flag->schedule("self", 0.0f, [&, flag] {
        engine::Ref<engine::Component> self(flag);
        world().destroyImmediate(flag->sceneObject());
        freedInsideTheOperation = freed;
        valueAfterDestroy = flag->value;
        EXPECT_FALSE(self) << "references read as absent at once";
    });
    runFrames(1);
    EXPECT_FALSE(freedInsideTheOperation);
    EXPECT_EQ(valueAfterDestroy, 7);
    EXPECT_TRUE(freed) << "freed once the phase is over";
}

// Catches an operation that runs before its delay has passed in game time,
// or a frame late.
TEST_F(SchedulerTest, RunsInTheFirstFrameAfterTheDelay)
{
    double ranAt = -1.0;
    owner.schedule("pop", 0.5f, [&] { ranAt = Time::time(); });
    EXPECT_TRUE(owner.isScheduled("pop"));

    runFrames(29);
    EXPECT_LT(ranAt, 0.0) << "ran before the delay";
    runFrames(31);

    EXPECT_GE(ranAt, 0.5 - 1e-6);
    EXPECT_LT(ranAt - frameTime, 0.5) << "ran a frame late";
    EXPECT_FALSE(owner.isScheduled("pop"));
}

// Catches a cancel that misses the name, takes other names, or reaches
// into another component's operations of the same name.
TEST_F(SchedulerTest, CancelByNameTouchesOnlyThatNameOfThatComponent)
{
    HookRecorder& other = recorded("other");
    owner.schedule("a", 0.1f, note("owner:a"));
    owner.schedule("a", 0.2f, note("owner:a again"));
    owner.schedule("b", 0.1f, note("owner:b"));
    other.schedule("a", 0.1f, note("other:a"));

    owner.cancelScheduled("a");
    EXPECT_FALSE(owner.isScheduled("a"));
    EXPECT_TRUE(other.isScheduled("a"));
    runFrames(30);

    EXPECT_THAT(ran, ElementsAre("owner:b", "other:a"));
}

// Catches a second schedule under one name that replaces the first.
TEST_F(SchedulerTest, SameNameTwiceRunsTwice)
{
    owner.schedule("tick", 0.1f, note("first"));
    owner.schedule("tick", 0.2f, note("second"));
    runFrames(30);
    EXPECT_THAT(ran, ElementsAre("first", "second"));
}

// Catches operations of a destroyed component that still run: destroyed
// alone, with its object, deferred or immediately.
TEST_F(SchedulerTest, DroppedWhenTheComponentIsDestroyedFirst)
{
    HookRecorder& alone = recorded("alone");
    HookRecorder& withObject = recorded("withObject");
    HookRecorder& immediate = recorded("immediate");
    alone.schedule("x", 0.1f, note("alone"));
    withObject.schedule("x", 0.1f, note("withObject"));
    immediate.schedule("x", 0.1f, note("immediate"));
    owner.schedule("x", 0.1f, note("owner"));

    world().destroy(alone);
    world().destroy(withObject.sceneObject());
    world().destroyImmediate(immediate.sceneObject());
    runFrames(30);

    EXPECT_THAT(ran, ElementsAre("owner"));
}

// Catches a component destroyed in the frame hooks of the very frame its
// operation falls due (the operations run after those hooks).
TEST_F(SchedulerTest, DroppedWhenDestroyedEarlierInTheSameFrame)
{
    HookRecorder& killer = recorded("killer");
    owner.schedule("x", 0.0f, note("owner"));
    killer.on("frame", [this](HookRecorder& self) {
        self.on("frame", nullptr);
        self.world().destroy(owner);
    });
    runFrames(2);
    EXPECT_THAT(ran, IsEmpty());
}

// Catches operations due in one frame that run out of due order, or ties
// that do not keep the order they were scheduled in.
TEST_F(SchedulerTest, DueOperationsRunInDueOrderTiesInScheduleOrder)
{
    owner.schedule("c", 0.3f, note("c"));
    owner.schedule("a", 0.1f, note("a"));
    owner.schedule("b", 0.2f, note("b"));
    owner.schedule("a2", 0.1f, note("a2"));
    engine.runFrame(0.5f);
    EXPECT_THAT(ran, ElementsAre("a", "a2", "b", "c"));
}

// Catches operations scheduled or cancelled by a running operation that
// are handled in the wrong batch: a new one waits for the next frame, a
// cancelled one does not run even though it was already due.
TEST_F(SchedulerTest, OperationsScheduleAndCancelFromInsideAnOperation)
{
    owner.schedule("first", 0.1f, [this] {
        ran.push_back("first");
        owner.schedule("spawned", 0.0f, note("spawned"));
        owner.cancelScheduled("second");
    });
    owner.schedule("second", 0.1f, note("second"));

    engine.runFrame(0.2f);
    EXPECT_THAT(ran, ElementsAre("first"));
    engine.runFrame(frameTime);
    EXPECT_THAT(ran, ElementsAre("first", "spawned"));
}

// Catches an operation whose owner was destroyed immediately by an earlier
// operation of the same batch and still runs.
TEST_F(SchedulerTest, OperationThatDestroysALaterOwnerDropsItsOperation)
{
    HookRecorder& victim = recorded("victim");
    owner.schedule("kill", 0.1f, [this, &victim] {
        ran.push_back("kill");
        world().destroyImmediate(victim.sceneObject());
    });
    victim.schedule("late", 0.1f, note("late"));
    engine.runFrame(0.2f);
    EXPECT_THAT(ran, ElementsAre("kill"));
}

// Catches delays counted in unscaled time: with the game slowed to half,
// one second of delay takes two seconds.
TEST_F(SchedulerTest, DelayIsGameTime)
{
    Time::setTimeScale(0.5f);
    owner.schedule("slow", 1.0f, note("slow"));
    runFrames(110);
    EXPECT_THAT(ran, IsEmpty());
    runFrames(11);
    EXPECT_THAT(ran, ElementsAre("slow"));
}

// Catches the bare scheduler keeping entries it has run, or running
// entries of owners that do not exist.
TEST_F(SchedulerTest, BareSchedulerCountsAndClears)
{
    engine::Scheduler scheduler;
    scheduler.schedule(owner.handle(), "a", 1.0, note("a"));
    scheduler.schedule(owner.handle(), "b", 2.0, note("b"));
    scheduler.schedule(engine::Handle{}, "nobody", 0.5, note("nobody"));
    EXPECT_EQ(scheduler.pendingCount(), 3u);

    scheduler.runDue(1.0);
    EXPECT_THAT(ran, ElementsAre("a"));
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    EXPECT_TRUE(scheduler.isScheduled(owner.handle(), "b"));

    scheduler.clear();
    scheduler.runDue(10.0);
    EXPECT_THAT(ran, ElementsAre("a"));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// Catches an operation's exception escaping the frame, or the operations
// due after it in the same frame being lost.
TEST_F(SchedulerTest, AThrowingOperationIsLoggedAndTheNextOneRuns)
{
    LogCapture log;
    owner.schedule("burn", 0.0f, [] { throw std::logic_error("too hot"); });
    owner.schedule("serve", 0.0f, note("serve"));

    EXPECT_NO_THROW(runFrames(1));

    EXPECT_THAT(ran, ElementsAre("serve"));
    const auto exceptions = log.of(engine::LogLevel::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_THAT(
        exceptions[0],
        ::testing::HasSubstr("scheduled operation 'burn' of HookRecorder on 'owner' threw std::logic_error: too hot"));
    EXPECT_FALSE(owner.isScheduled("burn"));
}

} // namespace
