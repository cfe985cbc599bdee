#include "support/EngineFixture.h"
#include "support/HookRecorder.h"
#include "support/LogCapture.h"

#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/RoutineRunner.h"
#include "platform/core/Time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Routine;
using engine::Time;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Routines write into the shared hook log, which outlives every engine, so
// a routine frame destroyed when a test's engine ends touches nothing dead.
void note(const std::string& entry)
{
    HookRecorder::log().push_back(entry);
}

// Notes when the routine's frame is destroyed, so a test can tell that a
// stopped routine was freed and not just left waiting.
struct FrameGuard {
    std::string name;
    ~FrameGuard() { note(name + ":frameDestroyed"); }
};

Routine waitGameSeconds(float seconds, double* startedAt, double* resumedAt)
{
    *startedAt = Time::time();
    co_await engine::WaitSeconds{seconds};
    *resumedAt = Time::time();
}

Routine waitUnscaledSeconds(float seconds, double* resumedAt)
{
    co_await engine::WaitUnscaledSeconds{seconds};
    *resumedAt = Time::unscaledTime();
}

Routine noteEachFrame(int frames, std::vector<std::uint64_t>* seen)
{
    for (int i = 0; i < frames; ++i) {
        co_await engine::NextFrame{};
        seen->push_back(Time::frameCount());
    }
}

Routine waitFor(const bool* flag, std::uint64_t* resumedFrame)
{
    co_await engine::WaitUntil{[flag] { return *flag; }};
    *resumedFrame = Time::frameCount();
}

Routine tickForever(std::string name)
{
    FrameGuard guard{name};
    while (true) {
        co_await engine::NextFrame{};
        note(name + ":tick");
    }
}

Routine stopsItself(engine::Component* owner, bool beforeFirstWait)
{
    FrameGuard guard{"self"};
    note("self:begin");
    if (beforeFirstWait)
        owner->stopAllRoutines();
    co_await engine::NextFrame{};
    note("self:afterFirstWait");
    owner->stopAllRoutines();
    co_await engine::NextFrame{};
    note("self:afterStop");
}

Routine startsOneThatStopsBoth(engine::Component* owner)
{
    FrameGuard guard{"outer"};
    co_await engine::NextFrame{};
    owner->startRoutine(stopsItself(owner, true));
    note("outer:goesOn");
    co_await engine::NextFrame{};
    note("outer:afterStop");
}

Routine throwsAfterAFrame()
{
    FrameGuard guard{"thrower"};
    co_await engine::NextFrame{};
    throw std::runtime_error("the oven is cold");
}

Routine waitsOnABrokenCondition()
{
    FrameGuard guard{"broken"};
    // Checked once when the routine waits (false), then each frame (throws).
    co_await engine::WaitUntil{[checks = 0]() mutable -> bool {
        if (checks++ > 0)
            throw std::runtime_error("no dough");
        return false;
    }};
    note("broken:resumed");
}

Routine finishesAtOnce()
{
    note("quick:ran");
    co_return;
}

Routine startsAnother(engine::Component* owner)
{
    co_await engine::NextFrame{};
    owner->startRoutine(tickForever("child"));
    note("parent:started");
}

class RoutineRunnerTest : public EngineFixture {
protected:
    RoutineRunnerTest() : owner(recorded("owner")) { HookRecorder::log().clear(); }

    std::size_t running() { return world().routines().runningCount(); }

    HookRecorder& owner;
};

// Catches a routine that does not run to its first wait at once, or a
// finished routine that is kept.
TEST_F(RoutineRunnerTest, RunsToItsFirstWaitAtOnce)
{
    owner.startRoutine(finishesAtOnce());
    EXPECT_THAT(HookRecorder::log(), ElementsAre("quick:ran"));
    EXPECT_EQ(running(), 0u);

    owner.startRoutine(tickForever("t"));
    EXPECT_EQ(running(), 1u);
    EXPECT_EQ(HookRecorder::count("t:tick"), 0);
}

// Catches WaitSeconds that resumes early, a frame late, or in unscaled time.
TEST_F(RoutineRunnerTest, WaitSecondsIsGameTime)
{
    struct Case {
        float scale;
        int framesBefore; // frames that must pass without a resume
    };
    for (const Case c : {Case{1.0f, 29}, Case{0.5f, 59}, Case{2.0f, 14}}) {
        SCOPED_TRACE(c.scale);
        Time::setTimeScale(c.scale);
        double startedAt = -1.0;
        double resumedAt = -1.0;
        owner.startRoutine(waitGameSeconds(0.5f, &startedAt, &resumedAt));
        runFrames(c.framesBefore);
        EXPECT_LT(resumedAt, 0.0) << "resumed early";
        runFrames(2);
        EXPECT_GE(resumedAt - startedAt, 0.5 - 1e-6);
        EXPECT_LT(resumedAt - startedAt - Time::deltaTime(), 0.5) << "resumed a frame late";
        EXPECT_EQ(running(), 0u);
    }
}

