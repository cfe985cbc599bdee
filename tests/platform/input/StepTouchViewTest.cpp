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

// Catches a carried phase that makes the steps see movement summed over
// frames (a turn twice as sharp after a frame without a step) or movement
// of another frame: a moving touch reads in every step with its own
// frame's movement.
TEST_F(StepTouchViewTest, StepsSeeEachFramesOwnMovement)
{
    Input::tracker().press(0, {100, 500});
    frame();
    float x = 100.0f;
    for (int f = 0; f < 30; ++f) {
        x += 10.0f;
        Input::tracker().move(0, {x, 500});
        frame();
    }
    int moved = 0;
    for (const Seen& s : reader_->steps) {
        if (s.phase != "moved")
            continue;
        ++moved;
        EXPECT_EQ(s.delta, glm::vec2(10.0f, 0.0f)) << "frame " << s.frame;
        const Seen& inFrame = reader_->frames.at(s.frame - reader_->frames.front().frame);
        EXPECT_EQ(s.position, inFrame.position) << "frame " << s.frame;
    }
    EXPECT_GE(moved, 20);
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
