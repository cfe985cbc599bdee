#include "platform/input/TouchTracker.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::TouchPhase;
using engine::TouchTracker;

struct Event {
    enum Kind { Press, Move, Release, Cancel } kind;
    int finger;
    glm::vec2 position{0.0f};
};

struct Expected {
    int finger;
    TouchPhase phase;
    glm::vec2 position;
    glm::vec2 delta;
};

// One frame: the raw events that arrive before it, then what the game must see.
struct Frame {
    std::vector<Event> events;
    std::vector<Expected> touches;
};

struct PhaseCase {
    std::string name;
    std::vector<Frame> frames;
};

std::ostream& operator<<(std::ostream& out, const PhaseCase& c)
{
    return out << c.name;
}

Event press(int finger, float x, float y)
{
    return {Event::Press, finger, {x, y}};
}
Event move(int finger, float x, float y)
{
    return {Event::Move, finger, {x, y}};
}
Event release(int finger)
{
    return {Event::Release, finger};
}
Event cancel(int finger)
{
    return {Event::Cancel, finger};
}
Expected touch(int finger, TouchPhase phase, float x, float y, float dx = 0, float dy = 0)
{
    return {finger, phase, {x, y}, {dx, dy}};
}

class TouchPhases : public ::testing::TestWithParam<PhaseCase> {};

