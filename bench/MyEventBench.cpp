// A broadcast to 13 handlers through MyEvent, against a plain loop over 13
// std::function objects calling the same operations, in the same run. The
// handlers are out of line, as the game's are (they live in other
// translation units), so both sides make a real call per handler.
// Counters: bus_ns and loop_ns per round of 13 calls, ratio (bus / loop;
// the target is at most 2), and allocs_per_broadcast.

#include "AllocationCounter.h"

#include "game/MyEvent.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int handlers = 13;
constexpr int roundsPerSample = 1000;

struct Receiver {
    long long sum = 0;
    [[gnu::noinline]] void dealDropPizzaToTable(int index) { sum += index; }
};

struct Setup {
    std::vector<std::unique_ptr<Receiver>> receivers;
    std::vector<std::function<void(int)>> loop;

    Setup()
    {
        for (int i = 0; i < handlers; ++i) {
            receivers.push_back(std::make_unique<Receiver>());
            Receiver* r = receivers.back().get();
            MyEvent::AddListener(EventId::DropPizzaToTable, r, &Receiver::dealDropPizzaToTable);
            loop.emplace_back([r](int index) { r->dealDropPizzaToTable(index); });
        }
    }
    ~Setup()
    {
        for (auto& r : receivers)
            MyEvent::RemoveListener(EventId::DropPizzaToTable, r.get(), &Receiver::dealDropPizzaToTable);
    }
};

using Clock = std::chrono::steady_clock;

double loopSample(const Setup& setup)
{
    const auto start = Clock::now();
    for (int round = 0; round < roundsPerSample; ++round) {
        for (const auto& call : setup.loop)
            call(round);
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / roundsPerSample;
}

double busSample()
{
    const auto start = Clock::now();
    for (int round = 0; round < roundsPerSample; ++round) {
        MyEvent::Broadcast(EventId::DropPizzaToTable, round);
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / roundsPerSample;
}

// Alternates samples of both sides so that both see the same machine state.
void MyEventBroadcastVsFunctionLoop(benchmark::State& state)
{
    Setup setup;
    double busTotal = 0.0;
    double loopTotal = 0.0;
    std::uint64_t allocations = 0;
    std::uint64_t broadcasts = 0;
    for (auto _ : state) {
        loopTotal += loopSample(setup);
        const std::uint64_t before = bench::allocationCount();
        busTotal += busSample();
        allocations += bench::allocationCount() - before;
        broadcasts += roundsPerSample;
    }
    const double samples = static_cast<double>(state.iterations());
    state.counters["bus_ns"] = busTotal / samples;
    state.counters["loop_ns"] = loopTotal / samples;
    state.counters["ratio"] = busTotal / loopTotal;
    state.counters["allocs_per_broadcast"] = static_cast<double>(allocations) / static_cast<double>(broadcasts);
}
BENCHMARK(MyEventBroadcastVsFunctionLoop)->Unit(benchmark::kMicrosecond);

} // namespace
