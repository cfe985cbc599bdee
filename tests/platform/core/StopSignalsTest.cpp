#include "platform/core/StopSignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

using engine::StopSignals;

// A frame that never ends: it never looks at the stop again.
[[noreturn]] void hang()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Catches a stop asked for that the loop cannot see, or a first signal that
// ends the process at once instead of letting the loop end normally.
TEST(StopSignalsTest, TheFirstSignalAsksTheLoopToStop)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        StopSignals stop(60.0);
        EXPECT_FALSE(StopSignals::requested());
        std::raise(signal);
        EXPECT_TRUE(StopSignals::requested());
    }
    EXPECT_FALSE(StopSignals::requested()) << "the next one starts afresh";
}

// Catches a hung frame that only SIGKILL could end: a frame that has not
// ended after the grace time is ended then, with one line.
TEST(StopSignalsDeathTest, AHungFrameIsEndedAfterTheGrace)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StopSignals stop(0.2);
            std::raise(SIGTERM);
            hang();
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "a frame did not end after the stop was asked for");
}

// Catches a second Ctrl+C that waits like the first: it ends the process at
// once (the grace here would outlast the test's time limit).
TEST(StopSignalsDeathTest, ASecondCtrlCEndsAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            StopSignals stop(3600.0);
            std::raise(SIGINT);
            std::raise(SIGINT);
            hang();
        },
        ::testing::ExitedWithCode(128 + SIGINT), "stopped at once by a second Ctrl\\+C");
}

} // namespace