// Catches WaitSeconds that runs while the game is paused.
TEST_F(RoutineRunnerTest, WaitSecondsHoldsWhileTimeIsStopped)
{
    double startedAt = -1.0;
    double resumedAt = -1.0;
    Time::setTimeScale(0.0f);
    owner.startRoutine(waitGameSeconds(0.1f, &startedAt, &resumedAt));
    runFrames(120);
    EXPECT_LT(resumedAt, 0.0);
    Time::setTimeScale(1.0f);
    runFrames(7);
    EXPECT_GE(resumedAt, 0.1);
}

// Catches WaitUnscaledSeconds that follows the time scale.
TEST_F(RoutineRunnerTest, WaitUnscaledSecondsIgnoresTheTimeScale)
{
    double resumedAt = -1.0;
    Time::setTimeScale(0.0f);
    owner.startRoutine(waitUnscaledSeconds(0.5f, &resumedAt));
    runFrames(29);
    EXPECT_LT(resumedAt, 0.0);
    runFrames(1);
    EXPECT_NEAR(resumedAt, 0.5, 1e-5);
}

// Catches NextFrame that resumes in the same frame, skips frames, or
// resumes twice in one frame.
TEST_F(RoutineRunnerTest, NextFrameResumesOncePerFrame)
{
    std::vector<std::uint64_t> seen;
    runFrames(2);
    owner.startRoutine(noteEachFrame(3, &seen));
    runFrames(5);
    EXPECT_THAT(seen, ElementsAre(3u, 4u, 5u));
}

// Catches a routine started by a frame hook that is resumed in that same
// frame's routine pass (it waited for the next frame).
TEST_F(RoutineRunnerTest, NextFrameFromAFrameHookWaitsAWholeFrame)
{
    std::vector<std::uint64_t> seen;
    runFrames(1);
    owner.on("frame", [&seen](HookRecorder& self) {
        self.on("frame", nullptr);
        self.startRoutine(noteEachFrame(1, &seen));
    });
    runFrames(3);
    EXPECT_THAT(seen, ElementsAre(3u));
}

// Catches WaitUntil that does not look again every frame, or that suspends
// when its condition already holds.
TEST_F(RoutineRunnerTest, WaitUntilResumesInTheFrameTheConditionHolds)
{
    bool open = false;
    std::uint64_t resumedFrame = 0;
    owner.startRoutine(waitFor(&open, &resumedFrame));
    runFrames(5);
    EXPECT_EQ(resumedFrame, 0u);
    open = true;
    runFrames(1);
    EXPECT_EQ(resumedFrame, 6u);

    std::uint64_t atOnce = 99;
    owner.startRoutine(waitFor(&open, &atOnce));
    EXPECT_EQ(atOnce, 6u) << "a condition that already holds does not wait";
}

// Catches routines that outlive their component, whether it is destroyed
// alone, with its object, or immediately; and stopped frames that leak.
TEST_F(RoutineRunnerTest, StopsWithItsComponent)
{
    HookRecorder& alone = recorded("alone");
    HookRecorder& withObject = recorded("withObject");
    HookRecorder& immediate = recorded("immediate");
    alone.startRoutine(tickForever("alone"));
    withObject.startRoutine(tickForever("withObject"));
    immediate.startRoutine(tickForever("immediate"));
    owner.startRoutine(tickForever("owner"));
    runFrames(1);

    world().destroy(alone);
    world().destroy(withObject.sceneObject());
    world().destroyImmediate(immediate.sceneObject());
    HookRecorder::log().clear();
    runFrames(2);

    EXPECT_THAT(HookRecorder::logOf({"tick", "frameDestroyed"}),
                ElementsAre("alone:frameDestroyed", "withObject:frameDestroyed", "immediate:frameDestroyed",
                            "owner:tick", "owner:tick"));
    EXPECT_EQ(running(), 1u);
}

// Catches a routine started on a component already being destroyed.
TEST_F(RoutineRunnerTest, RemovedComponentStartsNoRoutine)
{
    world().destroy(owner);
    owner.startRoutine(finishesAtOnce());
    EXPECT_EQ(HookRecorder::count("quick:ran"), 0);
}

