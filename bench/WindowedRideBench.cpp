// Level 1's whole ride in a window at 540x960, by the real application loop
// with the --autoplay driver, the way `--screenshot-at` runs it: a fixed
// 1/60 s a frame and no pacing, so every run draws the same frames. Reports
// per frame, after the first second:
//
// - the draw calls of the still objects (the track and what lies on it)
//   against the instanced calls the same objects would have taken in the
//   same frames, one per mesh, texture and fog kind;
// - the heap allocations of our own code against all of the frame's
//   (the graphics driver's, on its threads too, and other libraries');
// - the p95 frame time against the same ride with the still batch off.
//
// Needs a display: run under xvfb-run (without DISPLAY, SDL's off-screen
// driver is tried).
#include "AllocationCounter.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "framework/Global.h"
#include "framework/common/GameConfigData.h"
#include "platform/core/Engine.h"
#include "platform/device/SdlWindowBackend.h"
#include "platform/render/Renderer.h"
#include "platform/resources/Resources.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t warmUpFrames = 60;
// Level 1 is won at about 36 s; the picture is taken a second later.
constexpr const char* rideSeconds = "37";

struct RideFigures {
    int exitCode = -1;
    std::int64_t frames = 0; // after the warm-up
    double drawCalls = 0.0, stillCalls = 0.0, stillCallsInstanced = 0.0;
    // Up to the frame before the last (see ride()).
    bench::AllocationOwners allocations;
    std::uint64_t allAllocations = 0;
    std::int64_t framesWithOurAllocations = 0;
    double p95Ms = 0.0, p99Ms = 0.0;
};

engine::Renderer* rendererOf(engine::Engine& engine)
{
    for (engine::EngineSystem* system : engine.systems()) {
        if (auto* renderer = dynamic_cast<engine::Renderer*>(system))
            return renderer;
    }
    return nullptr;
}

