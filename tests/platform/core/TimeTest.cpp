#include "support/EngineFixture.h"
#include "support/HookRecorder.h"

#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Time;

using TimeTest = EngineFixture;

// Catches an engine that does not start the clock afresh.
TEST_F(TimeTest, ClockStartsAtZeroWithTheDefaults)
{
    EXPECT_EQ(Time::time(), 0.0);
    EXPECT_EQ(Time::unscaledTime(), 0.0);
    EXPECT_EQ(Time::frameCount(), 0u);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    EXPECT_FALSE(Time::inPhysicsStep());
}

// Catches scaled and unscaled time mixed up: the scale slows game time and
// the frame delta, never the unscaled ones.
TEST_F(TimeTest, TimeScaleSlowsGameTimeOnly)
{
    runFrames(30);
    Time::setTimeScale(0.5f);
    runFrames(30);

    EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-5);
    EXPECT_NEAR(Time::time(), 0.75, 1e-5);
    EXPECT_FLOAT_EQ(Time::deltaTime(), frameTime * 0.5f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), frameTime);
    EXPECT_EQ(Time::frameCount(), 60u);
}

// Catches time since start that adds the wrong deltas when frames differ.
TEST_F(TimeTest, TimeSinceStartAddsEveryFrame)
{
    const float frames[] = {0.01f, 0.1f, 0.033f, 0.5f};
    double sum = 0.0;
    for (const float f : frames) {
        engine.runFrame(f);
        sum += f;
        EXPECT_FLOAT_EQ(Time::deltaTime(), f);
    }
    EXPECT_NEAR(Time::time(), sum, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), sum, 1e-6);
    EXPECT_EQ(Time::frameCount(), 4u);
}

// Catches a negative time scale (time running backwards) or a zero fixed
// step (an endless step loop).
TEST_F(TimeTest, SettersRefuseImpossibleValues)
{
    Time::setTimeScale(-1.0f);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Time::setFixedDeltaTime(0.0f);
    EXPECT_GT(Time::fixedDeltaTime(), 0.0f);
    Time::setFixedDeltaTime(0.01f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
}

// Catches deltaTime inside physics-step hooks that is the frame's delta
// instead of the fixed step, or a step flag left set outside the steps.
TEST_F(TimeTest, DeltaTimeInsidePhysicsStepHooksIsTheFixedStep)
{
    HookRecorder& r = recorded("r");
    std::vector<float> stepDeltas;
    std::vector<float> frameDeltas;
    std::vector<bool> stepFlags;
    r.on("physicsStep", [&](HookRecorder&) {
        stepDeltas.push_back(Time::deltaTime());
        stepFlags.push_back(Time::inPhysicsStep());
    });
    r.on("frame", [&](HookRecorder&) {
        frameDeltas.push_back(Time::deltaTime());
        stepFlags.push_back(Time::inPhysicsStep());
    });
    Time::setTimeScale(2.0f);

    runFrames(1, 0.05f);
    r.on("physicsStep", nullptr);
    r.on("frame", nullptr);

    ASSERT_EQ(stepDeltas.size(), 5u);
    for (const float d : stepDeltas)
        EXPECT_FLOAT_EQ(d, 0.02f);
    ASSERT_EQ(frameDeltas.size(), 1u);
    EXPECT_FLOAT_EQ(frameDeltas[0], 0.1f);
    EXPECT_EQ(stepFlags, std::vector<bool>({true, true, true, true, true, false}));
    EXPECT_FALSE(Time::inPhysicsStep());
}

} // namespace
