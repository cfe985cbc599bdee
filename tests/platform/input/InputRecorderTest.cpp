#include "platform/input/InputRecorder.h"

#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/TouchTracker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Input;

struct Frame {
    std::function<void()> act; // what the device did before the frame settled
    std::vector<std::string> written;
};

// Catches a recording that misplaces what the game saw: a touch written at
// a rounded position or in another frame, a key pressed and released inside
// one frame lost, the steering keys written on top of the drag they made,
// or a script the reader then refuses.
TEST(InputRecorderTest, WritesWhatTheGameSawAsAScriptThatReadsBack)
{
    TempFolder folder;
    Input::reset();
    engine::Screen::setSize(540, 960);
    engine::TouchTracker& tracker = Input::tracker();
    const std::vector<Frame> frames{
        {[&] {
             tracker.press(0, {10.25f, 20.5f});
         },
         {"screen 540 960", "down 10.25 20.5"}},
        {[&] {
             tracker.move(0, {11.1f, 20.5f});
         },
         {"move 11.1000004 20.5"}},
        {[] {}, {}},
        {[&] { tracker.release(0); }, {"up"}},
        {[] { Input::setKey("escape", true); }, {"key escape down"}},
        {[] { Input::setKey("escape", false); }, {"key escape up"}},
        {[] { Input::setKey("left", true); }, {}},
        {[] {
             Input::setKey("escape", true);
             Input::setKey("escape", false);
         },
         {"key escape down", "key escape up"}},
        {[] { engine::Screen::setSize(720, 1280); }, {"screen 720 1280"}},
    };
    engine::InputRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(folder / "r.txt", error)) << error;
    double now = 0.0;
    std::vector<std::string> expected{"0.000000 ad manual"};
    std::vector<double> frameTimes;
    for (const Frame& frame : frames) {
        now += 1.0 / 60.0;
        frameTimes.push_back(now);
        frame.act();
        Input::advanceFrame();
        recorder.recordFrame(now);
        for (const std::string& line : frame.written)
            expected.push_back(line);
    }
    ASSERT_TRUE(recorder.close(error)) << error;

    engine::InputScript script;
    ASSERT_TRUE(script.load((folder / "r.txt").string(), error)) << error;
    std::vector<std::string> read;
    for (const engine::InputScript::Event& event : script.events()) {
        std::string text = event.verb;
        for (const std::string& argument : event.arguments)
            text += " " + argument;
        read.push_back(text);
    }
    std::vector<std::string> verbsExpected;
    for (std::size_t i = 0; i < expected.size(); ++i)
        verbsExpected.push_back(i == 0 ? "ad manual" : expected[i]);
    EXPECT_EQ(read, verbsExpected);
    // Each event is due in the frame that saw it and not in the one before.
    std::size_t event = 1;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        for (std::size_t n = 0; n < frames[f].written.size(); ++n, ++event) {
            ASSERT_LT(event, script.events().size());
            EXPECT_LE(script.events()[event].time, frameTimes[f]) << read[event];
            if (f > 0) {
                EXPECT_GT(script.events()[event].time, frameTimes[f - 1]) << read[event];
            }
        }
    }
    Input::reset();
}

// Catches a recording that writes into a pipe or a folder (a pipe would
// block the game for good).
TEST(InputRecorderTest, RefusesWhatIsNoRegularFile)
{
    TempFolder folder;
    engine::InputRecorder recorder;
    std::string error;
    EXPECT_FALSE(recorder.open(folder.path(), error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
}

} // namespace
