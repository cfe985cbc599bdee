/*
 * Keeps frame times in two forms: the latest ones exactly, in a ring, and the whole run as counts
 * per bucket. Each recorded time goes into both, and the longest is tracked separately. Percentile
 * queries turn p into a rank, then select from a copy of the ring or walk the counts up to that
 * rank.
 */
#include "platform/core/FrameTimes.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr double smallestTime = 0.000001; // 1 µs: the lowest bucket's floor
constexpr double bucketGrowth = 1.02;

// Index of the sample at percentile p among `count` sorted samples
// (nearest rank, so p = 100 is the largest and p = 0 the smallest).
std::int64_t rankOf(double p, std::int64_t count)
{
    const double clamped = std::clamp(p, 0.0, 100.0);
    // With p = 50 and 5 samples, 2.5 rounds up to rank 3, which is index 2, the middle one. For p
    // = 0 the rank is 0, and the clamp below lifts index -1 to 0.
    const auto rank = static_cast<std::int64_t>(std::ceil(clamped / 100.0 * static_cast<double>(count)));
    return std::clamp<std::int64_t>(rank - 1, 0, count - 1);
}

} // namespace

int FrameTimes::bucketOf(double seconds)
{
    if (seconds <= smallestTime)
        return 0;
    // Bucket 1 starts at 1 µs: 1.03 µs is about 1.5 growth steps above it, so it lands in bucket
    // 2.
    const int bucket = 1 + static_cast<int>(std::log(seconds / smallestTime) / std::log(bucketGrowth));
    return std::min(bucket, bucketCount - 1);
}

double FrameTimes::bucketMiddle(int bucket)
{
    if (bucket == 0)
        return smallestTime / 2.0;
    const double low = smallestTime * std::pow(bucketGrowth, bucket - 1);
    return low * (1.0 + bucketGrowth) / 2.0;
}

void FrameTimes::record(double seconds)
{
    // Written as a negated test because every comparison with NaN is false.
    if (!(seconds > 0.0))
        seconds = 0.0;
    recent_[static_cast<std::size_t>(recentNext_)] = seconds;
    recentNext_ = (recentNext_ + 1) % recentCapacity;
    recentCount_ = std::min(recentCount_ + 1, recentCapacity);
    ++buckets_[static_cast<std::size_t>(bucketOf(seconds))];
    ++frames_;
    max_ = std::max(max_, seconds);
}

double FrameTimes::recentPercentile(double p) const
{
    if (recentCount_ == 0)
        return 0.0;
    // nth_element reorders its input, so it works on a copy. Until the ring is full, the filled
    // slots are the first recentCount_ ones; after that their order does not matter.
    std::array<double, recentCapacity> sorted = recent_;
    const auto end = sorted.begin() + recentCount_;
    const auto nth = sorted.begin() + rankOf(p, recentCount_);
    std::nth_element(sorted.begin(), nth, end);
    return *nth;
}

double FrameTimes::runPercentile(double p) const
{
    if (frames_ == 0)
        return 0.0;
    const std::int64_t rank = rankOf(p, frames_);
    // The top rank is the longest frame, known exactly.
    if (rank == frames_ - 1)
        return max_;
    std::int64_t seen = 0;
    for (int bucket = 0; bucket < bucketCount; ++bucket) {
        seen += buckets_[static_cast<std::size_t>(bucket)];
        // The last bucket has no upper bound, so its middle would mean nothing. Elsewhere the cap
        // keeps an estimate from exceeding the longest frame.
        if (seen > rank)
            return bucket == bucketCount - 1 ? max_ : std::min(bucketMiddle(bucket), max_);
    }
    return max_;
}

void FrameTimes::clear()
{
    *this = FrameTimes();
}

} // namespace engine
