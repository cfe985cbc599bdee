#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct BadLine {
    const char* what;
    const char* text;
    int line;
    const char* problem; // a piece of the expected message
};

class InputScriptParseErrorTest : public ::testing::TestWithParam<BadLine> {};

// Catches a bad script that is accepted (and then misplays), or an error
// that does not point at the file and line.
TEST_P(InputScriptParseErrorTest, NamesFileAndLine)
{
    const BadLine& c = GetParam();
    engine::InputScript script;
    std::string error;
    EXPECT_FALSE(script.parse(c.text, "moves.txt", error));
    EXPECT_EQ(error.rfind("moves.txt:" + std::to_string(c.line) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    EXPECT_TRUE(script.events().empty()) << "nothing of a refused script is kept";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputScriptParseErrorTest,
    ::testing::Values(BadLine{"TimeNotANumber", "0.5 down 1 2\nsoon up\n", 2, "'soon'"},
                      BadLine{"TimeWithTrailingText", "0.5s down 1 2\n", 1, "'0.5s'"},
                      BadLine{"NegativeTime", "-1 down 1 2\n", 1, "'-1'"},
                      BadLine{"InfiniteTime", "inf up\n", 1, "'inf'"},
                      BadLine{"OutOfOrder", "# comment\n1.0 down 1 2\n\n0.5 up\n", 4, "time order"},
                      BadLine{"NoEvent", "0.5\n", 1, "missing the event"},
                      BadLine{"DownWithOneCoordinate", "0.5 down 10\n", 1, "two pixel coordinates"},
                      BadLine{"MoveWithWords", "0.5 down 1 2\n0.6 move left up\n", 2, "two pixel coordinates"},
                      BadLine{"HugeCoordinate", "0.5 down 1e308 -1e308\n", 1, "within 1000000 pixels"},
                      BadLine{"HugeMove", "0.5 down 1 2\n0.6 move 3 -2e6\n", 2, "within 1000000 pixels"},
                      BadLine{"UpWithArguments", "0.5 up 3\n", 1, "'up' takes no arguments"},
                      BadLine{"ClickWithoutName", "0.5 click\n", 1, "'click'"},
                      BadLine{"KeyWithoutState", "0.5 key escape\n", 1, "'key'"},
                      BadLine{"KeyBadState", "0.5 key escape pressed\n", 1, "'key'"},
                      BadLine{"AdBadOutcome", "0.5 ad maybe\n", 1, "fill, nofill or closed"},
                      BadLine{"ScreenWithOneSide", "0 screen 540\n", 1, "'screen' takes a width and a height"},
                      BadLine{"ScreenOfNoSize", "0 screen 0 960\n", 1, "'screen' takes a width and a height"},
                      BadLine{"ScreenOfPartPixels", "0 screen 540.5 960\n", 1, "whole pixels"},
                      BadLine{"ScreenTooLarge", "0 screen 2000000 960\n", 1, "from 1 to 1000000"},
                      // Raw bytes of a binary file are shown escaped, never sent
                      // to the terminal as they are.
                      BadLine{"BinaryTime", "\x1b[2J\x01\xff up\n", 1, "'\\x1b[2J\\x01\\xff' is not a time"},
                      BadLine{"BinaryVerb", "0.5 \x1b]0;title\x07\n", 1, "unknown event '\\x1b]0;title\\x07'"},
                      BadLine{"UnknownVerb", "0.5 down 1 2\r\n0.6 tap 1 2\r\n", 2, "unknown event 'tap'"}),
    [](const ::testing::TestParamInfo<BadLine>& param) { return std::string(param.param.what); });

// Catches comments, blank lines or Windows line ends being read as events
// or shifting the line numbers.
TEST(InputScriptTest, SkipsCommentsAndBlankLines)
{
    engine::InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("# a drag\n\n0 down 1 2\r\n   \n  # indented comment\n0.5 move 3 4\r\n1 up", "s", error))
        << error;
    ASSERT_EQ(script.events().size(), 3u);
    EXPECT_EQ(script.events()[0].line, 3);
    EXPECT_EQ(script.events()[1].line, 6);
    EXPECT_EQ(script.events()[1].verb, "move");
    EXPECT_EQ(script.events()[1].arguments, (std::vector<std::string>{"3", "4"}));
    EXPECT_EQ(script.events()[2].time, 1.0);
}

// Catches a missing script file reported without its name.
TEST(InputScriptTest, MissingFileIsAnErrorNamingIt)
{
    const std::string file = (std::filesystem::temp_directory_path() / "crust-no-such-script.txt").string();
    engine::InputScript script;
    std::string error;
    EXPECT_FALSE(script.load(file, error));
    EXPECT_NE(error.find(file), std::string::npos) << error;
}

// Catches a script path that is no regular file being read (a device that
// never ends, a pipe that blocks until a writer comes, a folder read as an
// empty script) or a file too large for a script read whole into memory.
TEST(InputScriptTest, LoadRefusesWhatIsNoScriptFile)
{
    TempFolder temp;
    std::filesystem::create_directories(temp / "folder");
    ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0600), 0);
    {
        std::ofstream(temp / "huge.txt") << "0.5 up\n";
    }
    std::filesystem::resize_file(temp / "huge.txt", engine::InputScript::maxFileBytes + 1);
    {
        std::ofstream(temp / "largest.txt") << "0.5 up\n";
    }
    std::filesystem::resize_file(temp / "largest.txt", engine::InputScript::maxFileBytes);
    struct Case {
        std::string file;
        const char* problem;
        const char* kind; // whyNotARegularFile
    };
    const std::vector<Case> cases{
        {(temp / "folder").string(), "is a folder, not a regular file", "a folder"},
        {(temp / "pipe").string(), "is a named pipe, not a regular file", "a named pipe"},
        {"/dev/zero", "is a character device, not a regular file", "a character device"},
        {(temp / "absent.txt").string(), "cannot read the input script", "missing"},
        {(temp / "huge.txt").string(), "larger than 16 MiB", ""},
        // At the cap the file is read; its NUL padding is then no event.
        {(temp / "largest.txt").string(), ":2: ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        engine::InputScript script;
        std::string error;
        EXPECT_FALSE(script.load(c.file, error));
        EXPECT_EQ(error.rfind(c.file + ":", 0), 0u) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
        EXPECT_LT(error.size(), c.file.size() + 250) << "one short line, not the file's bytes";
        EXPECT_TRUE(script.events().empty());
        EXPECT_EQ(engine::InputScript::whyNotARegularFile(c.file), c.kind);
    }
}

