// The cost of handing each trace line to the system as it is written (so an
// aborted run keeps its trace) against a buffered trace, in the same run.
// A frame of 200 objects with a frame hook, of which five write a trace
// line each: about what a busy frame of the game traces (input, audio, bus).
// Counters: flushed_us and buffered_us (one frame each way), untraced_us
// (the same frame with no trace open) and ratio (flushed / buffered).

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

constexpr int objectCount = 200;
constexpr int tracingObjects = 5;
constexpr float frameSeconds = 1.0f / 60.0f;

class Tracer : public engine::Component {
public:
    bool traces = false;
    float value = 0.0f;
    void onFrame() override
    {
        value += engine::Time::deltaTime();
        if (traces)
            engine::Trace::record("bench").field("value", value).field("name", "tracer").write();
    }
};

void BM_TraceFlushEachLine(benchmark::State& state)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("crust-trace-bench-" + std::to_string(::getpid()) + ".jsonl");
    engine::Engine engine;
    for (int i = 0; i < objectCount; ++i)
        engine.world().createObject("tracer").addComponent<Tracer>()->traces = i < tracingObjects;
    for (int i = 0; i < 60; ++i)
        engine.runFrame(frameSeconds);

    using Clock = std::chrono::steady_clock;
    Clock::duration flushed{};
    Clock::duration buffered{};
    Clock::duration untraced{};
    std::uint64_t frames = 0;
    auto timed = [&](Clock::duration& total) {
        const auto start = Clock::now();
        engine.runFrame(frameSeconds);
        total += Clock::now() - start;
    };
    for (auto _ : state) {
        // A trace of a few hundred frames at a time, as a short run writes.
        engine::Trace::open(file.string(), true);
        for (int i = 0; i < 100; ++i)
            timed(flushed);
        engine::Trace::close();
        engine::Trace::open(file.string(), false);
        for (int i = 0; i < 100; ++i)
            timed(buffered);
        engine::Trace::close();
        for (int i = 0; i < 100; ++i)
            timed(untraced);
        frames += 100;
    }
    std::filesystem::remove(file);

    auto perFrame = [&](Clock::duration total) {
        return std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(frames);
    };
    state.counters["flushed_us"] = perFrame(flushed);
    state.counters["buffered_us"] = perFrame(buffered);
    state.counters["untraced_us"] = perFrame(untraced);
    state.counters["ratio"] = perFrame(flushed) / perFrame(buffered);
}

} // namespace

BENCHMARK(BM_TraceFlushEachLine);
