#include "support/GameProcess.h"
#include "support/Prerequisite.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool onPath(const std::string& program)
{
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The trace lines that make a run's outcome (pickups, knock-offs, falls,
// the bus, the screens, the save, the score), without the ones that belong
// to one device (log lines, sound, the first frame, input lines, the
// start line) or to the wall clock (the installation key's date, and the
// save file's size, which holds a date).
std::vector<std::string> outcomeLines(const std::string& trace)
{
    std::vector<std::string> kept;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        bool skip = false;
        for (const char* kind :
             {"\"log\"", "\"audio\"", "\"first_frame\"", "\"input\"", "\"start\"", "\"end\"", "\"VerificationKey\""})
            skip = skip || line.find(kind) != std::string::npos;
        if (!skip)
            kept.push_back(std::regex_replace(line, std::regex(",\"bytes\":[0-9]+"), ""));
    }
    return kept;
}

// Catches a recording that does not replay to the same run: a touch on the
// wrong frame or at a rounded position, a missed release, a screen size the
// replay does not take, an ad the replay closes by itself.
TEST(RecordReplayTest, AWindowedRunRecordedReplaysHeadlessToTheSameOutcome)
{
    if (!onPath("xvfb-run") || !onPath("xdotool"))
        CRUST_MISSING_PREREQUISITE() << "needs xvfb-run and xdotool (scripts/deps.sh installs both)";
    TempFolder folder;
    const std::string play = "timeout 120 xvfb-run -a -s '-screen 0 1280x1024x24' " +
                             game_process::quoted(CRUST_SOURCE_DIR "/tests/app/play_recorded_window.sh") + " " +
                             game_process::quoted(game_process::binary) + " " +
                             game_process::quoted(folder.path().string()) + " >" +
                             game_process::quoted((folder.path() / "play.log").string()) + " 2>&1";
    ASSERT_EQ(std::system(play.c_str()), 0)
        << readFile(folder.path() / "play.log") << readFile(folder.path() / "window.err");
    const std::string recording = readFile(folder.path() / "recording.txt");
    ASSERT_NE(recording.find(" down "), std::string::npos) << recording;
    ASSERT_NE(recording.find(" move "), std::string::npos) << recording;
    const std::string window = readFile(folder.path() / "window.jsonl");
    ASSERT_NE(window.find("\"op\":\"pick_up\""), std::string::npos) << "the ride never got going:\n" << window;

    const game_process::Result replay =
        game_process::run(folder.path() / "replay", {"--headless", "--seconds", "12", "--data-dir", "data", "--input",
                                                     (folder.path() / "recording.txt").string(), "--trace", "r.jsonl"});
    ASSERT_EQ(replay.exitCode, 0) << replay.errors;
    EXPECT_EQ(outcomeLines(readFile(folder.path() / "replay/r.jsonl")), outcomeLines(window));
}

} // namespace
