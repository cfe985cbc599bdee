// The game binary played by its built-in driver (--autoplay).
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

class AutoplayTest : public ::testing::Test {
protected:
    struct Result {
        int exitCode = -1;
        std::string output;
        std::string errors;
    };

    // Runs the game in `workingFolder` (under the test folder, made fresh).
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

// Catches a script whose touches would fight the driver's being played
// anyway: with --autoplay a script may click, press keys and give ad
// outcomes, and a touch event in it is refused with its line, exit status 2.
TEST_F(AutoplayTest, AScriptWithTouchesIsRefused)
{
    struct Case {
        const char* verb;
        const char* script;
        int line;
    };
    const Case cases[] = {
        {"down", "0.5 key escape down\n0.6 key escape up\n1.0 down 270 480\n", 3},
        {"move", "# a comment\n0.5 move 10 10\n", 2},
        {"up", "0.5 up\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        const fs::path script = folder_ / (std::string(c.verb) + ".txt");
        std::ofstream(script) << c.script;
        const Result result =
            run(c.verb, {"--headless", "--autoplay", "--seconds", "1", "--input", script.string(), "--data-dir", "data"});
        EXPECT_EQ(result.exitCode, 2) << result.errors;
        EXPECT_NE(result.errors.find(script.string() + ":" + std::to_string(c.line) + ": '" + c.verb + "'"),
                  std::string::npos)
            << result.errors;
    }
    // Clicks, keys and ad outcomes go with it.
    const fs::path fine = folder_ / "fine.txt";
    std::ofstream(fine) << "0.5 key escape down\n0.6 key escape up\n";
    const Result result = run("fine", {"--headless", "--autoplay", "--seconds", "1", "--input", fine.string(), "--data-dir", "data"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
}

} // namespace
