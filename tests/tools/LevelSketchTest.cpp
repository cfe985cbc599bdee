#include "LevelSketch.h"

#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

struct BadSketch {
    const char* what;
    std::string text;
    const char* message; // the error must hold this, after "a.level:<line>: "
    int line;
};

// Catches a sketch that is taken although it is broken (the template made
// from it would be wrong, or the game would refuse it later, far from the
// line at fault), and a refusal that does not name the file, the line and
// the problem.
TEST(LevelSketchTest, RefusesBrokenSketchesNamingTheLine)
{
    const std::vector<BadSketch> cases{
        {"empty", "", "no road line", 0},
        {"only comments", "# nothing\n\n", "no road line", 2},
        {"unknown word", "road 100\nbanana C 10\n", "unknown word 'banana'", 2},
        {"a name without one", "road 100\nname\n", "needs the level's name", 2},
        {"a name of blanks", "road 100\n  name   \t\n", "needs the level's name", 2},
        {"a name that would end the comment", "name a -- b\nroad 100\n", "may not hold", 1},
        {"before the road", "pizza C 10\nroad 100\n", "before the road line", 1},
        {"two roads", "road 100\nroad 200\n", "a second road line", 2},
        {"road too short", "road 50\n", "outside 60 to 2000", 1},
        {"road too long", "road 100000\n", "outside 60 to 2000", 1},
        {"road not in pieces", "road 105\n", "multiple of 10", 1},
        {"road not a number", "road long\n", "'long' is not a number", 1},
        {"exponent", "road 1e3\n", "is not a number", 1},
        {"hex", "road 0x64\n", "is not a number", 1},
        {"road without length", "road\n", "needs the road's length", 1},
        {"road too wide", "road 100 30\n", "outside 3 to 16", 1},
        {"truncated line", "road 100\npizza C\n", "needs the distance", 2},
        {"off the road", "road 100\npizza 3.5 10\n", "off the road", 2},
        {"past the end line", "road 100\npizza C 100\n", "outside 0 to 99", 2},
        {"behind the start", "road 100\nblock C -5\n", "outside 0 to 99", 2},
        {"row past the end", "road 100\npizza C 80 5 6\n", "runs past the end line", 2},
        {"half a pizza", "road 100\npizza C 10 2.5\n", "whole number", 2},
        {"gate of nothing", "road 100\ngate L 10 0\n", "a gate of 0", 2},
        {"gate too large", "road 100\ngate L 10 500\n", "outside -50 to 50", 2},
        {"too many values", "road 100\nbrake L 10 0.5 0.7\n", "at most", 2},
        {"drop without a side", "road 100\ndrop 20\n", "left or right", 2},
        {"two drops on a piece", "road 100\ndrop left 21\ndrop right 24\n", "a second road-down", 3},
        {"drop on a narrow piece", "road 100\nnarrow 10 40 4\ndrop left 25\n", "narrowed or shifted", 3},
        {"narrow backwards", "road 100\nnarrow 40 10 4\n", "FROM below TO", 2},
        {"overlapping shifts", "road 100\nshift 10 40 2\nshift 30 60 -2\n", "overlaps", 3},
        {"guide too slow", "road 100\nguide 1\n", "outside 2 to 30", 2},
        {"guide of two speeds", "road 100\nguide 4 5\n", "'guide' takes one value", 2},
        {"no tables", "road 100\ntables 0\n", "outside 1 to 100", 2},
        {"sweeper's motion", "road 100\nsweeper C 20 2 2 1 wobbly\n", "neither constant nor variable", 2},
        {"not UTF-8", "road 100\n# caf\xe9\n", "not UTF-8", 2},
        {"a NUL byte", std::string("road 100\npizza C 1\0", 20), "NUL", 2},
        {"a huge line", "road 100\n# " + std::string(LevelSketch::kMaxLineLength, 'x') + "\n", "a line of", 2},
        {"a huge file", std::string(LevelSketch::kMaxBytes + 1, '\n'), "bytes", 0},
    };
    for (const BadSketch& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(LevelSketch::parse(c.text, "a.level", error));
        EXPECT_EQ(error.rfind("a.level:" + std::to_string(c.line) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Catches a limit on the number of things that lets a sketch build any
// number of objects.
TEST(LevelSketchTest, RefusesMoreThingsThanItsLimit)
{
    std::string text = "road 1000\n";
    for (std::size_t i = 0; i <= LevelSketch::kMaxItems; ++i)
        text += "pizza C " + std::to_string(i % 900) + "\n";
    std::string error;
    EXPECT_FALSE(LevelSketch::parse(text, "many.level", error));
    EXPECT_NE(error.find("more than"), std::string::npos) << error;
}

// Catches a template that leaves out what the sketch asked for, or does
// not follow it: the count of pizzas and tables, the road pieces with the
// road-down in its piece's place, a narrowed and a shifted stretch (its
// lanes and things moved with it), the gate's count on its sign, a fist
// turned round on the right, and the automatic rebirth points.
TEST(LevelSketchTest, MakesWhatTheSketchSays)
{
    const std::string text = "name  A test road\n"
                             "road  100     # the end line at 100\n"
                             "pizza C 10 3 5\n"
                             "gate  L 30 4\n"
                             "gate  R 30 -2\n"
                             "fist  R 40\n"
                             "drop  left 55 6\n"
                             "narrow 60 80 4\n"
                             "shift 80 100 2\n"
                             "pizza C 85\n";
    std::string error;
    const auto sketch = LevelSketch::parse(text, "t.level", error);
    ASSERT_TRUE(sketch) << error;
    EXPECT_EQ(sketch->name, "A test road");
    EXPECT_EQ(sketch->pizzasOffered(), 8);
    const std::string made = sketch->toTemplate("t.level");
    EXPECT_NE(made.find("A test road. Made by crust-levelmaker from t.level"), std::string::npos);
    EXPECT_EQ(count(made, "template=\"Prefabs/prop/pisa\""), 4u);
    EXPECT_EQ(count(made, "template=\"Prefabs/table/resultTable\""), 4u) << "two points for each pizza offered";
    EXPECT_EQ(count(made, "template=\"Prefabs/track/road\""), 10u) << "11 pieces from -10 to 100, one a road-down";
    EXPECT_NE(made.find("name=\"roadDown7\" position=\"0 0 55\" rotation=\"0 180 0\""), std::string::npos);
    EXPECT_NE(made.find("mWillDownDistance=\"6\""), std::string::npos);
    EXPECT_NE(made.find("name=\"road8\" position=\"0 0 65\" scale=\"0.667 1 1\""), std::string::npos);
    EXPECT_NE(made.find("name=\"road10\" position=\"2 0 85\""), std::string::npos);
    EXPECT_NE(made.find("name=\"pizza4\" position=\"2 0.75 85\""), std::string::npos) << "C is the shifted middle";
    EXPECT_NE(made.find("text=\"+4\""), std::string::npos);
    EXPECT_NE(made.find("mChangeNumber=\"-2\""), std::string::npos);
    EXPECT_NE(made.find("text=\"-2\""), std::string::npos);
    EXPECT_NE(made.find("name=\"fist1\" position=\"1.5 0 40\" rotation=\"0 180 0\""), std::string::npos);
    EXPECT_NE(made.find("mForceDir=\"-300 120 0\""), std::string::npos);
    EXPECT_NE(made.find("name=\"endLine\" position=\"2 0 100\""), std::string::npos);
    EXPECT_NE(made.find("<object name=\"point0\" position=\"0 0 0\"/>"), std::string::npos);
    EXPECT_GE(count(made, "name=\"borderStep"), 3u) << "the narrowing's two ends and the step";
    EXPECT_NE(made.find("mSpeed=\"3.5\""), std::string::npos) << "the guide's speed for a short banquet";
    EXPECT_EQ(made, sketch->toTemplate("t.level")) << "the same sketch makes the same template";

    const auto guided = LevelSketch::parse(text + "guide 6\n", "t.level", error);
    ASSERT_TRUE(guided) << error;
    EXPECT_NE(guided->toTemplate("t.level").find("mSpeed=\"6\""), std::string::npos) << "the guide line's speed";
}

// Catches the courier's drift made longer or shorter without the maker
// knowing: its finales would drop the first pizzas while the tower is still
// being carried, or keep the tables waiting.
TEST(LevelSketchTest, TimesTheFinaleByThePlayerTemplatesDrift)
{
    const std::string player =
        readFile(std::filesystem::path(CRUST_SOURCE_DIR) / "assets/Resources/Prefabs/player/player.template");
    const std::string field = "mDriftTime=\"";
    const std::size_t at = player.find(field);
    ASSERT_NE(at, std::string::npos) << "the player template sets its drift time";
    EXPECT_FLOAT_EQ(std::strtof(player.c_str() + at + field.size(), nullptr), LevelSketch::kCourierDriftTime);
}

// Catches a file that cannot be read being taken as an empty sketch.
TEST(LevelSketchTest, AFileThatCannotBeReadIsNamed)
{
    TempFolder folder;
    std::string error;
    EXPECT_FALSE(LevelSketch::load((folder / "missing.level").string(), error));
    EXPECT_NE(error.find("missing.level: cannot be read"), std::string::npos) << error;
    EXPECT_FALSE(LevelSketch::load(folder.path().string(), error)) << "a folder";
    {
        std::ofstream(folder / "good.level") << "road 60\n";
    }
    EXPECT_TRUE(LevelSketch::load((folder / "good.level").string(), error)) << error;
}

} // namespace
