#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class WindowBackend;
}

// Plays the real game for many levels in one process, through its screens:
// the autoplay driver rides, and at each settlement screen the run presses
// what a player would, in a fixed cycle of five attempts: a win and NEXT; a
// fall, a continue (the rewarded video) and the continued run won, then
// REPLAY; a fall and RETRY; a win and REPLAY; a win and NEXT. A fall is made
// by moving the courier off the road a few seconds into the ride.
//
// One second into every ride it counts the scene objects, their
// components, the bus handlers, the registered UI packages and the cached
// resources; once the cycle has run once, every later ride must find the
// same counts (the resource cache: no more than it held in the first cycle).
class SoakRun {
public:
    struct Options {
        // Settlement screens to reach; each counts as one level played.
        int levels = 10;
        std::filesystem::path dataFolder;
        // A window (paced in real time) instead of headless, through this
        // back end (a program that links the window code passes its own).
        bool window = false;
        const engine::WindowBackend* windowBackend = nullptr;
        // With a window: stop after this many wall seconds, whatever `levels` says.
        double wallSeconds = 0.0;
        // Extra command-line arguments for the game.
        std::vector<std::string> arguments;
    };

    // What one scene load found.
    struct Counts {
        std::size_t objects = 0;
        std::size_t components = 0;
        std::size_t busHandlers = 0;
        std::size_t packages = 0;
        std::size_t resources = 0;
        bool operator==(const Counts&) const = default;
    };

    struct Result {
        int exitCode = -1;
        int levels = 0;
        int victories = 0;
        int failures = 0;
        int continues = 0;
        int sceneLoads = 0;
        // The counts of the sixth ride; every later ride of a level must
        // match that level's first ride from the sixth on.
        Counts baseline;
        // Loads compared with an earlier load of their level.
        int comparedLoads = 0;
        // One line per scene load whose counts differ from the baseline.
        std::vector<std::string> mismatches;
        // Resident memory, bytes, when the 5th, the 100th and the latest
        // level ended (0 when the run did not get there).
        std::int64_t residentAt5 = 0;
        std::int64_t residentAt100 = 0;
        std::int64_t residentAtEnd = 0;
        double wallSeconds = 0.0;
        double gameSeconds = 0.0;
    };

    static Result run(const Options& options);

    static std::string describe(const Counts& counts);
    // The process's resident memory now, in bytes.
    static std::int64_t residentBytes();
};