// Each case is a frame-by-frame script of raw pointer events and the touch
// list the game must read after each frame is settled.
TEST_P(TouchPhases, FollowTheFrameRules)
{
    TouchTracker tracker;
    const auto& frames = GetParam().frames;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        for (const Event& e : frames[f].events) {
            switch (e.kind) {
            case Event::Press: tracker.press(e.finger, e.position); break;
            case Event::Move: tracker.move(e.finger, e.position); break;
            case Event::Release: tracker.release(e.finger); break;
            case Event::Cancel: tracker.cancel(e.finger); break;
            }
        }
        tracker.advanceFrame();
        const auto& got = tracker.touches();
        const auto& want = frames[f].touches;
        ASSERT_EQ(got.size(), want.size()) << "frame " << f;
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(f) + ", touch " + std::to_string(i));
            EXPECT_EQ(got[i].fingerId, want[i].finger);
            EXPECT_EQ(got[i].phase, want[i].phase)
                << engine::touchPhaseName(got[i].phase) << " instead of " << engine::touchPhaseName(want[i].phase);
            EXPECT_EQ(got[i].position, want[i].position);
            EXPECT_EQ(got[i].deltaPosition, want[i].delta);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tracker, TouchPhases,
    ::testing::Values(
        // Catches "began" shown for more or fewer than one frame, and a held
        // finger that is not reported as stationary.
        PhaseCase{"PressHoldRelease",
                  {{{press(0, 10, 20)}, {touch(0, TouchPhase::Began, 10, 20)}},
                   {{}, {touch(0, TouchPhase::Stationary, 10, 20)}},
                   {{}, {touch(0, TouchPhase::Stationary, 10, 20)}},
                   {{release(0)}, {touch(0, TouchPhase::Ended, 10, 20)}},
                   {{}, {}}}},
        // Catches a delta summed over the wrong span: several moves in one
        // frame give one "moved" with the whole frame's movement, and a frame
        // without movement is stationary again.
        PhaseCase{"MovesGiveThatFramesDelta",
                  {{{press(0, 100, 100)}, {touch(0, TouchPhase::Began, 100, 100)}},
                   {{move(0, 110, 100), move(0, 130, 95)}, {touch(0, TouchPhase::Moved, 130, 95, 30, -5)}},
                   {{move(0, 125, 95)}, {touch(0, TouchPhase::Moved, 125, 95, -5, 0)}},
                   {{}, {touch(0, TouchPhase::Stationary, 125, 95)}}}},
        // Catches "moved" reported for a frame whose movement came back to
        // where the finger was: the position did not change.
        PhaseCase{"MoveAndBackIsStationary",
                  {{{press(0, 50, 50)}, {touch(0, TouchPhase::Began, 50, 50)}},
                   {{move(0, 80, 50), move(0, 50, 50)}, {touch(0, TouchPhase::Stationary, 50, 50)}}}},
        // Catches a movement in the press frame counted as a delta later:
        // began reports the latest position and the next frame starts from it.
        PhaseCase{"MoveInThePressFrame",
                  {{{press(0, 10, 10), move(0, 15, 10)}, {touch(0, TouchPhase::Began, 15, 10)}},
                   {{}, {touch(0, TouchPhase::Stationary, 15, 10)}}}},
        // Catches the last movement before a release being lost: the ended
        // frame carries it.
        PhaseCase{"MoveThenReleaseInOneFrame",
                  {{{press(0, 10, 10)}, {touch(0, TouchPhase::Began, 10, 10)}},
                   {{move(0, 20, 10), release(0)}, {touch(0, TouchPhase::Ended, 20, 10, 10, 0)}},
                   {{}, {}}}},
        // The fast re-press: lifted and pressed again within one frame gives
        // "ended" and then "began" on the next frame, at the new place.
        PhaseCase{"FastRepress",
                  {{{press(0, 10, 10)}, {touch(0, TouchPhase::Began, 10, 10)}},
                   {{release(0), press(0, 200, 300)}, {touch(0, TouchPhase::Ended, 10, 10)}},
                   {{}, {touch(0, TouchPhase::Began, 200, 300)}},
                   {{}, {touch(0, TouchPhase::Stationary, 200, 300)}}}},
        // Catches moves of the new press being applied to the ended touch.
        PhaseCase{"FastRepressThenMove",
                  {{{press(0, 10, 10)}, {touch(0, TouchPhase::Began, 10, 10)}},
                   {{release(0), press(0, 40, 40), move(0, 45, 40)}, {touch(0, TouchPhase::Ended, 10, 10)}},
                   {{}, {touch(0, TouchPhase::Began, 45, 40)}}}},
        // Catches a tap that starts and ends inside one frame vanishing, so a
        // quick click could never start a run: began first, ended next.
        PhaseCase{"TapWithinOneFrame",
                  {{{press(0, 30, 40), release(0)}, {touch(0, TouchPhase::Began, 30, 40)}},
                   {{}, {touch(0, TouchPhase::Ended, 30, 40)}},
                   {{}, {}}}},
        // Catches a tap-and-press-again inside one frame losing the second press.
        PhaseCase{"TapAndPressAgainWithinOneFrame",
                  {{{press(0, 30, 40), release(0), press(0, 60, 40)}, {touch(0, TouchPhase::Began, 30, 40)}},
                   {{}, {touch(0, TouchPhase::Ended, 30, 40)}},
                   {{}, {touch(0, TouchPhase::Began, 60, 40)}}}},
        // Catches cancel reported as ended, or a cancelled touch lingering.
        PhaseCase{"Cancel",
                  {{{press(0, 1, 2)}, {touch(0, TouchPhase::Began, 1, 2)}},
                   {{cancel(0)}, {touch(0, TouchPhase::Cancelled, 1, 2)}},
                   {{}, {}}}},
        // Catches events for a finger that is not down creating touches.
        PhaseCase{"StrayEventsIgnored", {{{move(3, 5, 5), release(4), cancel(5)}, {}}}},
        // Catches touches out of the order they began in: when the first
        // finger lifts, the second becomes the first touch.
        PhaseCase{
            "SecondFingerBecomesFirst",
            {{{press(0, 10, 10)}, {touch(0, TouchPhase::Began, 10, 10)}},
             {{press(1, 90, 90)}, {touch(0, TouchPhase::Stationary, 10, 10), touch(1, TouchPhase::Began, 90, 90)}},
             {{release(0)}, {touch(0, TouchPhase::Ended, 10, 10), touch(1, TouchPhase::Stationary, 90, 90)}},
             {{}, {touch(1, TouchPhase::Stationary, 90, 90)}}}},
        // Catches a re-pressed finger keeping its old place in the order: it
        // began after the finger still held, so it comes second.
        PhaseCase{"RepressGoesAfterHeldFingers",
                  {{{press(0, 10, 10), press(1, 90, 90)},
                    {touch(0, TouchPhase::Began, 10, 10), touch(1, TouchPhase::Began, 90, 90)}},
                   {{release(0), press(0, 20, 20)},
                    {touch(0, TouchPhase::Ended, 10, 10), touch(1, TouchPhase::Stationary, 90, 90)}},
                   {{}, {touch(1, TouchPhase::Stationary, 90, 90), touch(0, TouchPhase::Began, 20, 20)}}}}),
    [](const ::testing::TestParamInfo<PhaseCase>& param) { return param.param.name; });

// Catches cancelAll missing fingers, or a cancelled finger's pending new
// press surviving the cancel (the OS took every touch away).
TEST(TouchTrackerTest, CancelAllEndsEveryFingerAndDropsPendingPresses)
{
    TouchTracker tracker;
    tracker.press(0, {1, 1});
    tracker.press(1, {2, 2});
    tracker.advanceFrame();
    tracker.release(0);
    tracker.press(0, {5, 5});
    tracker.cancelAll();
    tracker.advanceFrame();
    ASSERT_EQ(tracker.touches().size(), 2u);
    EXPECT_EQ(tracker.touches()[0].phase, TouchPhase::Cancelled);
    EXPECT_EQ(tracker.touches()[1].phase, TouchPhase::Cancelled);
    tracker.advanceFrame();
    EXPECT_TRUE(tracker.touches().empty());
}

} // namespace
