// One update of 1,000 running tweens (local position, quadratic ease-out)
// against a baseline loop doing the same arithmetic and the same writes on
// 1,000 other objects, in the same run.
// Counters: ours_us, baseline_us, ratio (ours / baseline) and
// allocs_per_update in steady state (target 0).

#include "AllocationCounter.h"

#include "platform/anim/Easing.h"
#include "platform/anim/TweenManager.h"
#include "platform/anim/Tweens.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace {

constexpr int tweenCount = 1000;
constexpr float frameSeconds = 1.0f / 60.0f;
// Long enough that no tween ends while the benchmark runs.
constexpr float duration = 1.0e6f;

struct PlainTween {
    engine::Transform* transform;
    glm::vec3 start;
    glm::vec3 to;
    float elapsed;
};

void BM_TweenUpdate(benchmark::State& state)
{
    engine::TweenManager tweens;
    engine::Engine engine;
    std::vector<PlainTween> plain;
    plain.reserve(tweenCount);
    for (int i = 0; i < tweenCount; ++i) {
        const glm::vec3 to(static_cast<float>(i), 1.0f, -2.0f);
        engine::SceneObject& tweened = engine.world().createObject("tweened");
        engine::Tweens::moveLocalTo(tweened.transform(), to, duration);
        engine::SceneObject& baseline = engine.world().createObject("baseline");
        plain.push_back(PlainTween{&baseline.transform(), baseline.transform().localPosition(), to, 0.0f});
    }
    // Warm up: every tween has read its start value.
    for (int i = 0; i < 10; ++i)
        tweens.animate(frameSeconds, frameSeconds);

    using Clock = std::chrono::steady_clock;
    Clock::duration ours{};
    Clock::duration baseline{};
    std::uint64_t allocations = 0;
    std::uint64_t updates = 0;
    for (auto _ : state) {
        const std::uint64_t allocationsBefore = bench::allocationCount();
        const auto start = Clock::now();
        tweens.animate(frameSeconds, frameSeconds);
        const auto middle = Clock::now();
        allocations += bench::allocationCount() - allocationsBefore;
        for (PlainTween& tween : plain) {
            tween.elapsed += frameSeconds;
            const float progress = std::min(1.0f, tween.elapsed / duration);
            const float eased = engine::Easing::evaluate(engine::Ease::OutQuad, progress);
            tween.transform->setLocalPosition(tween.start + (tween.to - tween.start) * eased);
        }
        const auto end = Clock::now();
        ours += middle - start;
        baseline += end - middle;
        ++updates;
    }
    if (tweens.activeCount() != static_cast<std::size_t>(tweenCount))
        state.SkipWithError("tweens ended during the benchmark");

    const double oursUs = std::chrono::duration<double, std::micro>(ours).count() / static_cast<double>(updates);
    const double baselineUs =
        std::chrono::duration<double, std::micro>(baseline).count() / static_cast<double>(updates);
    state.counters["ours_us"] = oursUs;
    state.counters["baseline_us"] = baselineUs;
    state.counters["ratio"] = oursUs / baselineUs;
    state.counters["allocs_per_update"] = static_cast<double>(allocations) / static_cast<double>(updates);
}

// The same 1,000 tweens driven by whole engine frames, to show that a
// frame with tweens running allocates nothing in steady state.
void BM_TweenFrameAllocations(benchmark::State& state)
{
    engine::TweenManager tweens;
    engine::Engine engine;
    engine.addSystem(tweens);
    for (int i = 0; i < tweenCount; ++i) {
        engine::SceneObject& tweened = engine.world().createObject("tweened");
        engine::Tweens::moveLocalTo(tweened.transform(), glm::vec3(static_cast<float>(i)), duration);
    }
    for (int i = 0; i < 60; ++i)
        engine.runFrame(frameSeconds);

    std::uint64_t allocations = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        const std::uint64_t allocationsBefore = bench::allocationCount();
        engine.runFrame(frameSeconds);
        allocations += bench::allocationCount() - allocationsBefore;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}

} // namespace

BENCHMARK(BM_TweenUpdate);
BENCHMARK(BM_TweenFrameAllocations);
