#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using engine::Random;

// A mixed sequence of every kind of draw, as a game frame would make.
std::vector<double> drawSequence()
{
    std::vector<double> out;
    for (int i = 0; i < 100; ++i) {
        out.push_back(Random::range(0, 7));
        out.push_back(Random::range(-2.5f, 2.5f));
        out.push_back(Random::value());
    }
    return out;
}

class RandomTest : public ::testing::Test {
protected:
    ~RandomTest() override { Random::seed(1); }
};

// Catches a generator that does not repeat for one seed, does not restart
// on a new seed, or ignores the seed.
TEST_F(RandomTest, SameSeedRepeats)
{
    Random::seed(1234);
    EXPECT_EQ(Random::currentSeed(), 1234u);
    const std::vector<double> first = drawSequence();
    drawSequence();
    Random::seed(1234);
    EXPECT_EQ(drawSequence(), first);

    Random::seed(1235);
    EXPECT_NE(drawSequence(), first);
}

// Catches numbers that depend on the standard library's distributions: the
// generator is the standard's mt19937, whose 10000th output for seed 5489
// the standard itself fixes, and value() is its top 24 bits.
TEST_F(RandomTest, NumbersAreTheSameOnEveryStandardLibrary)
{
    Random::seed(5489);
    for (int i = 1; i < 10000; ++i)
        Random::value();
    EXPECT_EQ(Random::value(), static_cast<float>(4123659995u >> 8) / 16777216.0f);
}

struct IntRangeCase {
    int min;
    int max;
};

// Catches integer draws outside [min, max), values that never come, or an
// overflow on a wide range.
TEST_F(RandomTest, IntegerRangeExcludesTheMaximum)
{
    const IntRangeCase cases[] = {{0, 10}, {-3, 3}, {5, 6}, {INT_MIN, INT_MAX}, {-1000000, 1000000}};
    for (const IntRangeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        int low = INT_MAX;
        int high = INT_MIN;
        for (int i = 0; i < 5000; ++i) {
            const int v = Random::range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        if (static_cast<std::int64_t>(c.max) - c.min <= 10) {
            EXPECT_EQ(low, c.min);
            EXPECT_EQ(high, c.max - 1);
        }
    }
    EXPECT_EQ(Random::range(4, 4), 4) << "an empty range gives its minimum";
    EXPECT_EQ(Random::range(9, 2), 9);
}

// Catches a visibly uneven integer draw (a modulo bias would show here
// for a range that does not divide 2^32 evenly).
TEST_F(RandomTest, IntegerDrawsAreEven)
{
    Random::seed(7);
    std::array<int, 10> buckets{};
    for (int i = 0; i < 20000; ++i)
        ++buckets[static_cast<std::size_t>(Random::range(0, 10))];
    for (const int count : buckets) {
        EXPECT_GT(count, 1800);
        EXPECT_LT(count, 2200);
    }
}

// Catches float draws outside their bounds, or value() reaching 1.
TEST_F(RandomTest, FloatRangesStayInBounds)
{
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 10000; ++i) {
        const float unit = Random::value();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LT(unit, 1.0f);
        lowest = std::min(lowest, unit);
        highest = std::max(highest, unit);
        const float ranged = Random::range(-2.0f, 3.0f);
        ASSERT_GE(ranged, -2.0f);
        ASSERT_LE(ranged, 3.0f);
    }
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GT(highest, 0.99f);
    EXPECT_EQ(Random::range(1.5f, 1.5f), 1.5f);
}

} // namespace
