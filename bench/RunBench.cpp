// The hand-built level 10, which has every kind of prop (it was the first
// level when these figures began), played headless by the --autoplay
// driver, from the start
// of the run to its outcome, by the real application loop: game seconds per
// wall second, against the same number of frames of an empty scene run by
// the same loop in the same process (the loop's own cost); the same for the
// ride alone (from one second after the start tap to the end line); and the
// heap allocations per frame while the player rides, against the empty
// scene's over the same frames, and how many of those frames allocate at all.
#include "AllocationCounter.h"
#include "RideRunner.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "game/EventId.h"
#include "game/MyEvent.h"
#include "platform/core/Engine.h"
#include "platform/core/Platform.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench::RideRunner;

// Where the run is, as the bus tells it.
struct Outcome {
    std::int64_t startFrame = -1; // the run started (HideStartGroup)
    std::int64_t endLineFrame = -1;
    bool won = false;
    bool failed = false;
};
Outcome outcome;

void heardStart()
{
    outcome.startFrame = static_cast<std::int64_t>(engine::Time::frameCount());
}
void heardEndLine(engine::Collider*)
{
    if (outcome.endLineFrame < 0)
        outcome.endLineFrame = static_cast<std::int64_t>(engine::Time::frameCount());
}
void heardVictory()
{
    outcome.won = true;
    engine::Platform::quit();
}
void heardFailure()
{
    outcome.failed = true;
    engine::Platform::quit();
}

struct RunFigures {
    int exitCode = -1;
    std::int64_t frames = 0;
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;
    double ridingAllocationsPerFrame = -1.0;
    std::int64_t ridingFrames = 0;
    // Frames of the ride that allocated at all: the steady ride allocates
    // nothing, events (a gate's pizzas, a pickup's joint) do.
    std::int64_t ridingAllocatingFrames = 0;
    double ridingGameSeconds = 0.0;
    double ridingWallSeconds = 0.0;
};

const fs::path& benchRoot()
{
    static const fs::path root = [] {
        const fs::path folder = fs::temp_directory_path() / ("crust-bench-run-" + std::to_string(::getpid()));
        fs::create_directories(folder / "Scenes");
        std::ofstream(folder / "Scenes" / "Empty.scene")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<scene>\n  <object name=\"Nothing\"/>\n</scene>\n";
        return folder;
    }();
    return root;
}

