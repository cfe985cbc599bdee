#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// How long this process has been running, for the start-up report of the
// window device (the "first_frame" trace line).
class StartupClock {
public:
    // Seconds since the kernel started this process; negative when the
    // system does not say. The kernel keeps the start in clock ticks (10 ms
    // on most systems), so the figure may be up to one tick too long.
    static double secondsSinceProcessStart();
    // The process's start time in clock ticks since boot, read from the
    // text of /proc/<pid>/stat (field 22, counted after the command name,
    // which may itself hold spaces and parentheses). Nothing when the text
    // is not such a line.
    static std::optional<std::uint64_t> startTicks(std::string_view statText);
    // The monotonic clock (CLOCK_MONOTONIC) in seconds: a harness that
    // starts the process and reads the same clock gets the exact time.
    static double monotonicSeconds();
};

} // namespace engine
