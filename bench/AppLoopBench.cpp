// The real application loop, headless and in a window: the demo scene
// against an empty scene run by the same loop in the same process, so the
// ratio shows what the scene costs over the loop's own work. Reports the
// p95 frame time (the work of a frame, without the waits that pace the
// window to the display) and the heap allocations per frame in the steady
// state, after the first second. The window needs a display: run under
// xvfb-run, or without DISPLAY SDL's off-screen driver is tried.
#include "AllocationCounter.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/device/SdlWindowBackend.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t warmUpFrames = 60;

struct LoopFigures {
    int exitCode = -1;
    std::int64_t frames = 0;
    double p50Ms = 0.0;
    double p95Ms = 0.0;
    double allocationsPerFrame = 0.0;
};

// A resource root with an empty scene, the baseline's.
const fs::path& baselineRoot()
{
    static const fs::path root = [] {
        const fs::path folder = fs::temp_directory_path() / ("crust-bench-loop-" + std::to_string(::getpid()));
        fs::create_directories(folder / "Scenes");
        std::ofstream(folder / "Scenes" / "Empty.scene")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<scene>\n  <object name=\"Nothing\"/>\n</scene>\n";
        return folder;
    }();
    return root;
}

LoopFigures runLoop(bool headless, const std::string& scene, const std::string& seconds)
{
    std::vector<std::string> arguments{"--seconds",   seconds,
                                       "--data-dir",  (baselineRoot() / ("data-" + scene)).string(),
                                       "--resources", baselineRoot().string(),
                                       "--scene",     scene};
    if (headless)
        arguments.insert(arguments.begin(), "--headless");
    CommandLine options;
    std::string error;
    if (!options.parse(arguments, error))
        return {};

    LoopFigures figures;
    std::uint64_t allocationsAtWarmUp = 0;
    std::int64_t framesAtWarmUp = 0;
    std::uint64_t allocationsAtEnd = 0;
    Application application(options);
    // This program links the window code itself (the game opens it as its module).
    application.setWindowBackend(&engine::SdlWindowBackend::instance());
    application.setFrameObserver([&](const engine::Engine& engine) {
        const std::int64_t frame = engine.frameTimes().frames();
        if (frame == warmUpFrames) {
            allocationsAtWarmUp = bench::allocationCount();
            framesAtWarmUp = frame;
        }
        allocationsAtEnd = bench::allocationCount();
        figures.frames = frame;
        figures.p50Ms = engine.frameTimes().runPercentile(50) * 1000.0;
        figures.p95Ms = engine.frameTimes().runPercentile(95) * 1000.0;
    });
    figures.exitCode = application.run();
    const std::int64_t steadyFrames = figures.frames - framesAtWarmUp;
    if (framesAtWarmUp > 0 && steadyFrames > 0)
        figures.allocationsPerFrame =
            static_cast<double>(allocationsAtEnd - allocationsAtWarmUp) / static_cast<double>(steadyFrames);
    return figures;
}

void reportLoop(benchmark::State& state, bool headless, const std::string& seconds)
{
    if (!headless && !std::getenv("DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    LoopFigures demo, empty;
    for (auto _ : state) {
        demo = runLoop(headless, "Demo", seconds);
        empty = runLoop(headless, "Empty", seconds);
    }
    if (demo.exitCode != 0 || empty.exitCode != 0 || demo.frames <= warmUpFrames) {
        state.SkipWithError("the game loop did not run (see the log above)");
        return;
    }
    state.counters["frames"] = static_cast<double>(demo.frames);
    state.counters["p50_ms"] = demo.p50Ms;
    state.counters["p95_ms"] = demo.p95Ms;
    state.counters["allocs_per_frame"] = demo.allocationsPerFrame;
    state.counters["empty_p95_ms"] = empty.p95Ms;
    state.counters["empty_allocs_per_frame"] = empty.allocationsPerFrame;
    state.counters["ratio_p95_vs_empty"] = empty.p95Ms > 0.0 ? demo.p95Ms / empty.p95Ms : 0.0;
    // Game seconds per second of frame work, at the median frame.
    state.counters["realtime_factor"] = demo.p50Ms > 0.0 ? (1000.0 / 60.0) / demo.p50Ms : 0.0;
}

void BM_AppLoopHeadless(benchmark::State& state)
{
    reportLoop(state, true, "30");
}

void BM_AppLoopWindowed(benchmark::State& state)
{
    reportLoop(state, false, "5");
}

} // namespace

BENCHMARK(BM_AppLoopHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppLoopWindowed)->Iterations(1)->Unit(benchmark::kMillisecond);
