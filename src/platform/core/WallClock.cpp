/*
 * Reads the system clock and zone or, while the shared flag is set, derives the time from Time's
 * unscaled clock, so equal frame steps give equal dates.
 */
#include "platform/core/WallClock.h"

#include "platform/core/Time.h"

#include <ctime>

namespace engine {

namespace {
bool deterministicRun = false;
}

WallClock::TimePoint WallClock::deterministicStart()
{
    return TimePoint(std::chrono::seconds(1767225600));
}

WallClock::TimePoint WallClock::now()
{
    if (!deterministicRun)
        return std::chrono::system_clock::now();
    const auto sinceStart = std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(Time::unscaledTime()));
    // Time scaling does not affect this date: 90 unscaled seconds give 00:01:30 on the start day.
    return deterministicStart() + sinceStart;
}

long WallClock::utcOffsetSeconds(TimePoint at)
{
    if (deterministicRun)
        return 0;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The offset includes daylight saving in force at that instant.
    return local.tm_gmtoff;
}

void WallClock::setDeterministic(bool deterministic)
{
    deterministicRun = deterministic;
}

bool WallClock::deterministic()
{
    return deterministicRun;
}

} // namespace engine
