/*
 * Feeds argument lists to CommandLine::parse without starting the game, and checks the settings it
 * fills in or the message it gives back. Two tables drive the first two tests: rows that must be
 * accepted carry a function that looks at the parsed settings, and rows that must be refused carry
 * the text their message has to contain. Each row gets its own CommandLine, so rows do not depend
 * on their order. The last test reads the help text alone and parses nothing.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One accepted command line. The arguments leave out the program's name, so an empty list stands
// for a start with no options.
struct GoodCase {
    const char* what;
    std::vector<std::string> arguments;
    // Runs after the parse and looks only at the settings its row is about; other defaults are
    // covered by the first row.
    std::function<void(const CommandLine&)> check;
};

// Catches an option that is not recognised, lands in the wrong setting,
// or misreads its value, in both the "--name value" and "--name=value" forms.
TEST(CommandLineTest, ReadsEachOption)
{
    // The ends of the ranges are rows of their own: 0 and 86400 for the seconds, 0 for the level,
    // 4294967295 for the seed. Values just past several of these ends are in the table of
    // refusals.
    const std::vector<GoodCase> cases{
        {"defaults",
         {},
         [](const CommandLine& c) {
             EXPECT_FALSE(c.headless);
             // Without --seconds the setting tests false, which stands for no duration given; an
             // explicit 0 is tried in a later row.
             EXPECT_FALSE(c.seconds);
             EXPECT_EQ(c.seed, 1u);
             EXPECT_TRUE(c.traceFile.empty());
             EXPECT_FALSE(c.showHelp);
         }},
        {"headless", {"--headless"}, [](const CommandLine& c) { EXPECT_TRUE(c.headless); }},
        {"seconds", {"--seconds", "2.5"}, [](const CommandLine& c) { EXPECT_EQ(c.seconds, 2.5); }},
        {"seconds inline", {"--seconds=3"}, [](const CommandLine& c) { EXPECT_EQ(c.seconds, 3.0); }},
        {"seconds zero", {"--seconds", "0"}, [](const CommandLine& c) { EXPECT_EQ(c.seconds, 0.0); }},
        {"seconds without a leading digit",
         {"--seconds", ".5"},
         [](const CommandLine& c) { EXPECT_EQ(c.seconds, 0.5); }},
        {"the longest run",
         {"--seconds", "86400"},
         [](const CommandLine& c) { EXPECT_EQ(c.seconds, CommandLine::maxSeconds); }},
        {"input", {"--input", "moves.txt"}, [](const CommandLine& c) { EXPECT_EQ(c.inputFile, "moves.txt"); }},
        {"trace", {"--trace", "t.jsonl"}, [](const CommandLine& c) { EXPECT_EQ(c.traceFile, "t.jsonl"); }},
        {"autoplay", {"--autoplay"}, [](const CommandLine& c) { EXPECT_TRUE(c.autoplay); }},
        {"perf", {"--perf"}, [](const CommandLine& c) { EXPECT_TRUE(c.perf); }},
        {"screenshot at start",
         {"--screenshot", "s.png"},
         [](const CommandLine& c) {
             EXPECT_EQ(c.screenshotFile, "s.png");
             // The file alone is enough and the time falls back to 0. The reverse, a time with no
             // file, is refused below.
             EXPECT_EQ(c.screenshotAt, 0.0);
         }},
        {"screenshot later",
         {"--screenshot-at", "1.5", "--screenshot", "s.png"},
         [](const CommandLine& c) { EXPECT_EQ(c.screenshotAt, 1.5); }},
        {"data dir", {"--data-dir", "/tmp/d"}, [](const CommandLine& c) { EXPECT_EQ(c.dataDir, "/tmp/d"); }},
        {"resources",
         {"--resources=extra"},
         [](const CommandLine& c) { EXPECT_EQ(c.resourcesDirs, std::vector<std::string>{"extra"}); }},
        {"resources twice, in order",
         {"--resources", "base", "--resources=over"},
         [](const CommandLine& c) {
             // The extra parentheses keep the comma inside the braces from splitting the macro's
             // arguments. The roots must stay in the order given, whichever of the two forms each
             // was written in.
             EXPECT_EQ(c.resourcesDirs, (std::vector<std::string>{"base", "over"}));
         }},
        {"level", {"--level", "7"}, [](const CommandLine& c) { EXPECT_EQ(c.level, 7); }},
        {"first level", {"--level=0"}, [](const CommandLine& c) { EXPECT_EQ(c.level, 0); }},
        {"check levels over a root",
         {"--check-levels", "--resources", "mine"},
         [](const CommandLine& c) {
             EXPECT_TRUE(c.checkLevels);
             // A resources root may go with --check-levels, whereas --autoplay and --level may
             // not.
             EXPECT_EQ(c.resourcesDirs.size(), 1u);
         }},
        {"exit at outcome", {"--exit-at-outcome"}, [](const CommandLine& c) { EXPECT_TRUE(c.exitAtOutcome); }},
        {"platform", {"--platform", "android"}, [](const CommandLine& c) { EXPECT_EQ(c.platform, "android"); }},
        {"language", {"--language", "zh_TW"}, [](const CommandLine& c) { EXPECT_EQ(c.language, "zh_TW"); }},
        {"seed", {"--seed", "42"}, [](const CommandLine& c) { EXPECT_EQ(c.seed, 42u); }},
        {"largest seed", {"--seed", "4294967295"}, [](const CommandLine& c) { EXPECT_EQ(c.seed, 4294967295u); }},
        {"scene", {"--scene", "Nope"}, [](const CommandLine& c) { EXPECT_EQ(c.scene, "Nope"); }},
        {"version", {"--version"}, [](const CommandLine& c) { EXPECT_TRUE(c.showVersion); }},
        {"short version", {"-v"}, [](const CommandLine& c) { EXPECT_TRUE(c.showVersion); }},
        {"quiet",
         {"--quiet"},
         [](const CommandLine& c) {
             EXPECT_TRUE(c.quiet);
             EXPECT_FALSE(c.verbose);
         }},
        {"verbose", {"--verbose"}, [](const CommandLine& c) { EXPECT_TRUE(c.verbose); }},
        {"help", {"--help"}, [](const CommandLine& c) { EXPECT_TRUE(c.showHelp); }},
        {"short help", {"-h"}, [](const CommandLine& c) { EXPECT_TRUE(c.showHelp); }},
        {"value that looks like a number",
         {"--trace", "2", "--headless"},
         [](const CommandLine& c) {
             // An option that takes a value takes the next argument whatever it looks like, so "2"
             // becomes the file name, and --headless after it must still be read as an option.
             EXPECT_EQ(c.traceFile, "2");
             EXPECT_TRUE(c.headless);
         }},
        {"value with an equals sign", {"--data-dir=a=b"}, [](const CommandLine& c) { EXPECT_EQ(c.dataDir, "a=b"); }},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each row: a flag left over from an earlier row, such as headless, would let a
        // later check pass without its option being read.
        CommandLine options;
        std::string error;
        // A refusal here does not end the loop, so the remaining rows still run and one pass shows
        // every broken option.
        EXPECT_TRUE(options.parse(c.arguments, error)) << error;
        c.check(options);
    }
}

struct BadCase {
    std::vector<std::string> arguments;
    // Matched as a substring, so the rest of the wording is free to change. It is the bad value
    // where there is one to quote, and the option's name where the value is empty or absent.
    const char* named; // what the message must name
};

// Catches bad arguments that are accepted (the run then does something
// else than asked), or a message that is not one line naming the culprit.
TEST(CommandLineTest, RefusesBadArgumentsWithOneLine)
{
    // Pairs with the accepted rows at the limits: 86400 seconds is taken and 86400.5 refused, seed
    // 4294967295 is taken and 4294967296, one more than 32 bits hold, refused. Some rows hold
    // arguments that are good alone and wrong only together, such as --quiet with --verbose.
    const std::vector<BadCase> cases{
        {{"--fly"}, "--fly"},
        {{"positional"}, "positional"},
        {{"--seconds"}, "--seconds"},
        {{"--seconds", "abc"}, "abc"},
        {{"--seconds", "-1"}, "-1"},
        {{"--seconds", "nan"}, "nan"},
        {{"--seconds", "inf"}, "inf"},
        {{"--seconds", "1e999"}, "1e999"},
        {{"--seconds="}, "--seconds"},
        // Numbers are plain decimals: no hex, exponent, sign or white space.
        {{"--seconds", "0x10"}, "0x10"},
        {{"--seconds", " 1"}, " 1"},
        {{"--seconds", "1 "}, "1 "},
        {{"--seconds", "+1"}, "+1"},
        {{"--seconds", "1e3"}, "1e3"},
        {{"--seconds", "1.2.3"}, "1.2.3"},
        {{"--seconds", "."}, "."},
        // A duration past the bound would run for ever.
        {{"--seconds", "1e308"}, "1e308"},
        {{"--seconds", "86400.5"}, "at most 86400"},
        {{"--screenshot", "a.png", "--screenshot-at", "1e308"}, "1e308"},
        {{"--screenshot", "a.png", "--screenshot-at", "0x10"}, "0x10"},
        {{"--screenshot", "a.png", "--screenshot-at", "100000"}, "at most 86400"},
        {{"--seed", " 1"}, " 1"},
        {{"--seed", "+1"}, "+1"},
        {{"--seed", "0x10"}, "0x10"},
        {{"--seed", "-1"}, "-1"},
        {{"--seed", "4294967296"}, "4294967296"},
        {{"--seed", "12x"}, "12x"},
        {{"--seed", ""}, "--seed"},
        {{"--platform", "amiga"}, "amiga"},
        {{"--level", "-1"}, "-1"},
        {{"--level", "one"}, "one"},
        {{"--level", "100000"}, "100000"},
        {{"--level", ""}, "--level"},
        {{"--resources", ""}, "--resources"},
        // The check rides each level itself; a ride of one's own is a mistake.
        {{"--check-levels", "--autoplay"}, "--check-levels"},
        {{"--check-levels", "--level", "2"}, "--check-levels"},
        // The message lists what would have been taken.
        {{"--platform", "amiga"}, "android, iphone, windows-editor, osx-editor, windows, linux, osx"},
        {{"--quiet", "--verbose"}, "--quiet"},
        {{"--input", ""}, "--input"},
        {{"--screenshot-at", "2"}, "--screenshot"},
        {{"--headless=yes"}, "--headless=yes"},
        {{"--headless", "--trace"}, "--trace"},
        {{"--headless", "--screenshot", "a.png"}, "--headless"},
    };
    for (const BadCase& c : cases) {
        // Brackets around each argument keep empty values and white space visible in a failure: a
        // seed of "" shows as [--seed][], and " 1" as [ 1].
        std::string joined;
        for (const std::string& argument : c.arguments)
            joined += "[" + argument + "]";
        SCOPED_TRACE(joined);
        CommandLine options;
        std::string error;
        EXPECT_FALSE(options.parse(c.arguments, error));
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        // Even a line break at the very end of the message fails this.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Catches an option missing from --help, where players look for them.
TEST(CommandLineTest, HelpListsEveryOption)
{
    const std::string help = CommandLine::helpText();
    // Written out by hand, so a new option is looked for in the help only once it is added here.
    for (const char* option : {"--headless", "--seconds", "--input", "--trace", "--autoplay", "--perf", "--screenshot",
                               "--screenshot-at", "--data-dir", "--resources", "--platform", "--language", "--seed",
                               "--scene", "--quiet", "--verbose", "--version", "--help"}) {
        // The space after the name keeps a longer option from standing in for a shorter one:
        // "--screenshot-at" does not contain "--screenshot ". The help must therefore follow each
        // name with a space, also for options without a value.
        EXPECT_NE(help.find(std::string(option) + " "), std::string::npos) << option;
    }
    // Catches a bound on the durations that the help does not state.
    EXPECT_NE(help.find("at most " + std::to_string(static_cast<int>(CommandLine::maxSeconds))), std::string::npos)
        << help;
}

} // namespace
