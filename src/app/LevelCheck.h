#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// `crust-courier --check-levels`: every row of the level table, in id
// order, gets one line as it is checked. Each level is played by this same
// program in a child process from a fresh data folder (the resource roots
// given on the command line included): once by the autoplay driver, once
// by a rider who only taps to start and never steers. The level rules that
// the game checks when it loads a level (LevelRules) come back in the
// child's trace and are printed first, one line each.
//
// Exit status: 0 when every level keeps its rules and the driver wins it;
// 1 otherwise; 3 when the level table itself cannot be read.
class LevelCheck {
public:
    // What one child run left in its trace.
    struct Ride {
        bool started = false;   // the child ran (its trace has a start line)
        int exitCode = -1;      // -1: it did not exit normally
        std::string outcome;    // "victory", "failure" or "" (none in time)
        double outcomeAt = 0;   // game time of the outcome
        double gameSeconds = 0; // game time the child ran in all
        int endPizzas = -1;     // pizzas carried over the end line; -1: not reached
        int score = 0;
        int drops = 0;                   // table points that were given a pizza
        std::vector<std::string> rules;  // "file: object: problem", one per broken rule
        std::vector<std::string> errors; // error log lines of the run
        double wallSeconds = 0;
        double cpuSeconds = 0;
    };

    struct Options {
        std::filesystem::path binary;           // the program to run as the child
        std::vector<std::string> resourceRoots; // each passed on as --resources
        std::uint32_t seed = 1;
        std::optional<std::filesystem::path> workFolder; // where the children's folders go
    };

    // Game seconds a ride may take before it counts as never ending.
    static constexpr double kRideLimitSeconds = 240.0;

    explicit LevelCheck(Options options) : options_(std::move(options)) {}
    int run();

    // Reads a child's trace; an unreadable or empty file gives a Ride with
    // started false. Public for the tests of the trace reading.
    static Ride readTrace(const std::filesystem::path& trace);
    // The raw value of `key` in one JSON line of our trace ("victory" for a
    // string, "12.500" for a number); nothing when the line has no such key.
    static std::optional<std::string> jsonField(const std::string& line, const std::string& key);

private:
    Ride ride(int levelId, bool autoplay, const std::filesystem::path& folder) const;

    Options options_;
};
