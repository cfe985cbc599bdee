#include "platform/audio/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <numbers>

namespace engine {
namespace {

constexpr int halfTaps = 16;
constexpr int phases = 256;
constexpr double bandEdge = 0.95;

double sinc(double x)
{
    if (std::abs(x) < 1e-12)
        return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

// Sum of row[j] * in[j * Stride]. Eight independent partial sums, so that
// the additions do not wait on each other and the compiler can use vector
// registers for them.
template <int Stride>
float dot(const float* row, const float* in, int taps)
{
    float partial[8] = {};
    int j = 0;
    for (; j + 8 <= taps; j += 8)
        for (int k = 0; k < 8; ++k)
            partial[k] += row[j + k] * in[(j + k) * Stride];
    for (; j < taps; ++j)
        partial[0] += row[j] * in[j * Stride];
    return ((partial[0] + partial[1]) + (partial[2] + partial[3])) +
           ((partial[4] + partial[5]) + (partial[6] + partial[7]));
}

// table[phase][j] weighs input frame base - half + 1 + j for an output that
// falls phase / phases of a frame after `base`.
std::vector<float> buildTable(double cutoff, int half)
{
    const int taps = 2 * half;
    std::vector<float> table(static_cast<std::size_t>(phases + 1) * taps);
    std::vector<double> weights(taps);
    for (int phase = 0; phase <= phases; ++phase) {
        const double frac = static_cast<double>(phase) / phases;
        double sum = 0.0;
        float* row = &table[static_cast<std::size_t>(phase) * taps];
        for (int j = 0; j < taps; ++j) {
            const double x = (j - half + 1) - frac;
            const double w = std::abs(x) >= half ? 0.0
                                                 : 0.42 + 0.5 * std::cos(std::numbers::pi * x / half) +
                                                       0.08 * std::cos(2.0 * std::numbers::pi * x / half);
            weights[j] = cutoff * sinc(cutoff * x) * w;
            sum += weights[j];
        }
        // Each row sums to one, so a constant signal stays exactly constant.
        for (int j = 0; j < taps; ++j)
            row[j] = static_cast<float>(weights[j] / sum);
    }
    return table;
}

struct CachedTable {
    int fromRate = 0;
    int toRate = 0;
    std::shared_ptr<const std::vector<float>> table;
};

// The most recently used pairs first. Few, because a table for a large
// downward ratio is big; a pair that falls off is simply built again.
constexpr std::size_t cachedPairs = 4;
std::mutex cacheMutex;
std::vector<CachedTable> cache;
std::uint64_t built = 0;

// Locked, as convert may run on any thread; a table is shared, not copied,
// and stays alive while a conversion uses it even if it leaves the cache.
std::shared_ptr<const std::vector<float>> tableFor(int fromRate, int toRate, double cutoff, int half)
{
    std::lock_guard lock(cacheMutex);
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->fromRate == fromRate && it->toRate == toRate) {
            std::rotate(cache.begin(), it, it + 1);
            return cache.front().table;
        }
    }
    auto table = std::make_shared<const std::vector<float>>(buildTable(cutoff, half));
    ++built;
    if (cache.size() == cachedPairs)
        cache.pop_back();
    cache.insert(cache.begin(), CachedTable{fromRate, toRate, table});
    return table;
}

} // namespace

std::vector<float> Resampler::convert(const std::vector<float>& samples, int channels, int fromRate, int toRate)
{
    if (fromRate == toRate || channels < 1 || fromRate <= 0 || toRate <= 0)
        return samples;
    const std::int64_t frames = static_cast<std::int64_t>(samples.size()) / channels;
    if (frames == 0)
        return {};
    const double ratio = static_cast<double>(toRate) / fromRate;
    const std::int64_t outFrames = std::max<std::int64_t>(1, std::llround(static_cast<double>(frames) * ratio));
    const double scale = std::min(1.0, ratio);
    const double cutoff = bandEdge * scale;
    const int half = static_cast<int>(std::ceil(halfTaps / scale));
    const int taps = 2 * half;

    // A table depends only on the two rates, and a game converts every clip
    // between the same few, so each pair's is built once.
    const std::shared_ptr<const std::vector<float>> cached = tableFor(fromRate, toRate, cutoff, half);
    const std::vector<float>& table = *cached;

    std::vector<float> out(static_cast<std::size_t>(outFrames) * channels);
    // Output frame i falls at input frame base + remainder / toRate, where
    // base and remainder follow i * fromRate without dividing each time.
    const double phasePerRemainder = static_cast<double>(phases) / toRate;
    std::int64_t base = 0;
    std::int64_t remainder = 0;
    for (std::int64_t i = 0; i < outFrames; ++i) {
        if (i > 0) {
            remainder += fromRate;
            base += remainder / toRate;
            remainder %= toRate;
        }
        const int phase = static_cast<int>(static_cast<double>(remainder) * phasePerRemainder + 0.5);
        const float* row = &table[static_cast<std::size_t>(phase) * taps];
        const std::int64_t first = base - half + 1;
        const bool inside = first >= 0 && first + taps <= frames;
        for (int c = 0; c < channels; ++c) {
            float acc = 0.0f;
            if (inside) {
                const float* in = &samples[static_cast<std::size_t>(first * channels + c)];
                acc = channels == 1 ? dot<1>(row, in, taps) : dot<2>(row, in, taps);
            } else {
                for (int j = 0; j < taps; ++j) {
                    std::int64_t index = (first + j) % frames;
                    if (index < 0)
                        index += frames;
                    acc += row[j] * samples[static_cast<std::size_t>(index * channels + c)];
                }
            }
            out[static_cast<std::size_t>(i * channels + c)] = acc;
        }
    }
    return out;
}

} // namespace engine

namespace engine {

std::uint64_t Resampler::tablesBuilt()
{
    std::lock_guard lock(cacheMutex);
    return built;
}

} // namespace engine
