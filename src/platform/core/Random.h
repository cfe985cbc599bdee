#pragma once
#include <cstdint>

namespace engine {

// The process's random numbers, seeded once (--seed, 1 by default) so that a
// headless run repeats exactly. Results do not depend on the standard
// library's distributions.
class Random {
public:
    static void seed(std::uint32_t seed);
    static std::uint32_t currentSeed();
    // Uniform integer in [minInclusive, maxExclusive); minInclusive if the range is empty.
    static int range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    static float range(float minInclusive, float maxInclusive);
    // Uniform float in [0, 1).
    static float value();
};

} // namespace engine