// Catches stopAllRoutines that stops other components' routines too.
TEST_F(RoutineRunnerTest, StopAllRoutinesStopsOnlyThatComponent)
{
    HookRecorder& other = recorded("other");
    owner.startRoutine(tickForever("mine"));
    owner.startRoutine(tickForever("mine too"));
    other.startRoutine(tickForever("theirs"));

    owner.stopAllRoutines();
    runFrames(1);

    EXPECT_THAT(HookRecorder::logOf({"tick", "frameDestroyed"}),
                ElementsAre("mine:frameDestroyed", "mine too:frameDestroyed", "theirs:tick"));
}

// Catches a routine that stops itself and still runs on past its next wait,
// or whose frame is destroyed while it is running (a crash).
TEST_F(RoutineRunnerTest, RoutineThatStopsItselfEndsAtItsNextWait)
{
    owner.startRoutine(stopsItself(&owner, false));
    runFrames(3);
    EXPECT_THAT(HookRecorder::logOf({"begin", "afterFirstWait", "afterStop", "frameDestroyed"}),
                ElementsAre("self:begin", "self:afterFirstWait", "self:frameDestroyed"));
    EXPECT_EQ(running(), 0u);
}

// Catches a stop asked for before the routine's first wait being lost (the
// routine is not yet among the running ones then).
TEST_F(RoutineRunnerTest, RoutineThatStopsItselfBeforeItsFirstWait)
{
    owner.startRoutine(stopsItself(&owner, true));
    runFrames(3);
    EXPECT_THAT(HookRecorder::logOf({"begin", "afterFirstWait", "afterStop", "frameDestroyed"}),
                ElementsAre("self:begin", "self:frameDestroyed"));
    EXPECT_EQ(running(), 0u);
}

// Catches a stop from a routine started inside another one (same owner)
// that misses the new routine, or destroys the outer one while it runs.
TEST_F(RoutineRunnerTest, StopFromANestedRoutineEndsBothAtTheirNextWait)
{
    owner.startRoutine(startsOneThatStopsBoth(&owner));
    runFrames(3);
    EXPECT_THAT(HookRecorder::logOf({"begin", "afterFirstWait", "goesOn", "afterStop", "frameDestroyed"}),
                ElementsAre("self:begin", "self:frameDestroyed", "outer:goesOn", "outer:frameDestroyed"));
    EXPECT_EQ(running(), 0u);
}

// Catches an exception that escapes the loop or silences other routines;
// it must reach the log as an exception naming the cause.
TEST_F(RoutineRunnerTest, ExceptionStopsOnlyThatRoutineAndIsLogged)
{
    std::vector<std::string> exceptions;
    const std::size_t hook =
        engine::Log::subscribe([&](engine::LogLevel level, const std::string& message, const std::string&) {
            if (level == engine::LogLevel::Exception)
                exceptions.push_back(message);
        });
    owner.startRoutine(throwsAfterAFrame());
    owner.startRoutine(tickForever("survivor"));

    EXPECT_NO_THROW(runFrames(2));
    engine::Log::unsubscribe(hook);

    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_THAT(exceptions[0], HasSubstr("the oven is cold"));
    EXPECT_EQ(HookRecorder::count("thrower:frameDestroyed"), 1);
    EXPECT_EQ(HookRecorder::count("survivor:tick"), 2);
    EXPECT_EQ(running(), 1u);
}

// Catches a routine started by a running routine that is lost, or resumed
// in the same pass.
TEST_F(RoutineRunnerTest, RoutineStartedByARoutineRunsFromTheNextFrame)
{
    owner.startRoutine(startsAnother(&owner));
    runFrames(1);
    EXPECT_EQ(HookRecorder::count("parent:started"), 1);
    EXPECT_EQ(HookRecorder::count("child:tick"), 0);
    runFrames(2);
    EXPECT_EQ(HookRecorder::count("child:tick"), 2);
    EXPECT_EQ(running(), 1u);
}

// Catches a wait condition whose exception escapes the loop, or leaves its
// routine waiting (thrown again every frame) instead of ending it alone.
TEST_F(RoutineRunnerTest, AThrowingWaitConditionEndsOnlyThatRoutine)
{
    LogCapture log;
    owner.startRoutine(waitsOnABrokenCondition());
    owner.startRoutine(tickForever("survivor"));

    EXPECT_NO_THROW(runFrames(3));

    const auto exceptions = log.of(engine::LogLevel::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_THAT(exceptions[0], HasSubstr("wait condition of a deferred routine of HookRecorder on 'owner'"));
    EXPECT_THAT(exceptions[0], HasSubstr("no dough"));
    EXPECT_EQ(HookRecorder::count("broken:frameDestroyed"), 1);
    EXPECT_EQ(HookRecorder::count("broken:resumed"), 0);
    EXPECT_EQ(HookRecorder::count("survivor:tick"), 3);
    EXPECT_EQ(running(), 1u);
}

} // namespace
