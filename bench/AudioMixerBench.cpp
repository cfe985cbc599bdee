// The audio callback's work: 16 voices mixed into one 1,024-frame stereo
// buffer by AudioMixer::render (voice hand-over, 16-bit to float, gain, loop
// wrap, limiter), against a plain loop in the same run that sums the same 16
// signals, held as float, with their gains into a buffer of the same size.
// Counters: ours_us, baseline_us, ratio (ours / baseline; target at most 2)
// and allocs_per_render (target 0).
// Arguments: the voices' channel count (1: mono clips, 2: stereo clips).

#include "AllocationCounter.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kVoices = 16;
constexpr int kFrames = 1024;
constexpr std::uint32_t kClipFrames = 3 * engine::AudioMixer::sampleRate + 123;

std::vector<float> noise(int channels, std::uint32_t seed)
{
    std::vector<float> samples(static_cast<std::size_t>(kClipFrames) * channels);
    for (float& s : samples) {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return samples;
}

void BM_MixSixteenVoices(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    engine::AudioMixer mixer;
    std::vector<std::vector<float>> signals;
    std::vector<float> gains;
    std::vector<std::uint64_t> positions;
    for (int v = 0; v < kVoices; ++v) {
        signals.push_back(noise(channels, 77u + static_cast<std::uint32_t>(v)));
        gains.push_back(0.05f + 0.002f * static_cast<float>(v));
        mixer.start(std::make_shared<engine::ClipSamples>(engine::ClipSamples::quantize(signals.back(), channels)),
                    gains.back(), true);
        // Spread the voices so they wrap at different blocks.
        positions.push_back(static_cast<std::uint64_t>(v) * 9973u % kClipFrames);
    }
    // Bring the mixer's voices to the same spread positions.
    std::vector<float> ours(2 * kFrames);
    std::vector<float> plain(2 * kFrames);
    mixer.render(ours.data(), kFrames);

    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{};
    Clock::duration baselineTime{};
    std::uint64_t allocations = 0;
    std::uint64_t renders = 0;
    for (auto _ : state) {
        const std::uint64_t allocationsBefore = bench::allocationCount();
        const auto start = Clock::now();
        mixer.render(ours.data(), kFrames);
        const auto middle = Clock::now();
        allocations += bench::allocationCount() - allocationsBefore;

        std::fill(plain.begin(), plain.end(), 0.0f);
        for (int v = 0; v < kVoices; ++v) {
            if (positions[v] + kFrames > kClipFrames)
                positions[v] = 0;
            const float* source = signals[v].data() + positions[v] * channels;
            const float gain = gains[v];
            if (channels == 1) {
                for (int i = 0; i < kFrames; ++i) {
                    plain[2 * i] += source[i] * gain;
                    plain[2 * i + 1] += source[i] * gain;
                }
            } else {
                for (int i = 0; i < 2 * kFrames; ++i)
                    plain[i] += source[i] * gain;
            }
            positions[v] += kFrames;
        }
        const auto end = Clock::now();
        benchmark::DoNotOptimize(ours.data());
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
        oursTime += middle - start;
        baselineTime += end - middle;
        ++renders;
    }
    if (mixer.busyVoices() != kVoices)
        state.SkipWithError("voices ended during the benchmark");

    const double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / static_cast<double>(renders);
    const double baselineUs =
        std::chrono::duration<double, std::micro>(baselineTime).count() / static_cast<double>(renders);
    state.counters["ours_us"] = oursUs;
    state.counters["baseline_us"] = baselineUs;
    state.counters["ratio"] = oursUs / baselineUs;
    state.counters["allocs_per_render"] = static_cast<double>(allocations) / static_cast<double>(renders);
}

} // namespace

BENCHMARK(BM_MixSixteenVoices)->Arg(1)->Arg(2);
