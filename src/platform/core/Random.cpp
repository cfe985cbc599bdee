/*
 * Draws all results from one shared generator, so each number depends on the seed and on how many
 * draws came before it. Adding or reordering calls changes later results.
 */
#include "platform/core/Random.h"

#include <random>

namespace engine {
namespace {

struct State {
    std::uint32_t seed = 1;
    std::mt19937 generator{1};
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void Random::seed(std::uint32_t seed)
{
    state().seed = seed;
    state().generator.seed(seed);
}

std::uint32_t Random::currentSeed()
{
    return state().seed;
}

int Random::range(int minInclusive, int maxExclusive)
{
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // Widened first because the full int range spans 4294967295, which overflows int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Multiply-shift keeps the result free of modulo bias for small spans.
    const std::uint64_t scaled = (static_cast<std::uint64_t>(state().generator()) * span) >> 32;
    // For range(0, 6), a draw of 2147483648 scales to 3.
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(scaled));
}

float Random::value()
{
    // The top 24 bits fit a float exactly, keeping the maximum below 1.
    return static_cast<float>(state().generator() >> 8) * (1.0f / 16777216.0f);
}

float Random::range(float minInclusive, float maxInclusive)
{
    const float unit = static_cast<float>(state().generator() >> 8) * (1.0f / 16777215.0f);
    return minInclusive + (maxInclusive - minInclusive) * unit;
}

} // namespace engine
