#include "platform/input/Input.h"
#include "platform/input/TouchTracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Input;
using engine::TouchPhase;

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::reset(); }
    void TearDown() override { Input::reset(); }

    // The frame's touches as "finger:phase".
    static std::vector<std::string> seen()
    {
        std::vector<std::string> out;
        for (const engine::Touch& t : Input::touches())
            out.push_back(std::to_string(t.fingerId) + ":" + engine::touchPhaseName(t.phase));
        return out;
    }
    static void frame() { Input::advanceFrame(); }
};

// Catches an overlay (an ad card) that lets the game see touches, keys or
// clicks meant for it: a finger held when it came reads cancelled once and
// then not at all, a finger pressed while it shows stays the overlay's
// until it ends (also after the overlay has gone), and the game sees new
// presses again once it has gone.
TEST_F(InputTest, AnOverlayOwnsEveryTouchKeyAndClickWhileItShows)
{
    engine::TouchTracker& tracker = Input::tracker();
    int clicks = 0;
    Input::setClickHandler([&clicks](const std::string&) {
        ++clicks;
        return true;
    });
    tracker.press(0, {10, 10});
    frame();
    EXPECT_EQ(seen(), std::vector<std::string>{"0:began"});

    Input::setOverlayShowing(true);
    Input::setKey("escape", true);
    tracker.move(0, {20, 10});
    tracker.press(1, {30, 30});
    frame();
    EXPECT_EQ(seen(), std::vector<std::string>{"0:cancelled"});
    EXPECT_EQ(Input::tracker().touches().size(), 2u) << "the overlay still reads the device";
    EXPECT_FALSE(Input::keyPressed("escape"));
    EXPECT_FALSE(Input::keyHeld("escape"));
    EXPECT_TRUE(Input::clickNamed("btn_back")) << "refused, not unknown";
    EXPECT_EQ(clicks, 0);

    tracker.move(0, {25, 10});
    frame();
    EXPECT_TRUE(seen().empty());

    Input::setOverlayShowing(false);
    Input::setKey("escape", false);
    tracker.move(1, {35, 30});
    frame();
    EXPECT_TRUE(seen().empty()) << "fingers the overlay took stay its own until they end";
    tracker.release(0);
    tracker.release(1);
    frame();
    EXPECT_TRUE(seen().empty());
    frame();
    tracker.press(0, {40, 40});
    frame();
    EXPECT_EQ(seen(), std::vector<std::string>{"0:began"});
    EXPECT_TRUE(Input::clickNamed("btn_back"));
    EXPECT_EQ(clicks, 1);
}

} // namespace
