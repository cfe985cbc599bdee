#include "platform/device/FramePacer.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using engine::FramePacer;

// Catches a loop that is never held back when the swap returns at once: a
// frame that ends early waits for the rest of its slot, and the slots stay
// on one grid whatever each frame's own length.
TEST(FramePacer, EarlyFramesWaitForTheirSlotOnAFixedGrid)
{
    FramePacer pacer(50.0); // 20 ms slots
    double now = 1.0;
    EXPECT_DOUBLE_EQ(pacer.waitAfterFrame(now), 0.0);
    for (const double work : {0.001, 0.015, 0.0, 0.019}) {
        SCOPED_TRACE(work);
        const double slotStart = now + 0.020;
        now = slotStart - 0.020 + work;
        const double wait = pacer.waitAfterFrame(now);
        EXPECT_NEAR(now + wait, slotStart, 1e-9);
        now += wait;
    }
}

// Catches catch-up bursts: after a stall the pacer starts a new grid from
// the late frame instead of letting the next frames run back to back.
TEST(FramePacer, ALateFrameStartsANewGridInsteadOfABurst)
{
    FramePacer pacer(60.0);
    pacer.waitAfterFrame(0.0);
    EXPECT_DOUBLE_EQ(pacer.waitAfterFrame(0.5), 0.0); // a half-second stall
    const double wait = pacer.waitAfterFrame(0.501);
    EXPECT_NEAR(0.501 + wait, 0.5 + 1.0 / 60.0, 1e-9);
}

// Catches a swap that waits for the display being slowed further: frames
// that already take a whole period never wait.
TEST(FramePacer, FramesPacedByTheSwapNeverWait)
{
    FramePacer pacer(60.0);
    double now = 0.0;
    pacer.waitAfterFrame(now);
    for (int frame = 0; frame < 100; ++frame) {
        now += 1.0 / 59.9;
        EXPECT_DOUBLE_EQ(pacer.waitAfterFrame(now), 0.0);
    }
}

// Catches a display that reports no refresh rate (0) or nonsense turning
// into no pacing at all or an endless wait.
TEST(FramePacer, UnknownRefreshRatesFallBackToSixtyHertz)
{
    for (const double hz : {0.0, -60.0, 1e9, 5.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(hz);
        EXPECT_DOUBLE_EQ(FramePacer(hz).period(), 1.0 / FramePacer::defaultHz);
    }
    EXPECT_DOUBLE_EQ(FramePacer(144.0).period(), 1.0 / 144.0);
}

} // namespace
