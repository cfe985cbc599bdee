#include "support/EngineFixture.h"
#include "support/HookRecorder.h"

#include "platform/core/Engine.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Engine;
using engine::SceneObject;
using ::testing::ElementsAre;

// Writes each phase the loop drives into the shared hook log.
class RecordingSystem : public engine::EngineSystem {
public:
    void readInput() override { HookRecorder::log().push_back("system:readInput"); }
    void simulate(float) override { HookRecorder::log().push_back("system:simulate"); }
    void animate(float, float) override { HookRecorder::log().push_back("system:animate"); }
    void render() override { HookRecorder::log().push_back("system:render"); }
    void sceneUnloaded() override { HookRecorder::log().push_back("system:sceneUnloaded"); }
};

engine::Routine logOnTheNextFrame(std::string entry)
{
    co_await engine::NextFrame{};
    HookRecorder::log().push_back(entry);
}

class EngineTest : public EngineFixture {
protected:
    // Adds up the physics steps of `frames` frames of `frameTime` seconds.
    int stepsOver(int frames, float frameTime)
    {
        int steps = 0;
        for (int i = 0; i < frames; ++i) {
            engine.runFrame(frameTime);
            steps += engine.stepsLastFrame();
        }
        return steps;
    }
};

// Catches any phase of a frame run out of the documented order: input,
// physics steps (hooks, then simulation), frame hooks, scheduled work and
// routines, animation, after-frame hooks, destruction, scene switch, render.
TEST_F(EngineTest, OneFrameRunsItsPhasesInOrder)
{
    RecordingSystem system;
    engine.addSystem(system);
    HookRecorder& a = recorded("a");
    HookRecorder& doomed = recorded("doomed");
    world().keepAcrossLoads(a.sceneObject());
    engine.setSceneBuilder([](const std::string& name) {
        HookRecorder::log().push_back("scene:" + name);
        return true;
    });
    engine.runFrame(0.02f);
    HookRecorder::log().clear();

    a.schedule("work", 0.0f, [] { HookRecorder::log().push_back("a:scheduled"); });
    a.startRoutine(logOnTheNextFrame("a:routine"));
    world().destroy(doomed.sceneObject());
    engine.loadScene("next");
    engine.runFrame(0.02f);

    EXPECT_THAT(HookRecorder::log(),
                ElementsAre("system:readInput", "a:physicsStep", "system:simulate", "a:frame", "a:scheduled",
                            "a:routine", "system:animate", "a:afterFrame", "doomed:disable", "doomed:destroy",
                            "system:sceneUnloaded", "scene:next", "system:render"));
    EXPECT_EQ(engine.sceneName(), "next");
    engine.removeSystem(system);
}

// Catches a removed system that is still driven.
TEST_F(EngineTest, RemovedSystemIsNoLongerDriven)
{
    RecordingSystem system;
    engine.addSystem(system);
    engine.removeSystem(system);
    runFrames(3, 0.02f);
    EXPECT_TRUE(HookRecorder::log().empty());
}

struct StepCase {
    float frameTime;
    int frames;
    int steps;
};

// Catches a fixed step not driven by an accumulator of frame time: whole
// steps only, the remainder carried to the next frame.
TEST_F(EngineTest, FixedStepsFollowTheAccumulatedFrameTime)
{
    const StepCase cases[] = {
        {1.0f / 60.0f, 60, 50}, {0.02f, 10, 10}, {0.01f, 10, 5}, {1.0f / 30.0f, 30, 50}, {0.05f, 4, 10}, {0.015f, 4, 3},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.frameTime);
        Engine fresh;
        HookRecorder::log().clear();
        HookRecorder& r = *fresh.world().createObject("r").addComponent<HookRecorder>();
        int steps = 0;
        for (int i = 0; i < c.frames; ++i) {
            fresh.runFrame(c.frameTime);
            steps += fresh.stepsLastFrame();
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(HookRecorder::count("r:physicsStep"), c.steps);
        EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
        fresh.world().destroyImmediate(r.sceneObject());
    }
}

// Catches an uncapped step loop (a long frame would run dozens of steps and
// fall further behind) and a backlog kept after the cap was hit.
TEST_F(EngineTest, LongFrameIsCappedAtMaxStepsPerFrame)
{
    EXPECT_EQ(engine.maxStepsPerFrame(), 8);
    engine.runFrame(1.0f);
    EXPECT_EQ(engine.stepsLastFrame(), 8);
    engine.runFrame(0.02f);
    EXPECT_EQ(engine.stepsLastFrame(), 1) << "the dropped backlog does not come back";

    engine.setMaxStepsPerFrame(3);
    engine.runFrame(0.2f);
    EXPECT_EQ(engine.stepsLastFrame(), 3);

    engine.setMaxStepsPerFrame(0);
    EXPECT_EQ(engine.maxStepsPerFrame(), 1);
}

