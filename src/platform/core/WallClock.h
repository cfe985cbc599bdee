#pragma once
#include <chrono>

namespace engine {

// The date and time for game code that stamps things with it (installation
// keys, order ids). A real run reads the system clock and the local time
// zone. A deterministic run (headless, so that the same input gives the same
// trace) reads a fixed instant plus the unscaled game time since the start,
// in UTC.
class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // 2026-01-01 00:00:00 UTC, where a deterministic run starts.
    static TimePoint deterministicStart();

    static TimePoint now();
    // Seconds east of UTC of the local time at `at`; 0 in a deterministic run.
    static long utcOffsetSeconds(TimePoint at);

    static void setDeterministic(bool deterministic);
    static bool deterministic();
};

} // namespace engine
