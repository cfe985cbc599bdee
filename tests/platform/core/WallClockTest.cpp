#include "platform/core/WallClock.h"

#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

class WallClockTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        engine::WallClock::setDeterministic(false);
        engine::Time::reset();
    }
};

// Catches a deterministic run that still reads the system clock or the time
// zone (two headless runs would stamp different keys), and one whose clock
// stands still (every stamp of a run alike).
TEST_F(WallClockTest, ADeterministicRunCountsFromAFixedInstantByTheGameClock)
{
    engine::WallClock::setDeterministic(true);
    engine::Time::reset();
    EXPECT_EQ(engine::WallClock::now(), engine::WallClock::deterministicStart());
    for (int frame = 0; frame < 90; ++frame)
        engine::Time::beginFrame(1.0f / 60.0f);
    const auto elapsed = engine::WallClock::now() - engine::WallClock::deterministicStart();
    EXPECT_NEAR(std::chrono::duration<double>(elapsed).count(), 1.5, 1e-4);
    EXPECT_EQ(engine::WallClock::utcOffsetSeconds(engine::WallClock::now()), 0);
}

// Catches a real run that takes the fixed instant.
TEST_F(WallClockTest, ARealRunReadsTheSystemClock)
{
    const auto before = std::chrono::system_clock::now();
    const auto now = engine::WallClock::now();
    const auto after = std::chrono::system_clock::now();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

} // namespace
