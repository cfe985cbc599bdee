#include "support/EndingTrack.h"
#include "support/FileSizeLimit.h"
#include "support/FreshGameStart.h"
#include "support/GameProcess.h"
#include "support/PinnedLevel.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using game_process::binary;

// Runs the real game binary in a fresh temporary folder (its working
// folder and, through --data-dir, its persistent data folder).
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {}

    using Result = game_process::Result;

    // Runs in `workingFolder` (under the test folder) with these arguments.
    Result run(const std::string& workingFolder, const std::vector<std::string>& arguments)
    {
        return game_process::run(folder_ / workingFolder, arguments);
    }

    // Starts the game on the demo scene for a day of game time, its trace in
    // `trace`, and waits until that trace names the scene (a cap, not a
    // measure of speed: a start that never comes fails the test instead of
    // hanging it). `started` says whether it came; the caller ends the child.
    pid_t startDayLongGame(const fs::path& trace, const std::string& data, bool& started, bool withoutCore = false)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            if (withoutCore) {
                const rlimit noCore{0, 0};
                ::setrlimit(RLIMIT_CORE, &noCore);
            }
            ::freopen("/dev/null", "w", stderr);
            ::execl(binary, binary, "--headless", "--seconds", "86400", "--trace", trace.c_str(), "--data-dir",
                    data.c_str(), "--scene", "Demo", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        started = false;
        for (int i = 0; child > 0 && i < 600 && !started; ++i) {
            started = readFile(trace).find("\"kind\":\"scene\"") != std::string::npos;
            if (!started)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return child;
    }

    TempFolder folder_;
};

// Catches anything that makes a headless run depend on the clock, the
// machine or chance (the same command must give the same trace, byte for
// byte), and a relative --trace path resolved against the data folder.
TEST_F(ApplicationTest, HeadlessRunsGiveIdenticalTraces)
{
    const std::vector<std::string> arguments{"--headless", "--seconds", "2",       "--trace", "t.jsonl",
                                             "--data-dir", "data",      "--scene", "Demo"};
    const Result first = run("first", arguments);
    const Result second = run("second", arguments);
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    ASSERT_EQ(second.exitCode, 0) << second.errors;

    const std::string trace = readFile(folder_ / "first/t.jsonl");
    ASSERT_FALSE(trace.empty()) << "the trace goes where it was asked for, next to the working folder";
    EXPECT_EQ(trace, readFile(folder_ / "second/t.jsonl"));
    EXPECT_NE(trace.find("\"kind\":\"scene\",\"name\":\"Demo\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"kind\":\"demo\""), std::string::npos) << "the demo scene ran";
    EXPECT_NE(trace.find("\"kind\":\"end\",\"frames\":120"), std::string::npos) << "two seconds at 60 frames a second";
    // Catches a run ended by its time limit that leaves no quit line.
    EXPECT_NE(trace.find("{\"t\":2,\"f\":120,\"kind\":\"quit\"}\n{\"t\":2,\"f\":120,\"kind\":\"end\""),
              std::string::npos)
        << trace;
}

