#include "platform/audio/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

namespace engine {
namespace {

constexpr int kHalfTaps = 16;
constexpr int kPhases = 256;
constexpr double kBandEdge = 0.95;

double sinc(double x)
{
    if (std::abs(x) < 1e-12)
        return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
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
    const double cutoff = kBandEdge * scale;
    const int half = static_cast<int>(std::ceil(kHalfTaps / scale));
    const int taps = 2 * half;

    // table[phase][j] weighs input frame base - half + 1 + j for an output
    // that falls phase / kPhases of a frame after `base`.
    std::vector<float> table(static_cast<std::size_t>(kPhases + 1) * taps);
    for (int phase = 0; phase <= kPhases; ++phase) {
        const double frac = static_cast<double>(phase) / kPhases;
        double sum = 0.0;
        float* row = &table[static_cast<std::size_t>(phase) * taps];
        std::vector<double> weights(taps);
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

    std::vector<float> out(static_cast<std::size_t>(outFrames) * channels);
    for (std::int64_t i = 0; i < outFrames; ++i) {
        const std::int64_t position = i * fromRate;
        const std::int64_t base = position / toRate;
        const int phase = static_cast<int>(std::llround(static_cast<double>(position % toRate) / toRate * kPhases));
        const float* row = &table[static_cast<std::size_t>(phase) * taps];
        const std::int64_t first = base - half + 1;
        const bool inside = first >= 0 && first + taps <= frames;
        for (int c = 0; c < channels; ++c) {
            float acc = 0.0f;
            if (inside) {
                const float* in = &samples[static_cast<std::size_t>(first * channels + c)];
                for (int j = 0; j < taps; ++j)
                    acc += row[j] * in[static_cast<std::size_t>(j * channels)];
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
