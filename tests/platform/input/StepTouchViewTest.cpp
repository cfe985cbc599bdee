#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/StepTouchView.h"
#include "platform/input/TouchTracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Input;
using engine::Touch;
using engine::TouchPhase;

// What the first touch looked like to one hook call; no touch reads as an
// empty phase name.
struct Seen {
    std::uint64_t frame = 0;
    std::string phase;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
};

Seen firstTouch()
{
    Seen seen;
    seen.frame = engine::Time::frameCount();
    if (Input::touchCount() > 0) {
        const Touch touch = Input::getTouch(0);
        seen.phase = engine::touchPhaseName(touch.phase);
        seen.position = touch.position;
        seen.delta = touch.deltaPosition;
    }
    return seen;
}

// Reads the first touch as the player does in its physics step, and as a
// frame hook does.
class TouchReader : public engine::Component {
public:
    std::vector<Seen> steps;
    std::vector<Seen> frames;
    void onPhysicsStep() override { steps.push_back(firstTouch()); }
    void onFrame() override { frames.push_back(firstTouch()); }
};

// A real headless loop at 60 frames a second with 0.02 s steps: one frame
// in six runs no physics step.
class StepTouchViewTest : public ::testing::Test {
protected:
    static constexpr float frameTime = 1.0f / 60.0f;

    void SetUp() override
    {
        Input::reset();
        engine_.addSystem(input_);
        reader_ = engine_.world().createObject("reader").addComponent<TouchReader>();
        frame(); // starts the reader
        reader_->steps.clear();
        reader_->frames.clear();
    }
    void TearDown() override { Input::reset(); }

    void frame() { engine_.runFrame(frameTime); }

    // The phases other than moved and stationary, in order, once per frame
    // (every step of one frame sees the same touches).
    static std::vector<Seen> phaseChanges(const std::vector<Seen>& seen)
    {
        std::vector<Seen> out;
        std::uint64_t lastFrame = 0;
        for (const Seen& s : seen) {
            if (s.frame == lastFrame)
                continue;
            lastFrame = s.frame;
            if (s.phase == "began" || s.phase == "ended" || s.phase == "cancelled")
                out.push_back(s);
        }
        return out;
    }

    engine::InputSystem input_;
    engine::Engine engine_;
    TouchReader* reader_ = nullptr;
};

// Catches a tap that begins in a frame without a physics step never being
// seen as began by the steps (4 taps in 12 were lost), and a carried tap
// losing its end or its place in the order. The frame hooks keep seeing
// each phase in its own frame.
TEST_F(StepTouchViewTest, EveryTapReachesThePhysicsStepsAsBeganThenEnded)
{
    const int taps = 12;
    int tapsInFramesWithoutStep = 0;
    for (int tap = 0; tap < taps; ++tap) {
        const glm::vec2 at(100.0f, 100.0f + 10.0f * static_cast<float>(tap));
        // 7 frames apart, so the taps begin at every place of the six-frame
        // step pattern; held 0 (press and release before one frame), 1 or 2
        // frames.
        const int held = tap % 3;
        Input::tracker().press(0, at);
        if (held == 0)
            Input::tracker().release(0);
        frame();
        if (engine_.stepsLastFrame() == 0)
            ++tapsInFramesWithoutStep;
        for (int f = 1; f < 7; ++f) {
            if (f == held)
                Input::tracker().release(0);
            frame();
        }
    }
    ASSERT_GE(tapsInFramesWithoutStep, 2) << "the fixture must cover taps that begin in a frame without a step";

    const std::vector<Seen> steps = phaseChanges(reader_->steps);
    const std::vector<Seen> frames = phaseChanges(reader_->frames);
    ASSERT_EQ(steps.size(), 2u * taps);
    ASSERT_EQ(frames.size(), 2u * taps);
    for (int tap = 0; tap < taps; ++tap) {
        SCOPED_TRACE("tap " + std::to_string(tap));
        const glm::vec2 at(100.0f, 100.0f + 10.0f * static_cast<float>(tap));
        const std::size_t i = 2 * static_cast<std::size_t>(tap);
        EXPECT_EQ(steps[i].phase, "began");
        EXPECT_EQ(steps[i].position, at);
        EXPECT_EQ(steps[i].delta, glm::vec2(0.0f));
        EXPECT_EQ(steps[i + 1].phase, "ended");
        EXPECT_EQ(frames[i].phase, "began");
        EXPECT_EQ(frames[i + 1].phase, "ended");
        EXPECT_EQ(frames[i + 1].frame, frames[i].frame + static_cast<std::uint64_t>(std::max(1, tap % 3)));
    }
}

// Catches the movement of a frame without a step lost to every step (a
// drag then turned less at 59 frames a second than at 50), or movement
// counted twice when one frame runs two steps: at any frame rate the steps
// together see the whole drag, each pixel once, and each step sees a moving
// touch where the frame has it.
TEST_F(StepTouchViewTest, StepsSeeEveryPixelOfADragOnce)
{
    for (const float frameSeconds : {1.0f / 60.0f, 1.0f / 59.0f, 1.0f / 144.0f, 1.0f / 45.0f, 1.0f / 24.0f}) {
        SCOPED_TRACE(1.0f / frameSeconds);
        Input::tracker().press(0, {100, 500});
        engine_.runFrame(frameSeconds);
        reader_->steps.clear();
        reader_->frames.clear();
        float x = 100.0f;
        for (int f = 0; f < 40; ++f) {
            x += 10.0f;
            Input::tracker().move(0, {x, 500});
            engine_.runFrame(frameSeconds);
        }
        // Held still until every step has seen what was left.
        for (int f = 0; f < 4; ++f)
            engine_.runFrame(frameSeconds);
        float seen = 0.0f;
        for (const Seen& s : reader_->steps) {
            if (s.phase != "moved")
                continue; // a carried press reads where it was pressed
            seen += s.delta.x;
            const Seen& inFrame = reader_->frames.at(s.frame - reader_->frames.front().frame);
            EXPECT_EQ(s.position, inFrame.position) << "frame " << s.frame;
        }
        EXPECT_FLOAT_EQ(seen, 400.0f);
        Input::tracker().release(0);
        engine_.runFrame(frameSeconds);
        engine_.runFrame(frameSeconds);
    }
}

// Catches taps piling up without bound while no step runs (time scale 0),
// or the latest of them being dropped rather than the oldest.
TEST_F(StepTouchViewTest, TapsWhileNoStepRunsAreBoundedAndTheLatestIsKept)
{
    engine::Time::setTimeScale(0.0f);
    for (int tap = 0; tap < 50; ++tap) {
        Input::tracker().press(0, {200, static_cast<float>(tap)});
        frame();
        Input::tracker().release(0);
        frame();
    }
    ASSERT_TRUE(reader_->steps.empty());
    engine::Time::setTimeScale(1.0f);
    for (int f = 0; f < 30; ++f)
        frame();
    const std::vector<Seen> steps = phaseChanges(reader_->steps);
    ASSERT_GE(steps.size(), 2u);
    EXPECT_LE(steps.size(), engine::StepTouchView::maxKeptPhases);
    EXPECT_EQ(steps.front().phase, "began");
    EXPECT_EQ(steps[steps.size() - 2].phase, "began");
    EXPECT_EQ(steps[steps.size() - 2].position, glm::vec2(200, 49));
    EXPECT_EQ(steps.back().phase, "ended");
}

} // namespace
