#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The options of the crust-courier command (see --help and README.md).
struct CommandLine {
    // Longest --seconds and latest --screenshot-at: one day of game time,
    // so that a mistyped number still ends.
    static constexpr double maxSeconds = 86400.0;
    // Highest --level: level ids are small; a larger number is a typo.
    static constexpr int maxLevelId = 99999;

    bool headless = false;
    std::optional<double> seconds;
    std::string inputFile;
    std::string traceFile;
    // Where to record the play as an input script that replays headless.
    std::string recordFile;
    bool autoplay = false;
    // Print frame-time percentiles, physics steps and draw calls at the end.
    bool perf = false;
    std::string screenshotFile;
    std::optional<double> screenshotAt;
    std::string dataDir;
    // Extra resource roots, in the order given: a later one lies over the
    // earlier ones.
    std::vector<std::string> resourcesDirs;
    // The level (its id in the level table) to start at; the saved progress
    // is left as it is for the whole run.
    std::optional<int> level;
    // Check every level of the level table and exit (docs/levels.md).
    bool checkLevels = false;
    // Quit a few seconds after the first outcome of a level (won or lost).
    bool exitAtOutcome = false;
    std::string platform;
    std::string language;
    std::uint32_t seed = 1;
    std::string scene;
    // Log lines on the terminal: warnings and errors only, or every detail.
    bool quiet = false;
    bool verbose = false;
    bool showVersion = false;
    bool showHelp = false;

    // Parses argv; false with a one-line `error` for bad arguments.
    bool parse(const std::vector<std::string>& arguments, std::string& error);
    static std::string helpText();
};
