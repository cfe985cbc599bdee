#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include <gtest/gtest.h>

#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const binary = CRUST_TEST_BINARY_DIR "/src/app/crust-courier";

std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the real game binary in a fresh temporary folder (its working
// folder and, through --data-dir, its persistent data folder).
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
    }

    struct Result {
        int exitCode = -1;
        std::string output;
        std::string errors;
    };

    // Runs in `workingFolder` (under the test folder) with these arguments.
    Result run(const std::string& workingFolder, const std::vector<std::string>& arguments)
    {
        const fs::path where = folder_ / workingFolder;
        fs::create_directories(where);
        std::string command = "cd " + quoted(where.string()) + " && " + quoted(binary);
        for (const std::string& argument : arguments)
            command += " " + quoted(argument);
        command += " >" + quoted((where / "stdout.txt").string()) + " 2>" + quoted((where / "stderr.txt").string());
        const int status = std::system(command.c_str());
        Result result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.output = readFile(where / "stdout.txt");
        result.errors = readFile(where / "stderr.txt");
        return result;
    }

    TempFolder folder_;
};

// Catches anything that makes a headless run depend on the clock, the
// machine or chance (the same command must give the same trace, byte for
// byte), and a relative --trace path resolved against the data folder.
TEST_F(ApplicationTest, HeadlessRunsGiveIdenticalTraces)
{
    const std::vector<std::string> arguments{"--headless", "--seconds", "2", "--trace", "t.jsonl", "--data-dir", "data"};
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
}

// Catches a scripted input file that is not played, or played without
// showing up in the trace.
TEST_F(ApplicationTest, InputScriptIsPlayedIntoTheTrace)
{
    {
        std::ofstream(folder_ / "moves.txt") << "0.5 down 270 480\n0.6 move 300 480\n1.0 up\n";
    }
    const Result result = run("run", {"--headless", "--seconds", "1.5", "--input", "../moves.txt", "--trace",
                                      "t.jsonl", "--data-dir", "data"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::string trace = readFile(folder_ / "run/t.jsonl");
    EXPECT_NE(trace.find("\"kind\":\"input\",\"verb\":\"down\",\"arg0\":\"270\",\"arg1\":\"480\""), std::string::npos)
        << trace;
    EXPECT_NE(trace.find("\"kind\":\"input\",\"verb\":\"up\""), std::string::npos) << trace;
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
        std::ofstream(folder_ / "extra/Scenes/Bad.scene") << "<scene>\n  <object name=\"a\" position=\"1 2\"/>\n</scene>\n";
    }
    const Result badScene = run("bad-scene", {"--headless", "--seconds", "1", "--resources", "../extra", "--scene",
                                              "Bad", "--data-dir", "data"});
    EXPECT_EQ(badScene.exitCode, 3);
    EXPECT_NE(badScene.errors.find("Bad.scene:2: "), std::string::npos) << badScene.errors;

    const std::string script = (folder_ / "bad.txt").string();
    const Result badScript =
        run("script", {"--headless", "--seconds", "1", "--input", script, "--data-dir", "data"});
    EXPECT_EQ(badScript.exitCode, 3);
    EXPECT_NE(badScript.errors.find(script + ":2: "), std::string::npos) << badScript.errors;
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

} // namespace
