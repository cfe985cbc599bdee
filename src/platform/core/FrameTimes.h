#pragma once
#include <array>
#include <cstdint>

namespace engine {

// Frame times of a run, for the F3 overlay and the end-of-run report.
// Records never allocate: the recent frames sit in a fixed ring, the whole
// run in a histogram of logarithmic buckets (2% wide, from 1 µs to about
// 7 s; longer frames share the last bucket and read as the longest frame),
// so percentiles of a long run cost no memory per frame.
class FrameTimes {
public:
    // The ring holds this many recent frames (about five seconds at 60 Hz).
    static constexpr int recentCapacity = 300;

    // Adds one frame's time in seconds. Negative or NaN times count as 0.
    void record(double seconds);

    std::int64_t frames() const { return frames_; }
    // The p-th percentile (0..100) of the recent frames, in seconds; 0 when
    // none was recorded. Exact: it sorts a copy of the ring.
    double recentPercentile(double p) const;
    // The p-th percentile of every frame recorded, in seconds; 0 when none.
    // Within one bucket (about 2%) of the exact value.
    double runPercentile(double p) const;
    double runMax() const { return max_; }

    void clear();

private:
    static constexpr int bucketCount = 800;
    static int bucketOf(double seconds);
    static double bucketMiddle(int bucket);

    std::array<double, recentCapacity> recent_{};
    int recentCount_ = 0;
    int recentNext_ = 0;
    std::array<std::int64_t, bucketCount> buckets_{};
    std::int64_t frames_ = 0;
    double max_ = 0.0;
};

} // namespace engine