// One run of the loop. `ridingFrom` / `ridingTo` give the frames whose
// allocations count as the steady run (taken from the outcome as it is
// heard when they are negative).
RunFigures runLoop(const std::vector<std::string>& extra, const std::string& dataName, std::int64_t ridingFrom,
                   std::int64_t ridingTo)
{
    std::error_code ec;
    fs::remove_all(benchRoot() / dataName, ec); // a fresh data folder: the first level
    std::vector<std::string> arguments{"--headless", "--data-dir", (benchRoot() / dataName).string(), "--resources",
                                       benchRoot().string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    CommandLine options;
    std::string error;
    if (!options.parse(arguments, error))
        return {};

    RunFigures figures;
    Clock::time_point firstFrame;
    double firstCpu = 0.0;
    std::uint64_t allocationsFrom = 0;
    std::uint64_t allocationsTo = 0;
    std::int64_t from = -1;
    std::int64_t to = -1;
    Clock::time_point fromClock, toClock;
    double fromGame = 0.0, toGame = 0.0;
    std::uint64_t lastAllocations = 0;
    Application application(options);
    application.setFrameObserver([&](const engine::Engine& engine) {
        const std::int64_t frame = engine.frameTimes().frames();
        if (frame == 1) {
            firstFrame = Clock::now();
            firstCpu = RideRunner::cpuSeconds();
        }
        figures.frames = frame;
        figures.gameSeconds = engine::Time::time();
        figures.wallSeconds = std::chrono::duration<double>(Clock::now() - firstFrame).count();
        figures.cpuSeconds = RideRunner::cpuSeconds() - firstCpu;
        const std::int64_t wantFrom =
            ridingFrom >= 0 ? ridingFrom : (outcome.startFrame >= 0 ? outcome.startFrame + 60 : -1);
        if (from < 0 && wantFrom >= 0 && frame >= wantFrom) {
            from = frame;
            allocationsFrom = bench::allocationCount();
            lastAllocations = allocationsFrom;
            fromClock = Clock::now();
            fromGame = engine::Time::time();
        }
        if (from >= 0 && to < 0 && frame > from) {
            const std::uint64_t now = bench::allocationCount();
            if (now != lastAllocations)
                ++figures.ridingAllocatingFrames;
            lastAllocations = now;
        }
        const bool ended = ridingTo >= 0 ? frame >= ridingTo : outcome.endLineFrame >= 0;
        if (from >= 0 && to < 0 && ended) {
            to = frame;
            allocationsTo = bench::allocationCount();
            toClock = Clock::now();
            toGame = engine::Time::time();
        }
    });
    figures.exitCode = application.run();
    if (from >= 0 && to > from) {
        figures.ridingFrames = to - from;
        figures.ridingAllocationsPerFrame =
            static_cast<double>(allocationsTo - allocationsFrom) / static_cast<double>(to - from);
        figures.ridingGameSeconds = toGame - fromGame;
        figures.ridingWallSeconds = std::chrono::duration<double>(toClock - fromClock).count();
    }
    return figures;
}

void BM_RunLevel1Autoplay(benchmark::State& state)
{
    MyEvent::AddListener(EventId::HideStartGroup, &heardStart);
    MyEvent::AddListener(EventId::CheckEndPoint, &heardEndLine);
    MyEvent::AddListener(EventId::GameVictory, &heardVictory);
    MyEvent::AddListener(EventId::GameFailed, &heardFailure);
    RunFigures run, empty;
    Outcome heard;
    for (auto _ : state) {
        outcome = Outcome{};
        run = runLoop({"--autoplay", "--level", "9", "--seconds", "120", "--scene", "Game"}, "data-run", -1, -1);
        heard = outcome;
        // The same frames of an empty scene, and its allocations over the
        // same frames of the run.
        const std::string seconds = std::to_string(static_cast<double>(run.frames) / 60.0);
        const std::int64_t from = heard.startFrame >= 0 ? heard.startFrame + 60 : 60;
        const std::int64_t to = heard.endLineFrame > from ? heard.endLineFrame : run.frames;
        empty = runLoop({"--seconds", seconds, "--scene", "Empty"}, "data-empty", from, to);
    }
    MyEvent::RemoveListener(EventId::HideStartGroup, &heardStart);
    MyEvent::RemoveListener(EventId::CheckEndPoint, &heardEndLine);
    MyEvent::RemoveListener(EventId::GameVictory, &heardVictory);
    MyEvent::RemoveListener(EventId::GameFailed, &heardFailure);
    if (run.exitCode != 0 || empty.exitCode != 0 || run.frames < 60 || run.wallSeconds <= 0.0 ||
        empty.wallSeconds <= 0.0) {
        state.SkipWithError("the run did not play (see the log above)");
        return;
    }
    const double runRate = run.gameSeconds / run.wallSeconds;
    const double emptyRate = empty.gameSeconds / empty.wallSeconds;
    state.counters["won"] = heard.won ? 1.0 : 0.0;
    state.counters["failed"] = heard.failed ? 1.0 : 0.0;
    state.counters["frames"] = static_cast<double>(run.frames);
    state.counters["game_s"] = run.gameSeconds;
    state.counters["game_s_per_wall_s"] = runRate;
    state.counters["empty_game_s_per_wall_s"] = emptyRate;
    state.counters["ratio_vs_empty"] = emptyRate > 0.0 ? runRate / emptyRate : 0.0;
    state.counters["game_s_per_cpu_s"] = run.cpuSeconds > 0.0 ? run.gameSeconds / run.cpuSeconds : 0.0;
    state.counters["empty_game_s_per_cpu_s"] = empty.cpuSeconds > 0.0 ? empty.gameSeconds / empty.cpuSeconds : 0.0;
    state.counters["riding_frames"] = static_cast<double>(run.ridingFrames);
    state.counters["riding_allocs_per_frame"] = run.ridingAllocationsPerFrame;
    // The ride alone, without the first uses of sounds and templates at the
    // start and the finale's confetti.
    const double ridingRate = run.ridingWallSeconds > 0.0 ? run.ridingGameSeconds / run.ridingWallSeconds : 0.0;
    const double emptyRidingRate =
        empty.ridingWallSeconds > 0.0 ? empty.ridingGameSeconds / empty.ridingWallSeconds : 0.0;
    state.counters["riding_game_s_per_wall_s"] = ridingRate;
    state.counters["riding_ratio_vs_empty"] = emptyRidingRate > 0.0 ? ridingRate / emptyRidingRate : 0.0;
    state.counters["empty_allocs_per_frame"] = empty.ridingAllocationsPerFrame;
    state.counters["riding_allocating_frames"] = static_cast<double>(run.ridingAllocatingFrames);
    state.counters["empty_allocating_frames"] = static_cast<double>(empty.ridingAllocatingFrames);
}

} // namespace

BENCHMARK(BM_RunLevel1Autoplay)->Iterations(1)->Unit(benchmark::kMillisecond);