// A real engine whose input step plays a script, at 1/8 s a frame.
class InputScriptPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Input::reset();
        engine_.addSystem(input_);
    }
    void TearDown() override
    {
        engine::InputScript::setCommandHandler("ad", nullptr);
        engine::Input::reset();
    }

    void play(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(script_.parse(text, "play.txt", error)) << error;
        input_.setScript(&script_);
    }
    void frame() { engine_.runFrame(0.125f); }

    // The script and the system outlive the engine, as in the game.
    engine::InputScript script_;
    engine::InputSystem input_;
    engine::Engine engine_;
};

// Catches events applied a frame early or late, out of file order, or not
// reaching the touches the game reads (phase, position, movement).
TEST_F(InputScriptPlaybackTest, EventsReachInputInTheFirstFrameAtTheirTime)
{
    play("0.125 down 10 20\n"
         "0.13 move 30 40\n"
         "0.25 move 50 40\n"
         "0.5 up\n");

    frame(); // t = 0.125: the press is exactly due
    ASSERT_EQ(engine::Input::touchCount(), 1);
    EXPECT_EQ(engine::Input::getTouch(0).phase, engine::TouchPhase::Began);
    EXPECT_EQ(engine::Input::getTouch(0).position, glm::vec2(10, 20));

    frame(); // t = 0.25: both moves, in order
    ASSERT_EQ(engine::Input::touchCount(), 1);
    EXPECT_EQ(engine::Input::getTouch(0).phase, engine::TouchPhase::Moved);
    EXPECT_EQ(engine::Input::getTouch(0).position, glm::vec2(50, 40));
    EXPECT_EQ(engine::Input::getTouch(0).deltaPosition, glm::vec2(40, 20));

    frame(); // t = 0.375: nothing due
    ASSERT_EQ(engine::Input::touchCount(), 1);
    EXPECT_EQ(engine::Input::getTouch(0).phase, engine::TouchPhase::Stationary);
    EXPECT_FALSE(script_.finished());

    frame(); // t = 0.5
    ASSERT_EQ(engine::Input::touchCount(), 1);
    EXPECT_EQ(engine::Input::getTouch(0).phase, engine::TouchPhase::Ended);
    EXPECT_TRUE(script_.finished());

    frame();
    EXPECT_EQ(engine::Input::touchCount(), 0);
}

// Catches an event just after a frame's time being applied in that frame.
TEST_F(InputScriptPlaybackTest, EventJustAfterAFrameWaitsForTheNext)
{
    play("0.126 down 1 1\n");
    frame();
    EXPECT_EQ(engine::Input::touchCount(), 0);
    frame();
    EXPECT_EQ(engine::Input::touchCount(), 1);
}

// Catches keys, clicks and the other verbs not reaching their receivers.
TEST_F(InputScriptPlaybackTest, KeysClicksAndHandledVerbsArePassedOn)
{
    std::vector<std::string> clicks;
    std::vector<std::string> ads;
    engine::Input::setClickHandler([&](const std::string& name) {
        clicks.push_back(name);
        return true;
    });
    engine::InputScript::setCommandHandler(
        "ad", [&](const engine::InputScript::Event& event) { ads.push_back(event.arguments.at(0)); });
    play("0.1 key escape down\n"
         "0.3 key escape up\n"
         "0.3 click btn_next\n"
         "0.4 ad nofill\n");

    frame();
    EXPECT_TRUE(engine::Input::keyHeld("escape"));
    EXPECT_TRUE(engine::Input::keyPressed("escape"));
    frame();
    EXPECT_TRUE(engine::Input::keyHeld("escape"));
    EXPECT_FALSE(engine::Input::keyPressed("escape")) << "pressed only in its first frame";
    EXPECT_TRUE(clicks.empty());
    frame();
    EXPECT_FALSE(engine::Input::keyHeld("escape"));
    EXPECT_EQ(clicks, std::vector<std::string>{"btn_next"});
    EXPECT_TRUE(ads.empty());
    frame();
    EXPECT_EQ(ads, std::vector<std::string>{"nofill"});
}

// Catches a click that finds nothing taken as a warning (a replay that did
// not do what its script says then passed): the run ends with status 3 and
// an error at the script's file and line; a click that was taken does not.
TEST_F(InputScriptPlaybackTest, AClickThatFindsNothingEndsTheRun)
{
    engine::Input::setClickHandler([](const std::string& name) { return name == "btn_next"; });
    play("0.1 click btn_next\n"
         "0.2 click btn_nxet\n");
    LogCapture log;
    frame();
    EXPECT_FALSE(engine_.quitRequested());
    frame();
    EXPECT_TRUE(engine_.quitRequested());
    EXPECT_EQ(engine_.exitCode(), 3);
    EXPECT_EQ(log.of(engine::LogLevel::Error),
              std::vector<std::string>{"play.txt:2: click: no UI object named 'btn_nxet' on the top view"});
}

} // namespace
