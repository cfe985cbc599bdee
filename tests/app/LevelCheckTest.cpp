#include "app/LevelCheck.h"

#include "support/GameProcess.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string levelTable(const std::vector<std::string>& prefabs)
{
    std::string rows;
    for (std::size_t i = 0; i < prefabs.size(); ++i)
        rows += "<level id=\"" + std::to_string(i) + "\" name=\"L\" prefab=\"" + prefabs[i] + "\"/>";
    return "<levelData>" + rows + "</levelData>\n";
}

std::string shippedLevel(const std::string& name)
{
    return readFile(fs::path(CRUST_SOURCE_DIR) / "assets/Resources/Prefabs/level" / (name + ".template"));
}

// Catches a value read from the wrong place of a trace line: a key that
// only appears inside another value, an escaped quote ending a string, a
// line cut short.
TEST(LevelCheckTest, ReadsOneFieldOfATraceLine)
{
    struct Case {
        const char* line;
        const char* key;
        std::optional<std::string> value;
    };
    const std::vector<Case> cases{
        {R"({"t":12.5,"f":3,"kind":"outcome","result":"victory"})", "result", "victory"},
        {R"({"t":12.5,"f":3,"kind":"outcome","result":"victory"})", "t", "12.5"},
        {R"({"t":12.5,"f":3,"kind":"score","pizzas":7})", "pizzas", "7"},
        {R"({"t":1,"kind":"log","message":"\"kind\":\"outcome\" said \"hi\""})", "message",
         "\"kind\":\"outcome\" said \"hi\""},
        {R"({"t":1,"kind":"log","message":"the \"result\":\"victory\" is not a key"})", "result", std::nullopt},
        {R"({"t":1,"kind":"log","message":"cut sh)", "message", std::nullopt},
        {R"({"t":1,"kind":"score","pizzas":)", "pizzas", std::nullopt},
        {"", "kind", std::nullopt},
        {"not json at all", "kind", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(LevelCheck::jsonField(c.line, c.key), c.value);
    }
}

