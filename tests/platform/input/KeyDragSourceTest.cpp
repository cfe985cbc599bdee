#include "platform/core/Screen.h"
#include "platform/input/KeyDragSource.h"
#include "platform/input/TouchTracker.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::KeyDragSource;
using engine::TouchPhase;

// When phase is empty, x and dx are not compared, so such rows just hold zeros there.
struct KeyFrame {
    bool left;
    bool right;
    // What the game sees after the frame; nothing: no touch at all.
    std::optional<TouchPhase> phase;
    float x;  // position, pixels
    float dx; // movement this frame
};

struct DragCase {
    const char* name;
    std::vector<KeyFrame> frames;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const DragCase& c)
{
    return out << c.name;
}

class KeyDrag : public ::testing::TestWithParam<DragCase> {};

constexpr float frame = 1.0f / 60.0f;
// On a window of the reference size (720 x 1280), where a unit is a pixel.
constexpr float step = KeyDragSource::pixelsPerSecond * frame; // 10 pixels
constexpr float centre = 360.0f;

// Catches a drag at the wrong rate or the wrong way, a key press that does
// not count as a touch, and a finger left down after the keys are released.
TEST_P(KeyDrag, DragsAtTheDocumentedRate)
{
    engine::TouchTracker tracker;
    KeyDragSource drag([] { return 3; });
    const auto& frames = GetParam().frames;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        drag.setLeft(frames[i].left);
        drag.setRight(frames[i].right);
        drag.update(tracker, frame, {720.0f, 1280.0f});
        tracker.advanceFrame();
        if (!frames[i].phase) {
            EXPECT_TRUE(tracker.touches().empty());
            continue;
        }
        ASSERT_EQ(tracker.touches().size(), 1u);
        const engine::Touch& t = tracker.touches()[0];
        EXPECT_EQ(t.fingerId, 3);
        EXPECT_EQ(t.phase, *frames[i].phase) << engine::touchPhaseName(t.phase);
        EXPECT_NEAR(t.position.x, frames[i].x, 1e-3f);
        EXPECT_FLOAT_EQ(t.position.y, 640.0f);
        EXPECT_NEAR(t.deltaPosition.x, frames[i].dx, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyDrag,
                         ::testing::Values(DragCase{"HoldRight",
                                                    {{false, true, TouchPhase::Began, centre, 0},
                                                     {false, true, TouchPhase::Moved, centre + step, step},
                                                     {false, true, TouchPhase::Moved, centre + 2 * step, step},
                                                     {false, false, TouchPhase::Ended, centre + 2 * step, 0},
                                                     {false, false, std::nullopt, 0, 0}}},
                                           DragCase{"HoldLeft",
                                                    {{true, false, TouchPhase::Began, centre, 0},
                                                     {true, false, TouchPhase::Moved, centre - step, -step}}},
                                           DragCase{"BothHeldStayStill",
                                                    {{true, true, TouchPhase::Began, centre, 0},
                                                     {true, true, TouchPhase::Stationary, centre, 0}}},
                                           DragCase{"SwitchDirection",
                                                    {{false, true, TouchPhase::Began, centre, 0},
                                                     {false, true, TouchPhase::Moved, centre + step, step},
                                                     {true, false, TouchPhase::Moved, centre, -step}}},
                                           DragCase{"PressAgainStartsAtTheCentre",
                                                    {{false, true, TouchPhase::Began, centre, 0},
                                                     {false, true, TouchPhase::Moved, centre + step, step},
                                                     {false, false, TouchPhase::Ended, centre + step, 0},
                                                     {true, false, TouchPhase::Began, centre, 0}}},
                                           DragCase{"NoKeysNoTouch", {{false, false, std::nullopt, 0, 0}}}),
                         [](const ::testing::TestParamInfo<DragCase>& param) { return std::string(param.param.name); });

// Catches keys that steer harder on a small window than on a large one:
// the drag is scaled with the window as the UI is, so it is the same share
// of the screen (and, measured in reference units, the same turn) on each.
TEST(KeyDragSourceTest, TheDragScalesWithTheWindow)
{
    for (const glm::vec2 window :
         {glm::vec2(360, 640), glm::vec2(540, 960), glm::vec2(1080, 1920), glm::vec2(1600, 960)}) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        engine::TouchTracker tracker;
        KeyDragSource drag([] { return 1; });
        drag.setRight(true);
        drag.update(tracker, frame, window);
        tracker.advanceFrame();
        drag.update(tracker, frame, window);
        tracker.advanceFrame();
        ASSERT_EQ(tracker.touches().size(), 1u);
        const float unitsMoved =
            tracker.touches()[0].deltaPosition.x / engine::Screen::pixelsPerReferenceUnit(window.x, window.y);
        EXPECT_NEAR(unitsMoved, step, 1e-3f);
    }
}

} // namespace
