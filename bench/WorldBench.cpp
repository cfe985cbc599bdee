// One engine frame of 1,000 objects that each have a frame hook, against a
// plain loop over the same callbacks held in std::function, in the same run.
// Counters: ours_us (one frame), plain_us (the loop), ratio (ours / plain;
// target at most 2) and allocs_per_frame in steady state (target 0).

#include "AllocationCounter.h"

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr int objectCount = 1000;
constexpr float frameSeconds = 1.0f / 60.0f;

class Ticker : public engine::Component {
public:
    float value = 0.0f;
    void onFrame() override { value += engine::Time::deltaTime(); }
};

void BM_FrameHooks(benchmark::State& state)
{
    engine::Engine engine;
    std::vector<Ticker*> tickers;
    tickers.reserve(objectCount);
    for (int i = 0; i < objectCount; ++i)
        tickers.push_back(engine.world().createObject("ticker").addComponent<Ticker>());
    std::vector<std::function<void()>> callbacks;
    callbacks.reserve(objectCount);
    for (Ticker* ticker : tickers)
        callbacks.emplace_back([ticker] { ticker->onFrame(); });

    // Warm up: start hooks run, every list reaches its steady size.
    for (int i = 0; i < 60; ++i)
        engine.runFrame(frameSeconds);

    using Clock = std::chrono::steady_clock;
    Clock::duration ours{};
    Clock::duration plain{};
    std::uint64_t allocations = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        const std::uint64_t allocationsBefore = bench::allocationCount();
        const auto start = Clock::now();
        engine.runFrame(frameSeconds);
        const auto middle = Clock::now();
        allocations += bench::allocationCount() - allocationsBefore;
        for (const auto& callback : callbacks)
            callback();
        const auto end = Clock::now();
        ours += middle - start;
        plain += end - middle;
        ++frames;
    }
    benchmark::DoNotOptimize(tickers.front()->value);

    const double oursUs = std::chrono::duration<double, std::micro>(ours).count() / static_cast<double>(frames);
    const double plainUs = std::chrono::duration<double, std::micro>(plain).count() / static_cast<double>(frames);
    state.counters["ours_us"] = oursUs;
    state.counters["plain_us"] = plainUs;
    state.counters["ratio"] = oursUs / plainUs;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}

} // namespace

BENCHMARK(BM_FrameHooks);
