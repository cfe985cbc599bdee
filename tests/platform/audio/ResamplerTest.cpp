#include "platform/audio/Resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

using engine::Resampler;

namespace {

struct Rates {
    int from;
    int to;
};

const Rates kRates[] = {{32000, 48000}, {44100, 48000}, {22050, 48000}, {96000, 48000}, {8000, 48000}};

std::vector<float> sine(double frequency, int rate, int frames, double amplitude = 0.5)
{
    std::vector<float> out(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate));
    return out;
}

} // namespace

// Catches a wrong output length (clips that drift against the music's beat)
// and filter rows that do not sum to one (a level change on every clip).
TEST(ResamplerTest, KeepsLengthAndLevel)
{
    for (Rates r : kRates) {
        SCOPED_TRACE(std::to_string(r.from) + " to " + std::to_string(r.to));
        const int frames = r.from / 10;
        const std::vector<float> flat(static_cast<std::size_t>(frames) * 2, 0.3f);
        const auto out = Resampler::convert(flat, 2, r.from, r.to);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(std::llround(frames * double(r.to) / r.from)) * 2);
        for (float v : out)
            ASSERT_NEAR(v, 0.3f, 1e-5f);
    }
}

// Catches a pitch change (a wrong step through the input) and a filter
// that dulls or boosts a tone well inside the passband.
TEST(ResamplerTest, KeepsPitchAndAmplitudeOfATone)
{
    for (Rates r : kRates) {
        SCOPED_TRACE(std::to_string(r.from) + " to " + std::to_string(r.to));
        const auto out = Resampler::convert(sine(440.0, r.from, r.from), 1, r.from, r.to);
        int crossings = 0;
        float peak = 0.0f;
        for (std::size_t i = 1; i < out.size(); ++i) {
            if ((out[i - 1] < 0.0f) != (out[i] < 0.0f))
                ++crossings;
            peak = std::max(peak, std::abs(out[i]));
        }
        EXPECT_NEAR(crossings / 2.0, 440.0, 1.0);
        EXPECT_NEAR(peak, 0.5f, 0.01f);
    }
}

// Catches the edges being padded with silence instead of wrapping, which
// would put a click at the loop point of every converted music track.
TEST(ResamplerTest, ConvertedLoopStaysSeamless)
{
    // 100 whole cycles in the buffer: a perfect loop before conversion.
    const int from = 32000;
    const auto out = Resampler::convert(sine(200.0, from, from / 2), 1, from, 48000);
    float largestStep = 0.0f;
    for (std::size_t i = 1; i < out.size(); ++i)
        largestStep = std::max(largestStep, std::abs(out[i] - out[i - 1]));
    EXPECT_LE(std::abs(out.front() - out.back()), largestStep * 1.01f);
    EXPECT_NEAR(out.front(), 0.0f, 1e-3f);
}

// Catches a filter table kept for one pair of rates being used for another
// (a cache keyed on too little), or changed by a later conversion: every
// conversion must give the same samples whichever pairs were converted
// before it, in mono and stereo.
TEST(ResamplerTest, ConversionsGiveTheSameSamplesWhateverCameBefore)
{
    // More pairs than are kept, so the second pass also rebuilds some.
    const Rates pairs[] = {{44100, 48000}, {22050, 48000}, {48000, 44100}, {32000, 48000},
                           {96000, 48000}, {8000, 48000},  {44100, 22050}};
    auto convertAll = [&](int channels, bool reversed) {
        std::vector<std::vector<float>> outs(std::size(pairs));
        for (std::size_t k = 0; k < std::size(pairs); ++k) {
            const std::size_t i = reversed ? std::size(pairs) - 1 - k : k;
            const auto in = sine(997.0, pairs[i].from, pairs[i].from / 20 * channels);
            outs[i] = Resampler::convert(in, channels, pairs[i].from, pairs[i].to);
        }
        return outs;
    };
    for (int channels : {1, 2}) {
        SCOPED_TRACE(std::to_string(channels) + " channels");
        const auto forward = convertAll(channels, false);
        const auto backward = convertAll(channels, true);
        for (std::size_t i = 0; i < std::size(pairs); ++i) {
            SCOPED_TRACE(std::to_string(pairs[i].from) + " to " + std::to_string(pairs[i].to));
            ASSERT_FALSE(forward[i].empty());
            // Bit for bit: the same table gives exactly the same sums.
            EXPECT_EQ(forward[i], backward[i]);
        }
    }
}

// Catches the filter table being built again for every clip, which made
// loading the game's sounds a large part of its start.
TEST(ResamplerTest, ASecondConversionAtTheSameRatesReusesTheTable)
{
    const auto in = sine(440.0, 44100, 4410);
    const auto first = Resampler::convert(in, 1, 44100, 48000);
    const std::uint64_t builtAfterFirst = Resampler::tablesBuilt();
    const auto second = Resampler::convert(in, 1, 44100, 48000);
    EXPECT_EQ(Resampler::tablesBuilt(), builtAfterFirst);
    EXPECT_EQ(second, first);

    // A new pair does build one, and the old pair's is still kept.
    Resampler::convert(in, 1, 44100, 32000);
    EXPECT_EQ(Resampler::tablesBuilt(), builtAfterFirst + 1);
    EXPECT_EQ(Resampler::convert(in, 1, 44100, 48000), first);
    EXPECT_EQ(Resampler::tablesBuilt(), builtAfterFirst + 1);
}
