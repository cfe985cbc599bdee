#include "platform/input/InputSystem.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/TouchSource.h"
#include "platform/input/TouchTracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Presses finger 5 in its first frame, moves it 10 pixels right each frame after.
class Hand final : public engine::TouchSource {
public:
    int frames = 0;
    void feedTouches(engine::TouchTracker& tracker) override
    {
        if (frames == 0)
            tracker.press(5, {100.0f, 200.0f});
        else
            tracker.move(5, {100.0f + 10.0f * static_cast<float>(frames), 200.0f});
        ++frames;
    }
};

class InputSystemTest : public ::testing::Test {
protected:
    InputSystemTest() { engine::Input::reset(); }
    ~InputSystemTest() override { engine::Input::reset(); }
};

// Catches a touch source fed after the frame's touches were settled (its
// press would show a frame late, its moves one frame behind), or not fed
// every frame: its press is the touch of that very frame, and each move is
// that frame's movement.
TEST_F(InputSystemTest, ATouchSourceFeedsTheFrameItRunsIn)
{
    engine::Engine engine;
    engine::InputSystem input;
    Hand hand;
    input.setTouchSource(&hand);
    engine.addSystem(input);
    engine.runFrame(1.0f / 60.0f);
    ASSERT_EQ(engine::Input::touchCount(), 1);
    EXPECT_EQ(engine::Input::getTouch(0).fingerId, 5);
    EXPECT_EQ(engine::Input::getTouch(0).phase, engine::TouchPhase::Began);
    for (int i = 1; i < 4; ++i) {
        engine.runFrame(1.0f / 60.0f);
        ASSERT_EQ(engine::Input::touchCount(), 1);
        EXPECT_EQ(engine::Input::getTouch(0).phase, engine::TouchPhase::Moved);
        EXPECT_FLOAT_EQ(engine::Input::getTouch(0).deltaPosition.x, 10.0f);
        EXPECT_FLOAT_EQ(engine::Input::getTouch(0).position.x, 100.0f + 10.0f * static_cast<float>(i));
    }
    EXPECT_EQ(hand.frames, 4);
    engine.removeSystem(input);
}

// Catches the source and a script stepping on each other: both feed the
// same frame, the script first, and their fingers stay apart.
TEST_F(InputSystemTest, AScriptAndASourceFeedTheSameFrame)
{
    engine::Engine engine;
    engine::InputSystem input;
    engine::InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("0 down 10 10\n", "script", error)) << error;
    Hand hand;
    input.setScript(&script);
    input.setTouchSource(&hand);
    engine.addSystem(input);
    engine.runFrame(1.0f / 60.0f);
    ASSERT_EQ(engine::Input::touchCount(), 2);
    EXPECT_EQ(engine::Input::getTouch(0).fingerId, 0);
    EXPECT_EQ(engine::Input::getTouch(1).fingerId, 5);
    engine.removeSystem(input);
}

} // namespace