// Catches a scripted input file that is not played, or played without
// showing up in the trace.
TEST_F(ApplicationTest, InputScriptIsPlayedIntoTheTrace)
{
    {
        std::ofstream(folder_ / "moves.txt") << "0.5 down 270 480\n0.6 move 300 480\n1.0 up\n";
    }
    const Result result = run("run", {"--headless", "--seconds", "1.5", "--input", "../moves.txt", "--trace", "t.jsonl",
                                      "--data-dir", "data", "--scene", "Demo"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::string trace = readFile(folder_ / "run/t.jsonl");
    EXPECT_NE(trace.find("\"kind\":\"input\",\"verb\":\"down\",\"arg0\":\"270\",\"arg1\":\"480\""), std::string::npos)
        << trace;
    EXPECT_NE(trace.find("\"kind\":\"input\",\"verb\":\"up\""), std::string::npos) << trace;
}

// Catches a --perf report that miscounts the run: two headless seconds are
// 120 frames and 100 physics steps of 0.02 s, and a headless run draws
// nothing. Without --perf the trace has no perf line (it holds clock times,
// which would break identical traces).
TEST_F(ApplicationTest, PerfReportsTheFramesAndStepsOfTheRun)
{
    const Result result = run("perf", {"--headless", "--seconds", "2", "--perf", "--trace", "t.jsonl", "--data-dir",
                                       "data", "--scene", "Demo"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.output.find("perf: 120 frames; frame time p50 "), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("; 100 physics steps; 0.0 draw calls per frame"), std::string::npos) << result.output;
    const std::string trace = readFile(folder_ / "perf/t.jsonl");
    EXPECT_NE(trace.find("\"kind\":\"perf\",\"frames\":120,\"p50_ms\":"), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"physics_steps\":100,\"draw_calls\":0}"), std::string::npos) << trace;

    const Result plain =
        run("plain", {"--headless", "--seconds", "2", "--trace", "t.jsonl", "--data-dir", "data", "--scene", "Demo"});
    ASSERT_EQ(plain.exitCode, 0) << plain.errors;
    EXPECT_EQ(plain.output.find("perf:"), std::string::npos);
    EXPECT_EQ(readFile(folder_ / "plain/t.jsonl").find("\"kind\":\"perf\""), std::string::npos);
}

// Catches bad arguments that start the game anyway, or exit with another
// status than 2, or without a one-line reason.
TEST_F(ApplicationTest, BadArgumentsExitWithTwo)
{
    const std::vector<std::vector<std::string>> cases{
        {"--bogus"},
        {"--headless", "--seconds", "soon"},
        {"--headless", "--resources", "/nonexistent/crust-resources"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.back());
        const Result result = run("run", arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.errors.rfind("crust-courier: ", 0), 0u) << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
        EXPECT_NE(result.errors.find(arguments.back()), std::string::npos) << result.errors;
    }
}

// Catches a resource or data error that exits 0 (or crashes) instead of
// exiting 3 with a message naming the scene or file and line; the bad scene
// also shows that a --resources root is searched.
TEST_F(ApplicationTest, MissingOrBadSceneOrBadInputScriptExitsWithThree)
{
    {
        std::ofstream(folder_ / "bad.txt") << "0.5 down 270 480\n0.6 wiggle\n";
    }
    const Result missingScene = run("scene", {"--headless", "--seconds", "1", "--scene", "Nope", "--data-dir", "data"});
    EXPECT_EQ(missingScene.exitCode, 3);
    EXPECT_NE(missingScene.errors.find("'Nope'"), std::string::npos) << missingScene.errors;

    fs::create_directories(folder_ / "extra/Scenes");
    {
        std::ofstream(folder_ / "extra/Scenes/Bad.scene")
            << "<scene>\n  <object name=\"a\" position=\"1 2\"/>\n</scene>\n";
    }
    const Result badScene = run("bad-scene", {"--headless", "--seconds", "1", "--resources", "../extra", "--scene",
                                              "Bad", "--data-dir", "data"});
    EXPECT_EQ(badScene.exitCode, 3);
    EXPECT_NE(badScene.errors.find("Bad.scene:2: "), std::string::npos) << badScene.errors;

    const std::string script = (folder_ / "bad.txt").string();
    const Result badScript = run("script", {"--headless", "--seconds", "1", "--input", script, "--data-dir", "data"});
    EXPECT_EQ(badScript.exitCode, 3);
    EXPECT_NE(badScript.errors.find(script + ":2: "), std::string::npos) << badScript.errors;
}

// Catches scripted clicks that never reach the canvas UI: a click on a
// canvas button that cannot be pressed is refused by the canvas itself, not
// reported as a name that no UI object has; and a click that finds nothing
// ends the run with status 3 at the script's file and line, not a warning
// and a run that passes.
TEST_F(ApplicationTest, ScriptedClicksReachCanvasButtons)
{
    fs::create_directories(folder_ / "extra/Scenes");
    {
        std::ofstream(folder_ / "extra/Scenes/Buttons.scene")
            << "<scene>\n"
               "  <object name=\"ui\">\n"
               "    <component type=\"Canvas\" renderMode=\"0\" sortingOrder=\"0\"/>\n"
               "    <object name=\"btn_locked\">\n"
               "      <component type=\"RectLayout\" sizeDelta=\"200 80\"/>\n"
               "      <component type=\"CanvasImage\" color=\"1 1 1 1\"/>\n"
               "      <component type=\"CanvasButton\" interactable=\"false\"/>\n"
               "    </object>\n"
               "  </object>\n"
               "</scene>\n";
        std::ofstream(folder_ / "clicks.txt") << "0.5 click btn_locked\n0.6 click btn_nowhere\n";
    }
    const Result result =
        run("clicks", {"--headless", "--seconds", "1", "--resources", "../extra", "--scene", "Buttons", "--input",
                       (folder_ / "clicks.txt").string(), "--data-dir", "data"});
    EXPECT_EQ(result.exitCode, 3) << result.errors;
    EXPECT_NE(result.errors.find("click: button 'btn_locked' is not interactable"), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.find("no UI object named 'btn_locked'"), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("[error] " + (folder_ / "clicks.txt").string() +
                                 ":2: click: no UI object named 'btn_nowhere'"),
              std::string::npos)
        << result.errors;
}

// Catches a failed start whose trace names a scene that never stood, or
// ends without the quit line and its status.
TEST_F(ApplicationTest, AFailedStartEndsItsTraceWithQuitAndStatus)
{
    {
        std::ofstream(folder_ / "bad.txt") << "0.5 wiggle\n";
    }
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
    };
    const std::vector<Case> cases{
        {"missing scene", {"--scene", "Nope"}},
        {"bad input script", {"--input", (folder_ / "bad.txt").string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments{"--headless", "--seconds", "1", "--trace", "t.jsonl", "--data-dir", "data"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Result result = run("run", arguments);
        EXPECT_EQ(result.exitCode, 3) << result.errors;
        const std::string trace = readFile(folder_ / "run/t.jsonl");
        EXPECT_EQ(trace.find("\"kind\":\"scene\""), std::string::npos) << trace;
        EXPECT_NE(trace.find("\"kind\":\"log\",\"level\":\"error\""), std::string::npos) << trace;
        std::vector<std::string> lines;
        std::istringstream in(trace);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        ASSERT_GE(lines.size(), 2u) << trace;
        EXPECT_NE(lines[lines.size() - 2].find("\"kind\":\"quit\",\"status\":3}"), std::string::npos) << trace;
        EXPECT_NE(lines.back().find("\"kind\":\"end\""), std::string::npos) << trace;
    }
}

// Catches a script path that is no file being read (a device without end,
// a pipe that blocks, a folder read as an empty script), and a script too
// large to be one being read into memory.
TEST_F(ApplicationTest, AnInputThatIsNoScriptFileIsRefused)
{
    fs::create_directories(folder_ / "folder");
    ASSERT_EQ(::mkfifo((folder_ / "pipe").c_str(), 0600), 0);
    {
        std::ofstream(folder_ / "huge.txt") << "0.5 up\n";
    }
    fs::resize_file(folder_ / "huge.txt", (16u << 20) + 1);
    struct Case {
        std::string input;
        int exitCode;
        const char* problem;
    };
    const std::vector<Case> cases{
        {(folder_ / "folder").string(), 2, "is a folder, not a regular file"},
        {(folder_ / "pipe").string(), 2, "is a named pipe, not a regular file"},
        {"/dev/zero", 2, "is a character device, not a regular file"},
        {(folder_ / "absent.txt").string(), 2, "does not exist"},
        {(folder_ / "huge.txt").string(), 3, "larger than 16 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const Result result = run("run", {"--headless", "--seconds", "1", "--input", c.input, "--data-dir", "data"});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.errors;
        EXPECT_NE(result.errors.find(c.input), std::string::npos) << result.errors;
        EXPECT_NE(result.errors.find(c.problem), std::string::npos) << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    }
}

// Catches a trace that truncates the input script because it names the
// same file in another way (a link, another spelling of the path).
TEST_F(ApplicationTest, ATraceThatIsTheInputFileIsRefused)
{
    const std::string script = "0.5 down 270 480\n1.0 up\n";
    {
        std::ofstream(folder_ / "moves.txt") << script;
    }
    fs::create_symlink(folder_ / "moves.txt", folder_ / "link.txt");
    fs::create_hard_link(folder_ / "moves.txt", folder_ / "hard.txt");
    for (const std::string trace : {"../moves.txt", "./../run/../moves.txt", "../link.txt", "../hard.txt"}) {
        SCOPED_TRACE(trace);
        const Result result = run(
            "run", {"--headless", "--seconds", "1", "--input", "../moves.txt", "--trace", trace, "--data-dir", "data"});
        EXPECT_EQ(result.exitCode, 2) << result.errors;
        EXPECT_NE(result.errors.find("is the --input file"), std::string::npos) << result.errors;
        EXPECT_EQ(readFile(folder_ / "moves.txt"), script);
    }
}

// Catches a trace that cannot even be opened taken for a bad argument (exit
// 2) with no reason given: it is a data error, exit 3, with the system's
// reason.
TEST_F(ApplicationTest, ATraceThatCannotBeOpenedExitsWithThreeAndSaysWhy)
{
    const Result result =
        run("run", {"--headless", "--seconds", "1", "--trace", "no/such/folder/t.jsonl", "--data-dir", "data"});
    EXPECT_EQ(result.exitCode, 3) << result.errors;
    EXPECT_NE(result.errors.find("crust-courier: cannot write the trace file " +
                                 (folder_ / "run/no/such/folder/t.jsonl").string() + ": No such file or directory"),
              std::string::npos)
        << result.errors;
    EXPECT_FALSE(fs::exists(folder_ / "run/data/gamedata.assets")) << "the game did not start";
}

// Catches a trace that could not be written (a full disk) reported as a
// normal end.
TEST_F(ApplicationTest, ATraceThatCannotBeWrittenFailsTheRun)
{
    const std::string trace = (folder_ / "full.jsonl").string();
    Result result;
    {
        // Room for the one error line, not for 20 s of the demo's trace.
        const FileSizeLimit full(1024);
        result =
            run("run", {"--headless", "--seconds", "20", "--trace", trace, "--data-dir", "data", "--scene", "Demo"});
    }
    EXPECT_EQ(result.exitCode, 3) << result.errors;
    EXPECT_NE(result.errors.find("cannot write the trace file " + trace + ": "), std::string::npos) << result.errors;
}

// Catches a trace or a screenshot that is no regular file opened for
// writing: a named pipe blocked the game for ever, a device swallows it.
TEST_F(ApplicationTest, ATraceOrScreenshotThatIsNoRegularFileIsRefused)
{
    ASSERT_EQ(::mkfifo((folder_ / "pipe").c_str(), 0600), 0);
    const std::string pipe = (folder_ / "pipe").string();
    struct Case {
        std::vector<std::string> arguments;
        const char* problem;
    };
    const std::vector<Case> cases{
        {{"--headless", "--trace", pipe}, "is a named pipe, not a regular file"},
        {{"--headless", "--trace", "/dev/full"}, "is a character device, not a regular file"},
        {{"--screenshot", pipe}, "is a named pipe, not a regular file"},
        {{"--screenshot", folder_.path().string()}, "is a folder, not a regular file"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        SCOPED_TRACE(arguments.back());
        arguments.insert(arguments.end(), {"--seconds", "1", "--data-dir", "data", "--scene", "Demo"});
        const Result result = run("run", arguments);
        EXPECT_EQ(result.exitCode, 2) << result.errors;
        EXPECT_NE(result.errors.find(c.arguments.back()), std::string::npos) << result.errors;
        EXPECT_NE(result.errors.find(c.problem), std::string::npos) << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    }
}

// Catches a trace kept in a buffer: a run that aborts leaves nothing of
// what it traced, or a torn last line.
TEST_F(ApplicationTest, AnAbortedRunLeavesEveryLineItTraced)
{
    const fs::path where = folder_ / "run";
    fs::create_directories(where);
    const fs::path trace = where / "t.jsonl";
    bool sceneSeen = false;
    const pid_t child = startDayLongGame(trace, (where / "data").string(), sceneSeen, true);
    ASSERT_GE(child, 0);
    ::kill(child, SIGABRT);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(sceneSeen) << "the scene line did not reach the file while the run went on";
    EXPECT_TRUE(WIFSIGNALED(status));
    const std::string text = readFile(trace);
    EXPECT_EQ(text.rfind("{\"t\":0,\"f\":0,\"kind\":\"start\"", 0), 0u) << text;
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "no torn last line";
}

// Catches a start without a display that "opens" a window with SDL's
// off-screen driver, which nobody sees (and which ran flat out with no
// warning): it warns, says why, and runs headless.
TEST_F(ApplicationTest, WithoutADisplayTheGameWarnsAndRunsHeadless)
{
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        if (const char* value = std::getenv(name))
            saved.emplace_back(name, value);
        unsetenv(name);
    }
    const Result result =
        run("run", {"--seconds", "0.5", "--trace", "t.jsonl", "--data-dir", "data", "--scene", "Demo"});
    for (const auto& [name, value] : saved)
        setenv(name.c_str(), value.c_str(), 1);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.errors.find("[warning] no display"), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("running headless"), std::string::npos) << result.errors;
    const std::string trace = readFile(folder_ / "run/t.jsonl");
    EXPECT_NE(trace.find("\"kind\":\"start\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"headless\":true"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("\"message\":\"window "), std::string::npos) << trace;
}

// Catches a second game let onto a data folder that one already uses (A
// saves level 2, B then saves 1, and the player is back on 1): it says so in
// one line and exits 3, leaving the first to play on.
TEST_F(ApplicationTest, ASecondGameOnOneDataFolderIsRefused)
{
    const fs::path where = folder_ / "first";
    fs::create_directories(where);
    const fs::path trace = where / "t.jsonl";
    const std::string data = (folder_ / "data").string();
    bool started = false;
    const pid_t first = startDayLongGame(trace, data, started);
    ASSERT_GE(first, 0);
    const Result second = run("second", {"--headless", "--seconds", "1", "--data-dir", data, "--scene", "Demo"});
    const bool firstStillRuns = ::waitpid(first, nullptr, WNOHANG) == 0;
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    ASSERT_TRUE(started);
    EXPECT_TRUE(firstStillRuns);
    EXPECT_EQ(second.exitCode, 3) << second.errors;
    EXPECT_NE(second.errors.find("the data folder " + data + " is in use by another running game (process " +
                                 std::to_string(first) + ")"),
              std::string::npos)
        << second.errors;
    EXPECT_EQ(std::count(second.errors.begin(), second.errors.end(), '\n'), 1) << second.errors;

    // Once the first has gone, the folder is free again.
    const Result third = run("third", {"--headless", "--seconds", "1", "--data-dir", data, "--scene", "Demo"});
    EXPECT_EQ(third.exitCode, 0) << third.errors;
}

// Catches --trace, --screenshot or --record pointed at a file the game keeps
// in the data folder: the trace truncated the save file before the boot read it,
// and the player was back at level 0.
TEST_F(ApplicationTest, ATraceOrScreenshotIsNeverAFileOfTheDataFolder)
{
    const fs::path data = folder_ / "data";
    fs::create_directories(data);
    std::ofstream(data / "gamedata.assets") << "saved progress";
    const std::string prefs = "<preferences><int key=\"coins\" value=\"1\"/></preferences>";
    std::ofstream(data / "prefs.xml") << prefs;
    struct Case {
        std::vector<std::string> arguments;
        const char* what;
    };
    const std::vector<Case> cases{
        {{"--headless", "--trace", (data / "gamedata.assets").string()}, "save file (gamedata.assets)"},
        {{"--headless", "--trace", "./gamedata.assets"}, "save file (gamedata.assets)"},
        {{"--headless", "--trace", (data / "prefs.xml").string()}, "preferences file (prefs.xml)"},
        {{"--headless", "--trace", (data / "gamedata.assets.damaged").string()}, "save file (gamedata.assets)"},
        {{"--screenshot", (data / "../data/window.txt").string()}, "window size file (window.txt)"},
        {{"--headless", "--record", (data / "prefs.xml").string()}, "preferences file (prefs.xml)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        SCOPED_TRACE(arguments.back());
        arguments.insert(arguments.end(), {"--seconds", "1", "--data-dir", data.string(), "--scene", "Demo"});
        // Run from inside the data folder, so that "./gamedata.assets" is the save file too.
        const Result result = game_process::run(data, arguments);
        EXPECT_EQ(result.exitCode, 2) << result.errors;
        EXPECT_NE(result.errors.find(c.what), std::string::npos) << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
        EXPECT_EQ(readFile(data / "gamedata.assets"), "saved progress");
        EXPECT_EQ(readFile(data / "prefs.xml"), prefs);
    }
    // A trace of another name in the data folder is fine.
    const Result fine = game_process::run(folder_.path(), {"--headless", "--seconds", "1", "--trace", "data/t.jsonl",
                                                           "--data-dir", "data", "--scene", "Demo"});
    EXPECT_EQ(fine.exitCode, 0) << fine.errors;
}

// Catches a polite kill that ends the game without its normal end: the
// loop stops between two frames, exit status 0, the trace ends whole.
TEST_F(ApplicationTest, APoliteKillEndsTheRunNormally)
{
    const fs::path where = folder_ / "run";
    fs::create_directories(where);
    const fs::path trace = where / "t.jsonl";
    const std::string data = (where / "data").string();
    bool started = false;
    const pid_t child = startDayLongGame(trace, data, started);
    ASSERT_GE(child, 0);
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(started);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(readFile(trace).find("\"kind\":\"end\""), std::string::npos);
}

// Catches a screenshot run that, finding no window, goes on headless for
// ever without taking its picture.
TEST_F(ApplicationTest, ScreenshotWithoutAWindowExitsWithThree)
{
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "no-such-driver", 1), 0);
    const Result result = run("shot", {"--screenshot", "shot.png", "--screenshot-at", "0.5", "--data-dir", "data"});
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.errors.find("shot.png"), std::string::npos) << result.errors;
    EXPECT_FALSE(fs::exists(folder_ / "shot" / "shot.png"));
}

// Catches --version or --help starting the game instead of printing.
TEST_F(ApplicationTest, VersionAndHelpPrintAndExitZero)
{
    const Result version = run("run", {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output.rfind("crust-courier ", 0), 0u) << version.output;
    const Result help = run("run", {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--headless"), std::string::npos) << help.output;
}

// A small game of the test's own, layered over the built-in resources with
// --resources ../game: the game scene (camera and game manager), a level
// table of one row, its level and a player.
void writeSmallGame(const fs::path& root, const std::string& levelTable)
{
    const auto write = [&root](const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path, std::ios::binary) << text;
    };
    write("Scenes/Game.scene", "<scene><object name=\"Main Camera\" position=\"0 5 -8\">"
                               "<component type=\"Camera\"/><component type=\"AudioSource\"/>"
                               "<component type=\"GameManager\"/></object></scene>\n");
    write("xmlData/level.xml", levelTable);
    write("Prefabs/level/one.template",
          "<template><object name=\"level\"><component type=\"Level\""
          " mReBirthParent=\"level/rebirth\" mEndFollowPoint=\"level/finale/guide\" mDriftEndTf=\"level/finale\"/>"
          "<object name=\"rebirth\"><object name=\"r0\"/></object>"
          "<object name=\"finale\" position=\"0 0 62\"><object name=\"guide\"/></object>" +
              std::string(ending_track::objects) + "</object></template>\n");
    write("Prefabs/player/player.template", "<template><object name=\"player\"><component type=\"BoxCollider\"/>"
                                            "<component type=\"Player\"/></object></template>\n");
}

const char* const oneLevel = "<levelData><level id=\"0\" name=\"One\" prefab=\"Prefabs/level/one\"/></levelData>\n";

// Catches a start that is not the game scene, or a first boot that does not
// write the new installation's save file (in the data folder).
TEST_F(ApplicationTest, TheGameSceneIsTheFirstScene)
{
    writeSmallGame(folder_ / "game", oneLevel);
    const Result result = run(
        "run", {"--headless", "--seconds", "1", "--resources", "../game", "--trace", "t.jsonl", "--data-dir", "data"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::string trace = readFile(folder_ / "run/t.jsonl");
    EXPECT_NE(trace.find("\"kind\":\"scene\",\"name\":\"Game\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("\"kind\":\"save\",\"file\":\"gamedata.assets\",\"level\":0"), std::string::npos) << trace;
    EXPECT_TRUE(fs::exists(folder_ / "run/data/gamedata.assets"));
}

// The names of the files in `folder`, sorted; none when it does not exist.
std::vector<std::string> fileNames(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Catches a save file that follows the working folder while its key stays
// in the per-user data folder (a start from a second folder, then from the
// first again, was refused for good), anything of the game's own written
// into the working folder, and a --data-dir that leaves part of the data
// in the per-user folder.
TEST_F(ApplicationTest, AllTheDataLivesInOnePerUserFolder)
{
    writeSmallGame(folder_ / "game", oneLevel);
    const fs::path xdg = folder_ / "xdg";
    ASSERT_EQ(setenv("XDG_DATA_HOME", xdg.c_str(), 1), 0);
    const std::vector<std::string> arguments{"--headless", "--seconds", "1", "--resources",
                                             (folder_ / "game").string()};
    for (const char* where : {"a", "b", "a"}) {
        SCOPED_TRACE(where);
        const Result result = run(where, arguments);
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_EQ(fileNames(folder_ / where), (std::vector<std::string>{"stderr.txt", "stdout.txt"}));
    }
    const fs::path data = xdg / "crust-courier";
    EXPECT_TRUE(fs::exists(data / "gamedata.assets"));
    EXPECT_TRUE(fs::exists(data / "prefs.xml"));
    EXPECT_TRUE(fs::exists(data / "analytics-events.jsonl"));

    fs::remove_all(xdg);
    std::vector<std::string> moved = arguments;
    moved.insert(moved.end(), {"--data-dir", (folder_ / "elsewhere").string()});
    const Result result = run("c", moved);
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_TRUE(fs::exists(folder_ / "elsewhere/gamedata.assets"));
    EXPECT_TRUE(fs::exists(folder_ / "elsewhere/prefs.xml"));
    EXPECT_TRUE(fileNames(data).empty()) << "--data-dir moves all of it";
    EXPECT_EQ(fileNames(folder_ / "c"), (std::vector<std::string>{"stderr.txt", "stdout.txt"}));
}

// Catches a start that plays on (or crashes) when it cannot read its save
// file or build its level: exit 3 with one line naming the file, and the
// save file left as it was.
TEST_F(ApplicationTest, AStartThatCannotLoadItsProgressOrLevelExitsWithThree)
{
    const struct {
        const char* what;
        std::string levelTable;
        bool saveIsAFolder;
        const char* named;
    } cases[] = {
        {"a save file that cannot be read", oneLevel, true, "gamedata.assets: cannot be read"},
        {"a missing level template",
         "<levelData><level id=\"0\" name=\"One\" prefab=\"Prefabs/level/none\"/></levelData>\n", false,
         "Prefabs/level/none.template: the level template does not exist"},
        {"a malformed level table",
         "<levelData><level id=\"zero\" name=\"One\" prefab=\"Prefabs/level/one\"/></levelData>\n", false,
         "level.xml:1: "},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "case" + std::to_string(n++);
        writeSmallGame(folder_ / (name + "-game"), c.levelTable);
        if (c.saveIsAFolder)
            fs::create_directories(folder_ / name / "data/gamedata.assets");
        const Result result =
            run(name, {"--headless", "--seconds", "1", "--resources", "../" + name + "-game", "--data-dir", "data"});
        EXPECT_EQ(result.exitCode, 3);
        EXPECT_NE(result.errors.find(c.named), std::string::npos) << result.errors;
        if (c.saveIsAFolder) {
            EXPECT_TRUE(fs::is_directory(folder_ / name / "data/gamedata.assets"));
        }
    }
}

// Catches a game run that depends on the clock, the machine or chance: with
// the same saved progress and the same taps, the shipped game writes the
// same trace twice, through a fall, a continue and the end line. (A first
// start makes an installation key from the clock, so both runs start from
// the data folder of one earlier run.)
TEST_F(ApplicationTest, TheGameGivesIdenticalTracesFromTheSameProgress)
{
    {
        std::ofstream(folder_ / "taps.txt") << "1.0 down 270 480\n1.1 up\n9.0 click btn_restart\n";
    }
    const Result first = run("install", {"--headless", "--seconds", "1", "--data-dir", "data"});
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    for (const char* copy : {"a", "b"}) {
        fs::create_directories(folder_ / copy);
        fs::copy(folder_ / "install/data", folder_ / copy / "data", fs::copy_options::recursive);
    }
    pinned_level::writeOverlay(folder_ / "pinned");
    const std::vector<std::string> arguments{"--headless",  "--seconds",   "40",       "--input",
                                             "../taps.txt", "--trace",     "t.jsonl",  "--data-dir",
                                             "data",        "--resources", "../pinned"};
    const Result a = run("a", arguments);
    const Result b = run("b", arguments);
    ASSERT_EQ(a.exitCode, 0) << a.errors;
    ASSERT_EQ(b.exitCode, 0) << b.errors;
    const std::string trace = readFile(folder_ / "a/t.jsonl");
    EXPECT_EQ(trace, readFile(folder_ / "b/t.jsonl"));
    for (const char* kind :
         {"\"kind\":\"scene\",\"name\":\"Game\"", "\"kind\":\"fall\"", "\"kind\":\"continue\"", "\"kind\":\"score\""}) {
        EXPECT_NE(trace.find(kind), std::string::npos) << kind << "\n" << trace;
    }
}

} // namespace

// Catches a headless run that keeps the samples of the clips nobody hears
// (the game's music among them), or one that leaves clips unheard, or its
// silent clips in the resource cache, for what the process runs next.
TEST(ApplicationInProcessTest, AHeadlessRunHearsNothingAndLeavesClipsHeard)
{
    TempFolder folder;
    prepareFreshGameStart();
    CommandLine options;
    std::string error;
    ASSERT_TRUE(options.parse({"--headless", "--seconds", "1", "--data-dir", (folder / "data").string()}, error))
        << error;
    bool heardDuring = true;
    std::shared_ptr<engine::AudioClip> music;
    {
        Application application(options);
        application.setFrameObserver([&](const engine::Engine&) {
            heardDuring = heardDuring && engine::AudioClip::isHeard();
            if (!music)
                music = engine::Resources::load<engine::AudioClip>("audios/bgm_home");
        });
        EXPECT_EQ(application.run(), 0);
    }
    EXPECT_FALSE(heardDuring);
    ASSERT_TRUE(music);
    EXPECT_TRUE(music->isSilent());
    EXPECT_GT(music->frames(), 0u);
    EXPECT_TRUE(engine::AudioClip::isHeard()) << "heard again once the run is over";
    const auto after = engine::Resources::load<engine::AudioClip>("audios/bgm_home");
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->isSilent());
    EXPECT_EQ(after->frames(), music->frames());
    EXPECT_EQ(after->samples()->samples.size(),
              std::size_t{music->frames()} * static_cast<std::size_t>(after->channels()));
    prepareFreshGameStart();
}