RideFigures ride(bool stillBatching, bool attributing)
{
    const fs::path folder = fs::temp_directory_path() / ("crust-bench-window-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    // As a fresh process would: the boot runs again, nothing is cached.
    qvo::Global::mInitRes = false;
    qvo::Common::GameConfigData::m_levelDatas.clear();
    engine::Resources::resetRoots();
    engine::Resources::unloadAll();
    const std::vector<std::string> arguments{
        "--autoplay", "--screenshot", (folder / "end.png").string(), "--screenshot-at",
        rideSeconds,  "--data-dir",   (folder / "data").string(),    "--quiet"};
    CommandLine options;
    std::string error;
    RideFigures figures;
    if (!options.parse(arguments, error))
        return figures;

    // Up to the end of the frame before the last: the last one writes the
    // picture, and what comes after it (the world's destruction) is no
    // frame's.
    bench::AllocationOwners ownersAtWarmUp, ownersAtEnd, ownersNow;
    std::uint64_t allAtWarmUp = 0, allAtEnd = 0, allNow = 0;
    std::uint64_t oursBefore = 0;
    std::int64_t framesWithOurs = 0, framesWithOursNow = 0;
    double calls = 0.0, still = 0.0, stillInstanced = 0.0;
    {
        Application application(options);
        // The window code is linked in, not opened as the game's module.
        application.setWindowBackend(&engine::SdlWindowBackend::instance());
        application.setFrameObserver([&](engine::Engine& engine) {
            engine::Renderer* renderer = rendererOf(engine);
            if (!renderer)
                return;
            const std::int64_t frame = engine.frameTimes().frames();
            renderer->setStillBatching(stillBatching);
            if (frame == warmUpFrames) {
                if (attributing)
                    bench::setAttribution(true);
                ownersAtWarmUp = bench::allocationOwners();
                allAtWarmUp = bench::allocationCount();
                ownersNow = ownersAtWarmUp;
                allNow = allAtWarmUp;
            }
            if (frame <= warmUpFrames) {
                oursBefore = bench::allocationOwners().ours;
                return;
            }
            ownersAtEnd = ownersNow;
            allAtEnd = allNow;
            framesWithOurs = framesWithOursNow;
            ownersNow = bench::allocationOwners();
            allNow = bench::allocationCount();
            framesWithOursNow += ownersNow.ours != oursBefore ? 1 : 0;
            oursBefore = ownersNow.ours;
            ++figures.frames;
            calls += renderer->lastStats().drawCalls;
            still += renderer->lastStats().stillDrawCalls;
            stillInstanced += renderer->instancedCallsForStill();
            figures.p95Ms = engine.frameTimes().runPercentile(95) * 1000.0;
            figures.p99Ms = engine.frameTimes().runPercentile(99) * 1000.0;
        });
        figures.exitCode = application.run();
    }
    bench::setAttribution(false);
    figures.allocations = {ownersAtEnd.ours - ownersAtWarmUp.ours, ownersAtEnd.driver - ownersAtWarmUp.driver,
                           ownersAtEnd.other - ownersAtWarmUp.other};
    figures.allAllocations = allAtEnd - allAtWarmUp;
    figures.framesWithOurAllocations = framesWithOurs;
    if (figures.frames > 0) {
        const auto frames = static_cast<double>(figures.frames);
        figures.drawCalls = calls / frames;
        figures.stillCalls = still / frames;
        figures.stillCallsInstanced = stillInstanced / frames;
    }
    engine::Resources::resetRoots();
    engine::Resources::unloadAll();
    qvo::Global::mInitRes = false;
    qvo::Common::GameConfigData::m_levelDatas.clear();
    fs::remove_all(folder, ec);
    return figures;
}

void BM_WindowedRide(benchmark::State& state)
{
    if (!std::getenv("DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    RideFigures counted, batched, unbatched;
    for (auto _ : state) {
        counted = ride(true, true);
        batched = ride(true, false);
        unbatched = ride(false, false);
    }
    if (counted.exitCode != 0 || batched.exitCode != 0 || unbatched.exitCode != 0 || counted.frames == 0) {
        state.SkipWithError("the windowed ride did not run (see the log above)");
        return;
    }
    const auto frames = static_cast<double>(counted.frames - 1);
    const double ours = static_cast<double>(counted.allocations.ours) / frames;
    const double all = static_cast<double>(counted.allAllocations) / frames;
    state.counters["frames"] = frames;
    state.counters["draw_calls"] = counted.drawCalls;
    state.counters["still_calls"] = counted.stillCalls;
    state.counters["still_calls_if_instanced"] = counted.stillCallsInstanced;
    state.counters["ratio_still_calls"] =
        counted.stillCallsInstanced > 0.0 ? counted.stillCalls / counted.stillCallsInstanced : 0.0;
    state.counters["our_allocs_per_frame"] = ours;
    // Ours come with events (a pick-up, a glyph drawn for the first time,
    // a first landing), not with every frame: the share of frames that had any.
    state.counters["frames_with_our_allocs"] = static_cast<double>(counted.framesWithOurAllocations) / frames;
    state.counters["driver_allocs_per_frame"] = static_cast<double>(counted.allocations.driver) / frames;
    state.counters["other_allocs_per_frame"] = static_cast<double>(counted.allocations.other) / frames;
    state.counters["all_allocs_per_frame"] = all;
    state.counters["ratio_our_allocs_vs_all"] = all > 0.0 ? ours / all : 0.0;
    state.counters["p95_ms"] = batched.p95Ms;
    state.counters["p99_ms"] = batched.p99Ms;
    state.counters["still_off_p95_ms"] = unbatched.p95Ms;
    state.counters["ratio_p95_vs_still_off"] = unbatched.p95Ms > 0.0 ? batched.p95Ms / unbatched.p95Ms : 0.0;
}

} // namespace

BENCHMARK(BM_WindowedRide)->Iterations(1)->Unit(benchmark::kMillisecond);
