// The game binary played by its built-in driver (--autoplay).
#include "support/GameProcess.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class AutoplayTest : public ::testing::Test {
protected:
    using Result = game_process::Result;

    // Runs the game in `workingFolder` (under the test folder, made fresh).
    Result run(const std::string& workingFolder, const std::vector<std::string>& arguments)
    {
        return game_process::run(folder_ / workingFolder, arguments);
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
        const Result result = run(
            c.verb, {"--headless", "--autoplay", "--seconds", "1", "--input", script.string(), "--data-dir", "data"});
        EXPECT_EQ(result.exitCode, 2) << result.errors;
        EXPECT_NE(result.errors.find(script.string() + ":" + std::to_string(c.line) + ": '" + c.verb + "'"),
                  std::string::npos)
            << result.errors;
    }
    // Clicks, keys and ad outcomes go with it.
    const fs::path fine = folder_ / "fine.txt";
    std::ofstream(fine) << "0.5 key escape down\n0.6 key escape up\n";
    const Result result =
        run("fine", {"--headless", "--autoplay", "--seconds", "1", "--input", fine.string(), "--data-dir", "data"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
}

// Where `needle` first appears in `trace`, or npos.
std::size_t lineOf(const std::string& trace, const std::string& needle)
{
    return trace.find(needle);
}

// Catches a driver that cannot win the first level from a fresh start (a
// fall, a run that never starts, one that never reaches the end line), a
// victory that does not bring up the settlement dialog, and a run whose
// touches depend on anything but the seed: the second run from another
// fresh folder writes the same trace, byte for byte (the new installation's
// key included: headless runs take their dates from the game clock), and the
// same save file.
TEST_F(AutoplayTest, WinsTheFirstLevelFromAFreshStartTheSameWayTwice)
{
    const std::vector<std::string> arguments{"--headless", "--autoplay", "--seconds",  "120",
                                             "--trace",    "t.jsonl",    "--data-dir", "data"};
    const Result first = run("first", arguments);
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    const std::string trace = readFile(folder_ / "first/t.jsonl");

    const std::size_t tap = lineOf(trace, "\"kind\":\"autoplay\",\"op\":\"down\"");
    const std::size_t started = lineOf(trace, "\"kind\":\"bus\",\"id\":\"HideStartGroup\"");
    const std::size_t endLine = lineOf(trace, "\"kind\":\"bus\",\"id\":\"CheckEndPoint\"");
    const std::size_t victory = lineOf(trace, "\"kind\":\"bus\",\"id\":\"GameVictory\"");
    const std::size_t dialog = lineOf(trace, "\"kind\":\"view\",\"id\":2,\"name\":\"ui_settlement\",\"op\":\"open\"");
    ASSERT_NE(tap, std::string::npos) << trace;
    ASSERT_NE(started, std::string::npos) << "the start tap did not start the run";
    ASSERT_NE(endLine, std::string::npos) << "never reached the end line";
    ASSERT_NE(victory, std::string::npos) << "no victory";
    ASSERT_NE(dialog, std::string::npos) << "no settlement dialog";
    EXPECT_LT(tap, started);
    EXPECT_LT(started, endLine);
    EXPECT_LT(endLine, victory);
    EXPECT_LT(victory, dialog);
    EXPECT_EQ(trace.find("\"id\":\"GameFailed\""), std::string::npos) << "it fell on the way";

    const Result second = run("second", arguments);
    ASSERT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_EQ(readFile(folder_ / "second/t.jsonl"), trace);
    EXPECT_EQ(readFile(folder_ / "second/data/gamedata.assets"), readFile(folder_ / "first/data/gamedata.assets"));
}

// The game time of the trace line at `at`, or -1.
double timeAt(const std::string& trace, std::size_t at)
{
    if (at == std::string::npos)
        return -1;
    const std::size_t start = trace.rfind('\n', at);
    const std::size_t t = trace.find("\"t\":", start == std::string::npos ? 0 : start);
    return std::strtod(trace.c_str() + t + 4, nullptr);
}

// Catches a finale that drags (the first landing seconds after the end
// line, the card long after the last one) and landings that do not ding or
// do not climb: on the hand-built level, won by the driver with its full tower,
// the first pizza lands within 2 s of the end line, the victory comes
// within 8 s, every table rises with its sound, every landing plays the
// next ding up (the last one repeating once the dings run out) and shows
// the running count over its table.
TEST_F(AutoplayTest, TheFinaleLandsFastAndEveryLandingDingsHigher)
{
    const Result result =
        run("finale", {"--headless", "--autoplay", "--seconds", "120", "--trace", "t.jsonl", "--data-dir", "data",
                       "--level", "9"}); // the hand-built level, its banquet laid out for a quick finale
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::string trace = readFile(folder_ / "finale/t.jsonl");
    const double endLine = timeAt(trace, lineOf(trace, "\"kind\":\"bus\",\"id\":\"CheckEndPoint\""));
    const double firstLanding = timeAt(trace, lineOf(trace, "\"id\":\"ShowBlast\""));
    const double victory = timeAt(trace, lineOf(trace, "\"kind\":\"bus\",\"id\":\"GameVictory\""));
    ASSERT_GT(endLine, 0) << trace;
    ASSERT_GT(firstLanding, endLine);
    ASSERT_GT(victory, firstLanding);
    EXPECT_LT(firstLanding - endLine, 2.0);
    EXPECT_LT(victory - endLine, 8.0);

    std::vector<std::string> dings;
    int landings = 0;
    int rises = 0;
    for (std::size_t at = 0; (at = trace.find('\n', at)) != std::string::npos; ++at) {
        const std::string line = trace.substr(at + 1, trace.find('\n', at + 1) - at - 1);
        landings += line.find("\"id\":\"ShowBlast\"") != std::string::npos;
        rises += line.find("\"clip\":\"table_up\"") != std::string::npos;
        const std::size_t clip = line.find("\"clip\":\"land_ding");
        if (clip != std::string::npos)
            dings.push_back(line.substr(clip + 8, line.find('"', clip + 8) - clip - 8));
    }
    EXPECT_EQ(landings, 18) << "the level's full tower";
    EXPECT_EQ(rises, 9) << "one sound per table";
    int counted = 0;
    for (std::size_t at = 0; (at = trace.find("\"kind\":\"landing\"", at)) != std::string::npos; ++at) {
        ++counted;
        const std::string count = "\"count\":" + std::to_string(counted) + ",\"shown\":true";
        EXPECT_NE(trace.substr(at, trace.find('\n', at) - at).find(count), std::string::npos) << counted;
    }
    EXPECT_EQ(counted, 18) << "a running count over the tables";
    ASSERT_EQ(dings.size(), 18u);
    for (std::size_t i = 0; i < dings.size(); ++i)
        EXPECT_EQ(dings[i], "land_ding" + std::to_string(std::min<std::size_t>(i, 11))) << i;
}

// One traced ride's finale: times in game seconds after the end line, -1
// for what never came.
struct Finale {
    double firstLanding = -1;
    double card = -1;
    int carried = -1; // pizzas over the end line
    int landings = 0;
};

Finale finaleOf(const std::string& trace)
{
    Finale finale;
    const double endLine = timeAt(trace, lineOf(trace, "\"kind\":\"bus\",\"id\":\"CheckEndPoint\""));
    if (endLine < 0)
        return finale;
    const std::size_t firstLanding = lineOf(trace, "\"id\":\"ShowBlast\"");
    const std::size_t card = lineOf(trace, "\"kind\":\"view\",\"id\":2,\"name\":\"ui_settlement\",\"op\":\"open\"");
    finale.firstLanding = firstLanding == std::string::npos ? -1 : timeAt(trace, firstLanding) - endLine;
    finale.card = card == std::string::npos ? -1 : timeAt(trace, card) - endLine;
    const std::string score = "\"kind\":\"score\",\"pizzas\":";
    if (const std::size_t at = lineOf(trace, score); at != std::string::npos)
        finale.carried = std::atoi(trace.c_str() + at + score.size());
    for (std::size_t at = 0; (at = trace.find("\"id\":\"ShowBlast\"", at)) != std::string::npos; ++at)
        ++finale.landings;
    return finale;
}

// Catches a level whose finale drags again (the tables laid out far past
// the end line, a slow guide, a guide that sets off late): every level of
// the game's table, won by the driver, lands its first pizza within 2 s of
// the end line, shows the card within 8 s, and lands every pizza carried.
TEST_F(AutoplayTest, EveryLevelsFinaleIsQuick)
{
    const std::string table = readFile(fs::path(CRUST_SOURCE_DIR) / "assets/Resources/xmlData/level.xml");
    int levels = 0;
    for (std::size_t at = 0; (at = table.find("<level ", at)) != std::string::npos; ++at)
        ++levels;
    ASSERT_GE(levels, 12) << "the game's level table";
    for (int level = 0; level < levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string folder = "level" + std::to_string(level);
        const Result result =
            run(folder, {"--headless", "--autoplay", "--seconds", "240", "--exit-at-outcome", "--trace", "t.jsonl",
                         "--data-dir", "data", "--level", std::to_string(level)});
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        const Finale finale = finaleOf(readFile(folder_ / folder / "t.jsonl"));
        ASSERT_GT(finale.carried, 0) << "the driver reaches the end line with pizzas";
        EXPECT_EQ(finale.landings, finale.carried);
        EXPECT_GT(finale.firstLanding, 0.0);
        EXPECT_LT(finale.firstLanding, 2.0);
        EXPECT_GT(finale.card, finale.firstLanding);
        EXPECT_LT(finale.card, 8.0);
    }
}

// Catches a sketch's finale laid out for one size of banquet only: a full
// tower, every table point filled, on a sketch of 1 table, of the most the
// game's levels have (14), and of the most the guide's quickest default
// crosses in time (23), lands its first pizza within 2 s of the end line
// and shows the card within 8 s. The level comes from crust-levelmaker, as
// a designer's would.
TEST_F(AutoplayTest, AFullTowerOnAnySketchedBanquetIsDeliveredQuickly)
{
    for (const int tables : {1, 14, 23}) {
        SCOPED_TRACE(std::to_string(tables) + " tables");
        const std::string name = "full" + std::to_string(tables);
        const fs::path resources = folder_ / name / "resources";
        fs::create_directories(resources / "xmlData");
        fs::create_directories(resources / "Prefabs/level");
        // The pizzas in one row down the middle, where the driver picks up each one.
        const int pizzas = 2 * tables;
        std::string sketch = "road 200\n";
        for (int from = 0; from < pizzas; from += 25)
            sketch +=
                "pizza C " + std::to_string(20 + 3 * from) + " " + std::to_string(std::min(25, pizzas - from)) + " 3\n";
        sketch += "tables " + std::to_string(tables) + "\n";
        std::ofstream(folder_ / name / "full.level") << sketch;
        const Result made = game_process::runProgram(
            CRUST_LEVELMAKER, folder_ / name / "maker",
            {(folder_ / name / "full.level").string(), (resources / "Prefabs/level/full.template").string()});
        ASSERT_EQ(made.exitCode, 0) << sketch << made.errors;
        std::ofstream(resources / "xmlData/level.xml")
            << "<levelData><level id=\"0\" name=\"Full\" prefab=\"Prefabs/level/full\"/></levelData>\n";

        const Result result = run(name, {"--headless", "--autoplay", "--seconds", "120", "--exit-at-outcome", "--trace",
                                         "t.jsonl", "--data-dir", "data", "--resources", resources.string()});
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        const Finale finale = finaleOf(readFile(folder_ / name / "t.jsonl"));
        ASSERT_EQ(finale.carried, pizzas) << "a full tower";
        EXPECT_EQ(finale.landings, pizzas);
        EXPECT_GT(finale.firstLanding, 0.0);
        EXPECT_LT(finale.firstLanding, 2.0);
        EXPECT_GT(finale.card, finale.firstLanding);
        EXPECT_LT(finale.card, 8.0);
    }
}

// Catches an --input script that cannot go with the driver: the driver wins
// and the script's click presses the settlement dialog's next button.
TEST_F(AutoplayTest, AScriptClicksTheSettlementDialogAfterTheDriverWon)
{
    const fs::path script = folder_ / "next.txt";
    std::ofstream(script) << "# the driver wins at about 36 s\n45 click btn_next\n";
    const Result result = run("next", {"--headless", "--autoplay", "--seconds", "46", "--input", script.string(),
                                       "--trace", "t.jsonl", "--data-dir", "data"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::string trace = readFile(folder_ / "next/t.jsonl");
    const std::size_t victory = trace.find("\"kind\":\"bus\",\"id\":\"GameVictory\"");
    const std::size_t pressed = trace.find("\"kind\":\"ui_click\",\"name\":\"btn_next\"");
    ASSERT_NE(victory, std::string::npos) << trace;
    ASSERT_NE(pressed, std::string::npos) << trace;
    EXPECT_LT(victory, pressed);
    const std::size_t lineEnd = trace.find('\n', pressed);
    EXPECT_NE(trace.substr(pressed, lineEnd - pressed).find("\"result\":\"pressed\""), std::string::npos)
        << trace.substr(pressed, lineEnd - pressed);
}

} // namespace
