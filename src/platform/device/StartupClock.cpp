#include "platform/device/StartupClock.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

namespace engine {

std::optional<std::uint64_t> StartupClock::startTicks(std::string_view statText)
{
    // "pid (comm) state ppid ...": the command name ends at the last ')'.
    const std::size_t nameEnd = statText.rfind(')');
    if (nameEnd == std::string_view::npos || statText.find('(') > nameEnd)
        return std::nullopt;
    std::size_t at = nameEnd + 1;
    // Fields 3 to 21 come before the start time; each follows one space.
    for (int field = 3; field <= 22; ++field) {
        if (at >= statText.size() || statText[at] != ' ')
            return std::nullopt;
        ++at;
        const std::size_t end = std::min(statText.find_first_of(" \n", at), statText.size());
        if (end == at)
            return std::nullopt;
        if (field == 22) {
            constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
            std::uint64_t ticks = 0;
            for (std::size_t i = at; i < end; ++i) {
                if (statText[i] < '0' || statText[i] > '9')
                    return std::nullopt;
                const auto digit = static_cast<std::uint64_t>(statText[i] - '0');
                if (ticks > (most - digit) / 10)
                    return std::nullopt; // more than the field can hold
                ticks = ticks * 10 + digit;
            }
            return ticks;
        }
        at = end;
    }
    return std::nullopt;
}

double StartupClock::secondsSinceProcessStart()
{
    // The line is a few hundred bytes; more than 4 KiB is no stat line.
    std::ifstream file("/proc/self/stat", std::ios::binary);
    std::string text(4096, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    const std::optional<std::uint64_t> ticks = startTicks(text);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{};
    // The kernel counts the start time on the boot clock, suspends included.
    if (!ticks || perSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1.0;
    const double since = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 -
                         static_cast<double>(*ticks) / static_cast<double>(perSecond);
    return since >= 0.0 ? since : -1.0;
}

double StartupClock::monotonicSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace engine
