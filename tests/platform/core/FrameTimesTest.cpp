#include "platform/core/FrameTimes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using engine::FrameTimes;

double exactPercentile(std::vector<double> samples, double p)
{
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(samples.size())));
    return samples[std::max<std::size_t>(rank, 1) - 1];
}

// Catches a histogram that reports the wrong bucket: the run's percentiles
// stay within one bucket (2%) of the exact answer over a long, skewed run.
TEST(FrameTimes, RunPercentilesMatchTheExactOnesWithinABucket)
{
    std::mt19937 random(7);
    std::lognormal_distribution<double> frameTime(std::log(0.008), 0.4);
    std::vector<double> samples;
    FrameTimes times;
    for (int i = 0; i < 20000; ++i) {
        const double t = std::min(frameTime(random), 1.0);
        samples.push_back(t);
        times.record(t);
    }
    for (const double p : {1.0, 50.0, 95.0, 99.0, 100.0}) {
        SCOPED_TRACE(p);
        const double exact = exactPercentile(samples, p);
        EXPECT_NEAR(times.runPercentile(p), exact, exact * 0.021);
    }
    EXPECT_EQ(times.frames(), 20000);
}

// Catches the overlay showing frames from long ago: only the last
// recentCapacity frames count for the recent percentiles, exactly.
TEST(FrameTimes, RecentPercentilesSeeOnlyTheLastFrames)
{
    FrameTimes times;
    for (int i = 0; i < 1000; ++i)
        times.record(0.100); // an old slow stretch
    std::vector<double> last;
    for (int i = 0; i < FrameTimes::recentCapacity; ++i) {
        const double t = 0.001 * (1 + i % 20);
        last.push_back(t);
        times.record(t);
    }
    for (const double p : {0.0, 50.0, 95.0, 99.0, 100.0}) {
        SCOPED_TRACE(p);
        EXPECT_DOUBLE_EQ(times.recentPercentile(p), exactPercentile(last, std::max(p, 1e-9)));
    }
    EXPECT_NEAR(times.runPercentile(100.0), 0.100, 1e-12); // the run still remembers them
}

// Catches percentiles of nothing reading garbage, bad samples poisoning the
// figures, and stalls longer than the histogram's range being under-reported.
TEST(FrameTimes, EmptyBadAndHugeSamplesAreHandled)
{
    FrameTimes times;
    EXPECT_EQ(times.recentPercentile(50.0), 0.0);
    EXPECT_EQ(times.runPercentile(95.0), 0.0);
    times.record(std::numeric_limits<double>::quiet_NaN());
    times.record(-1.0);
    EXPECT_EQ(times.runPercentile(100.0), 0.0);
    times.record(30.0);
    EXPECT_DOUBLE_EQ(times.runPercentile(100.0), 30.0);
    EXPECT_DOUBLE_EQ(times.recentPercentile(100.0), 30.0);
    times.clear();
    EXPECT_EQ(times.frames(), 0);
    EXPECT_EQ(times.runPercentile(50.0), 0.0);
}

} // namespace