// Catches physics steps counted in unscaled time: slow motion must step less.
TEST_F(EngineTest, TimeScaleSlowsTheSteps)
{
    engine::Time::setTimeScale(0.5f);
    EXPECT_EQ(stepsOver(60, frameTime), 25);
    engine::Time::setTimeScale(0.0f);
    EXPECT_EQ(stepsOver(60, frameTime), 0);
    engine::Time::setTimeScale(2.0f);
    EXPECT_EQ(stepsOver(30, frameTime), 50);
}

// Catches a shorter fixed step that the loop ignores.
TEST_F(EngineTest, ShorterFixedStepRunsMoreSteps)
{
    engine::Time::setFixedDeltaTime(0.01f);
    EXPECT_EQ(stepsOver(60, frameTime), 100);
}

// Catches a scene switch that happens at once instead of at the end of the
// frame, that takes objects kept across loads (or runs their creation and
// start again), or leaves the old scene's objects.
TEST_F(EngineTest, LoadSceneSwitchesAtTheEndOfTheFrameAndKeepsTheKept)
{
    HookRecorder& keeper = recorded("keeper");
    recorded("keptChild", &keeper.sceneObject());
    HookRecorder& old = recorded("old");
    world().keepAcrossLoads(keeper.sceneObject());
    std::vector<std::string> built;
    engine.setSceneBuilder([&](const std::string& name) {
        built.push_back(name);
        recorded("from-" + name);
        return true;
    });
    runFrames(1);
    old.on("frame", [this](HookRecorder& self) {
        self.on("frame", nullptr);
        engine.loadScene("level2");
    });
    HookRecorder::log().clear();

    runFrames(1);
    EXPECT_THAT(built, ElementsAre("level2"));
    EXPECT_THAT(HookRecorder::logOf({"frame", "afterFrame", "disable", "destroy", "create"}),
                ElementsAre("keeper:frame", "keptChild:frame", "old:frame", "keeper:afterFrame", "keptChild:afterFrame",
                            "old:afterFrame", "old:disable", "old:destroy", "from-level2:create"));
    EXPECT_EQ(engine.sceneName(), "level2");

    runFrames(1);
    EXPECT_EQ(HookRecorder::count("keeper:create"), 0);
    EXPECT_EQ(HookRecorder::count("keeper:start"), 0);
    EXPECT_EQ(HookRecorder::count("keeper:frame"), 2);
    EXPECT_EQ(HookRecorder::count("from-level2:start"), 1);
    ASSERT_NE(world().find("keeper/keptChild"), nullptr);
    EXPECT_EQ(world().find("old"), nullptr);
    EXPECT_EQ(world().objectCount(), 3u);
}

// Catches a missing or failing scene builder that is reported as a success.
TEST_F(EngineTest, LoadSceneNowReportsAMissingOrFailingBuilder)
{
    std::vector<engine::LogLevel> levels;
    const std::size_t hook = engine::Log::subscribe(
        [&](engine::LogLevel level, const std::string&, const std::string&) { levels.push_back(level); });
    recorded("old");

    EXPECT_FALSE(engine.loadSceneNow("nowhere"));
    engine.setSceneBuilder([](const std::string&) { return false; });
    EXPECT_FALSE(engine.loadSceneNow("broken"));
    engine::Log::unsubscribe(hook);

    EXPECT_THAT(levels, ElementsAre(engine::LogLevel::Error));
    EXPECT_EQ(world().objectCount(), 0u) << "the old scene is gone either way";
}

// Catches a quit that ends at once, or a later plain quit that hides an
// earlier failure status.
TEST_F(EngineTest, QuitEndsAfterTheFrameAndKeepsAFailureStatus)
{
    EXPECT_FALSE(engine.quitRequested());
    HookRecorder& a = recorded("a");
    a.on("frame", [this](HookRecorder&) { engine.requestQuit(3); });
    runFrames(1);
    EXPECT_EQ(HookRecorder::count("a:afterFrame"), 1) << "the current frame runs to its end";
    EXPECT_TRUE(engine.quitRequested());
    engine.requestQuit();
    EXPECT_EQ(engine.exitCode(), 3);
    a.on("frame", nullptr);
}

// Catches an engine that does not become current, or leaves a dangling
// current engine and world behind when it ends.
TEST_F(EngineTest, NewestEngineIsCurrentUntilItEnds)
{
    EXPECT_EQ(Engine::current(), &engine);
    EXPECT_EQ(engine::World::current(), &world());
    {
        Engine inner;
        EXPECT_EQ(Engine::current(), &inner);
        EXPECT_EQ(engine::World::current(), &inner.world());
    }
    EXPECT_EQ(Engine::current(), &engine);
    EXPECT_EQ(engine::World::current(), &world());
}

} // namespace
