#include "platform/core/Engine.h"
#include "platform/core/EngineSystem.h"
#include "platform/device/DebugKeys.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Input;

// The real loop with its input step, the keys, and a probe that reads the
// switch at the render step after them, as the renderer does.
class DebugKeysTest : public ::testing::Test {
protected:
    struct Probe : engine::EngineSystem {
        const bool* watched = nullptr;
        std::vector<bool> seen;
        void render() override { seen.push_back(*watched); }
    };

    DebugKeysTest()
    {
        Input::reset();
        engine_.addSystem(input_);
        engine_.addSystem(keys_);
        probe_.watched = &overlay_;
        engine_.addSystem(probe_);
        keys_.bind("f3", [this] { overlay_ = !overlay_; });
        keys_.bind("f4", [this] { ++f4Presses_; });
    }
    ~DebugKeysTest() override { Input::reset(); }

    void frame() { engine_.runFrame(1.0f / 60.0f); }

    engine::Engine engine_;
    engine::InputSystem input_;
    engine::DebugKeys keys_;
    Probe probe_;
    bool overlay_ = false;
    int f4Presses_ = 0;
};

// Catches a toggle that repeats while the key is held, that is lost or
// shows a frame late, and a key that fires another key's action.
TEST_F(DebugKeysTest, EachPressTogglesOnceInItsOwnFrame)
{
    frame();
    Input::setKey("f3", true); // pressed before this frame's input step
    frame();
    frame(); // still held
    Input::setKey("f3", false);
    frame();
    Input::setKey("f3", true);
    frame();
    Input::setKey("escape", true);
    frame();
    EXPECT_EQ(probe_.seen, (std::vector<bool>{false, true, true, true, false, false}));
    EXPECT_EQ(f4Presses_, 0);
}

// Catches a second binding of a key that adds to the first instead of
// replacing it, and an empty action that is still called.
TEST_F(DebugKeysTest, BindingAgainReplacesAndEmptyUnbinds)
{
    int replaced = 0;
    keys_.bind("f4", [&] { ++replaced; });
    keys_.bind("f3", {});
    Input::setKey("f3", true);
    Input::setKey("f4", true);
    frame();
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(f4Presses_, 0);
    EXPECT_FALSE(overlay_);
}

} // namespace
