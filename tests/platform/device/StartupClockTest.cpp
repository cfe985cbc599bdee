#include "platform/device/StartupClock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using engine::StartupClock;

// Catches the start time taken from the wrong field, a command name with
// spaces or parentheses that shifts the fields, and text that is not a
// stat line (empty, cut short, letters or an overflowing number where the
// ticks go, a huge read) taken for a start time or crashing the reader.
TEST(StartupClockTest, StartTicksComeFromField22OrNotAtAll)
{
    const std::string tail = " 0 1 0 329785 3133440 356 18446744073709551615 0 0";
    const std::string head = " R 18320 18320 25471 0 -1 4194304 98 0 0 0 0 0 0 0 20";
    struct Case {
        std::string text;
        std::optional<std::uint64_t> ticks;
    };
    const std::vector<Case> cases{
        {"18325 (cat)" + head + tail, 329785u},
        {"18325 (a b) c)" + head + tail, 329785u},
        {"18325 ((x))" + head + tail + "\n", 329785u},
        {"18325 (cat)" + head + " 0 1 0 329785\n", 329785u},
        {"18325 (cat)" + head + " 0 1 0 18446744073709551615", 18446744073709551615u},
        {"", std::nullopt},
        {"18325 (cat", std::nullopt},
        {"18325 cat)" + head + tail, std::nullopt},
        {"18325 (cat)" + head + " 0 1 0", std::nullopt},
        {"18325 (cat)" + head + " 0 1", std::nullopt},
        {"18325 (cat)" + head + " 0 1 0 32x785", std::nullopt},
        {"18325 (cat)" + head + " 0 1 0 -329785", std::nullopt},
        {"18325 (cat)" + head + " 0 1 0 99999999999999999999", std::nullopt},
        {"18325 (cat)" + head + "  0 1 0 329785", std::nullopt},
        {"18325 (cat)R 18320" + head + tail, std::nullopt},
        {std::string(1 << 20, '7'), std::nullopt},
        {"1 (" + std::string(1 << 20, ')'), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        EXPECT_EQ(StartupClock::startTicks(c.text), c.ticks);
    }
}

// Catches a running time read on the wrong clock or from the wrong field:
// it would be negative, far beyond this test's run, or go backwards.
TEST(StartupClockTest, RunningTimeOfThisProcessIsSane)
{
    const double first = StartupClock::secondsSinceProcessStart();
    const double second = StartupClock::secondsSinceProcessStart();
    ASSERT_GE(first, 0.0);
    EXPECT_LT(first, 3600.0);
    EXPECT_GE(second, first);
    const double a = StartupClock::monotonicSeconds();
    EXPECT_GE(StartupClock::monotonicSeconds(), a);
}

} // namespace