// Catches a ride read wrongly from its trace: an empty or missing trace
// taken for a ride that ran, rule lines or the score lost, a later outcome
// (a second attempt) replacing the first.
TEST(LevelCheckTest, ReadsARideFromItsTrace)
{
    TempFolder folder;
    EXPECT_FALSE(LevelCheck::readTrace(folder / "missing.jsonl").started);
    write(folder / "empty.jsonl", "");
    EXPECT_FALSE(LevelCheck::readTrace(folder / "empty.jsonl").started);

    write(folder / "t.jsonl",
          R"({"t":0,"f":0,"kind":"start","version":"0.1.0"}
{"t":0,"f":0,"kind":"level_rule","file":"Prefabs/level/x.template","object":"level/rebirth/point1","problem":"not on the road","fatal":false}
{"t":30.25,"f":1815,"kind":"score","pizzas":9,"added":250,"total":250}
{"t":35,"f":2100,"kind":"bus","id":"DropPizzaToTable","args":[0]}
{"t":35.5,"f":2130,"kind":"bus","id":"DropPizzaToTable","args":[1]}
{"t":41.5,"f":2490,"kind":"outcome","result":"victory","level":3,"score":250}
{"t":41.6,"f":2491,"kind":"log","level":"error","message":"something"}
{"t":50,"f":3000,"kind":"outcome","result":"failure","level":3,"score":0}
{"t":52.5,"f":3150,"kind":"end","frame)");
    const LevelCheck::Ride ride = LevelCheck::readTrace(folder / "t.jsonl");
    EXPECT_TRUE(ride.started);
    EXPECT_EQ(ride.rules, std::vector<std::string>{"Prefabs/level/x.template: level/rebirth/point1: not on the road"});
    EXPECT_EQ(ride.endPizzas, 9);
    EXPECT_EQ(ride.outcome, "victory");
    EXPECT_DOUBLE_EQ(ride.outcomeAt, 41.5);
    EXPECT_EQ(ride.score, 250);
    EXPECT_EQ(ride.drops, 2);
    EXPECT_EQ(ride.errors, std::vector<std::string>{"something"});
    EXPECT_DOUBLE_EQ(ride.gameSeconds, 52.5) << "the last line, cut short, still has its time";
}

class LevelCheckRun : public ::testing::Test {
protected:
    game_process::Result check(const std::vector<std::string>& extra)
    {
        std::vector<std::string> arguments{"--check-levels"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return game_process::run(folder / "run", arguments);
    }
    TempFolder folder;
};

// Catches a check that passes a level it should fail or fails a good one,
// prints nothing for a level or its broken rules, or ends 0 when a level
// is broken. Row 0 is the game's first level; row 1 has lost its end line
// (it cannot be played); row 2 is the first level with its borders gone
// on one side, which the check's rules catch; row 3 has one table left for
// its pizzas: the ride wins, with pizzas left in the sky.
TEST_F(LevelCheckRun, PrintsALinePerLevelAndFailsOnABrokenOne)
{
    const fs::path overlay = folder / "overlay";
    write(overlay / "xmlData/level.xml", levelTable({"Prefabs/level/level1", "Prefabs/level/noEnd",
                                                     "Prefabs/level/halfBorder", "Prefabs/level/oneTable"}));
    std::string noEnd = shippedLevel("level1");
    const std::size_t at = noEnd.find("<instance template=\"Prefabs/track/endLine\"");
    ASSERT_NE(at, std::string::npos);
    noEnd.erase(at, noEnd.find("/>", at) + 2 - at);
    write(overlay / "Prefabs/level/noEnd.template", noEnd);
    std::string halfBorder = shippedLevel("level1");
    const std::size_t left = halfBorder.find("<instance template=\"Prefabs/track/border\" name=\"borderLeft1\"");
    ASSERT_NE(left, std::string::npos);
    halfBorder.erase(left, halfBorder.find("/>", left) + 2 - left);
    write(overlay / "Prefabs/level/halfBorder.template", halfBorder);
    std::string oneTable = shippedLevel("level1");
    const std::size_t list = oneTable.find("mResultTableLs=\"");
    ASSERT_NE(list, std::string::npos);
    const std::size_t listEnd = oneTable.find('"', list + 16);
    oneTable.replace(list, listEnd + 1 - list, "mResultTableLs=\"level/finale/tables/table1\"");
    write(overlay / "Prefabs/level/oneTable.template", oneTable);

    const game_process::Result result = check({"--resources", overlay.string()});
    EXPECT_EQ(result.exitCode, 1) << result.output << result.errors;
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> out;
        std::istringstream in(result.output);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }();
    const auto has = [&](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(has("ok   level 0 (Prefabs/level/level1): won, ")) << result.output;
    EXPECT_TRUE(has(" game s per CPU s; straight ride: ")) << result.output;
    EXPECT_TRUE(has("  Prefabs/level/noEnd.template: level: no end line")) << result.output;
    EXPECT_TRUE(has("FAIL level 1 (Prefabs/level/noEnd): not played (exit status 3)")) << result.output;
    EXPECT_TRUE(has("  Prefabs/level/halfBorder.template: level: no border along the left edge")) << result.output;
    EXPECT_TRUE(has("FAIL level 2 (Prefabs/level/halfBorder)")) << result.output;
    EXPECT_TRUE(has("  Prefabs/level/oneTable.template: level: the driver carried 17 pizzas over the end line and "
                    "only 2 found a table point"))
        << result.output;
    EXPECT_TRUE(has("FAIL level 3 (Prefabs/level/oneTable): won")) << result.output;
    EXPECT_TRUE(has("3 of 4 levels fail")) << result.output;
}

// Catches a check that takes the data folder for itself (a second game or
// check at the same time would be refused): two checks run at once, each
// over one level, and both pass.
TEST_F(LevelCheckRun, TwoChecksCanRunAtOnce)
{
    const fs::path overlay = folder / "overlay";
    write(overlay / "xmlData/level.xml", levelTable({"Prefabs/level/level1"}));
    game_process::Result first;
    std::thread other([&] {
        first = game_process::run(folder / "first", {"--check-levels", "--resources", overlay.string()});
    });
    const game_process::Result second = check({"--resources", overlay.string()});
    other.join();
    EXPECT_EQ(first.exitCode, 0) << first.output << first.errors;
    EXPECT_EQ(second.exitCode, 0) << second.output << second.errors;
}

// Catches a check that cannot read its level table and still says the
// levels pass.
TEST_F(LevelCheckRun, ALevelTableThatCannotBeReadEndsWithThree)
{
    const fs::path overlay = folder / "overlay";
    write(overlay / "xmlData/level.xml", "<levelData><level id=\"0\" name=\"L\"");
    const game_process::Result result = check({"--resources", overlay.string()});
    EXPECT_EQ(result.exitCode, 3) << result.output;
    EXPECT_NE(result.errors.find("xmlData/level.xml"), std::string::npos) << result.errors;
    EXPECT_EQ(result.output.find("pass"), std::string::npos) << result.output;
}

// Catches --level starting elsewhere, or touching the saved progress: the
// save file of an earlier run stays byte for byte, and the outcome is that
// of the level asked for.
TEST_F(LevelCheckRun, LevelStartsThereAndLeavesTheSaveAlone)
{
    const game_process::Result first =
        game_process::run(folder / "play", {"--headless", "--seconds", "1", "--data-dir", "data"});
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    const std::string saved = readFile(folder / "play/data/gamedata.assets");
    ASSERT_FALSE(saved.empty());
    const game_process::Result second =
        game_process::run(folder / "play", {"--headless", "--autoplay", "--level", "2", "--exit-at-outcome",
                                            "--seconds", "120", "--data-dir", "data", "--trace", "t.jsonl"});
    ASSERT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_EQ(readFile(folder / "play/data/gamedata.assets"), saved);
    const std::string trace = readFile(folder / "play/t.jsonl");
    EXPECT_NE(trace.find("\"kind\":\"outcome\",\"result\":\"victory\",\"level\":2"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("\"kind\":\"save\""), std::string::npos) << "nothing saved";

    const game_process::Result missing =
        game_process::run(folder / "play", {"--headless", "--level", "40", "--seconds", "1", "--data-dir", "data"});
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_NE(missing.errors.find("no level row with id 40 asked for by --level"), std::string::npos) << missing.errors;
    EXPECT_EQ(readFile(folder / "play/data/gamedata.assets"), saved);
}

// Catches --resources keeping only one root, or the earlier root lying
// over the later, and a root with nothing the game loads going unsaid.
// The later root's level table names a level that only the earlier root
// holds; the earlier root's own table names one that exists nowhere.
TEST_F(LevelCheckRun, LaterResourceRootsLieOverEarlierOnes)
{
    write(folder / "base/xmlData/level.xml", levelTable({"Prefabs/level/nowhere"}));
    write(folder / "base/Prefabs/level/only.template", shippedLevel("level1"));
    write(folder / "over/xmlData/level.xml", levelTable({"Prefabs/level/only"}));
    fs::create_directories(folder / "stray/notes");
    const game_process::Result result =
        game_process::run(folder / "play", {"--headless", "--seconds", "1", "--data-dir", "data", "--resources",
                                            "../stray", "--resources", "../base", "--resources", "../over"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_NE(result.errors.find("stray holds none of the resource folders"), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.find("base holds none"), std::string::npos) << result.errors;
}

// Catches a shipped level that the game would not keep: one that breaks a
// rule or is not won by the driver (the check fails), one that a rider who
// never steers also wins (after the first level), or one shorter than 30 s
// or longer than 60 s at the base speed. The check rides every level of
// the game's own table.
TEST_F(LevelCheckRun, EveryShippedLevelIsWonNeedsSteeringAndTakesHalfAMinuteToAMinute)
{
    const game_process::Result result = check({});
    ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;
    std::istringstream in(result.output);
    int levels = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("ok   level ", 0) != 0)
            continue;
        SCOPED_TRACE(line);
        ++levels;
        const int id = std::stoi(line.substr(11));
        const std::size_t game = line.find(", game ");
        ASSERT_NE(game, std::string::npos);
        const double seconds = std::stod(line.substr(game + 7));
        EXPECT_GE(seconds, 30.0);
        EXPECT_LE(seconds, 60.0);
        if (id > 0) {
            EXPECT_NE(line.find("straight ride: lost at "), std::string::npos);
        }
    }
    EXPECT_GE(levels, 12) << result.output;
}

} // namespace
