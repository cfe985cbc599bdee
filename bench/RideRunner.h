#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {
struct PhysicsRecording;
}

namespace bench {

// Plays one level headless with the --autoplay driver, by the real
// application loop in this process, from the start to its outcome (or 600
// game seconds), and times it in processor time. The level is named by its
// template's resource path; the run sees it as the only row of the level
// table, so every level starts from a fresh data folder as level 1 does.
// `root` is an extra resource root (for generated levels); the runner writes
// its level table there.
class RideRunner {
public:
    struct Figures {
        int exitCode = -1;
        bool won = false;
        bool failed = false;
        std::int64_t frames = 0;
        std::int64_t physicsSteps = 0;
        double gameSeconds = 0.0;
        // From before the application starts to after it ends: the start,
        // the scene, the ride, the finale.
        double cpuSeconds = 0.0;
        // From before the application starts to the end of its first frame
        // (the scene loaded, nothing stepped yet): the start.
        double startCpuSeconds = 0.0;
        // The ride alone: from a second after the start tap to the end line.
        double ridingGameSeconds = 0.0;
        double ridingCpuSeconds = 0.0;
    };

    explicit RideRunner(std::filesystem::path root);

    // With `recording`, the physics world records every step into it.
    Figures ride(const std::string& levelTemplate, engine::PhysicsRecording* recording = nullptr);

    // The level templates of the game's level table, in the order of its rows.
    static std::vector<std::string> shippedLevels();

    // Processor time of the process, seconds: unlike the wall clock it does
    // not grow while other programs hold the machine.
    static double cpuSeconds();

private:
    std::filesystem::path root_;
};

} // namespace bench
