#include "platform/core/Screen.h"
#include "platform/device/WindowInput.h"
#include "platform/input/KeyDragSource.h"
#include "platform/input/TouchTracker.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using engine::TouchPhase;
using engine::WindowEvent;
using engine::WindowInput;
using Kind = WindowEvent::Kind;

constexpr float frame = 1.0f / 60.0f;
// How far the keys' finger moves in a frame on the 540×960 drawable below:
// 600 pixels a second at the reference width, scaled with the picture.
const float keyStep = engine::KeyDragSource::pixelsPerSecond * frame * engine::Screen::pixelsPerReferenceUnit(540, 960);

WindowEvent mouse(Kind kind, float x, float y, bool fromTouch = false)
{
    WindowEvent e;
    e.kind = kind;
    e.at = {x, y};
    e.fromTouch = fromTouch;
    return e;
}

WindowEvent finger(Kind kind, std::int64_t id, float x, float y)
{
    WindowEvent e;
    e.kind = kind;
    e.finger = id;
    e.at = {x, y};
    return e;
}

WindowEvent key(Kind kind, std::string name, bool repeat = false)
{
    WindowEvent e;
    e.kind = kind;
    e.key = std::move(name);
    e.repeat = repeat;
    return e;
}

WindowEvent pad(Kind kind, std::string button = {}, std::int64_t id = 7)
{
    WindowEvent e;
    e.kind = kind;
    e.controller = id;
    e.key = std::move(button);
    return e;
}

WindowEvent stick(float x, std::string axis = "leftx", std::int64_t id = 7)
{
    WindowEvent e;
    e.kind = Kind::ControllerAxis;
    e.controller = id;
    e.axis = std::move(axis);
    e.value = x;
    return e;
}

WindowEvent window(Kind kind)
{
    WindowEvent e;
    e.kind = kind;
    return e;
}

struct Seen {
    int fingerId;
    TouchPhase phase;
    float x, y;
};

// One frame: its events, then what the game sees once the tracker settles.
struct Step {
    std::vector<WindowEvent> events;
    std::vector<Seen> touches;
};

struct PointerCase {
    const char* name;
    std::vector<Step> steps;
};

// A window of 270×480 points whose drawable is 540×960 pixels (high DPI), so
// a point is two pixels and y turns over: window (10, 20) is pixel (20, 920).
struct Window {
    Window() { input.setSizes({270, 480}, {540, 960}); }

    // Runs one frame of events and settles the tracker; the frame time run.
    float run(const std::vector<WindowEvent>& events, double seconds = frame, bool stayAwake = false)
    {
        input.beginFrame(stayAwake);
        for (const WindowEvent& e : events)
            input.handle(e);
        const float delta = input.endFrame(seconds);
        tracker.advanceFrame();
        return delta;
    }

    void expectTouches(const std::vector<Seen>& expected) const
    {
        const auto& touches = tracker.touches();
        ASSERT_EQ(touches.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("touch " + std::to_string(i));
            EXPECT_EQ(touches[i].fingerId, expected[i].fingerId);
            EXPECT_EQ(touches[i].phase, expected[i].phase) << engine::touchPhaseName(touches[i].phase);
            EXPECT_FLOAT_EQ(touches[i].position.x, expected[i].x);
            EXPECT_FLOAT_EQ(touches[i].position.y, expected[i].y);
        }
    }

    engine::TouchTracker tracker;
    std::vector<std::pair<std::string, bool>> keys;
    WindowInput input{tracker, [this](const std::string& name, bool down) { keys.emplace_back(name, down); }};
};

// Catches positions left in window points or with y from the top, a mouse
// press counted twice when the touch screen makes one up, finger ids taken
// while still in use or never given back, a stray finger event pressing
// nothing, and the key finger and the mouse both on id 0.
TEST(WindowInput, PointerEventsBecomeTouchesInDrawablePixelsFromTheBottomLeft)
{
    const std::vector<PointerCase> cases{
        {"TheMouseIsFingerZero",
         {{{mouse(Kind::MouseDown, 10, 20)}, {{0, TouchPhase::Began, 20, 920}}},
          {{mouse(Kind::MouseMove, 100, 240)}, {{0, TouchPhase::Moved, 200, 480}}},
          {{}, {{0, TouchPhase::Stationary, 200, 480}}},
          {{mouse(Kind::MouseUp, 135, 0)}, {{0, TouchPhase::Ended, 270, 960}}},
          {{}, {}}}},
        {"AMouseMadeUpFromATouchIsIgnored",
         {{{mouse(Kind::MouseDown, 10, 20, true), mouse(Kind::MouseMove, 30, 40, true),
            mouse(Kind::MouseUp, 30, 40, true)},
           {}}}},
        {"MouseMovesAndReleasesWithoutAPressAreIgnored",
         {{{mouse(Kind::MouseMove, 10, 20), mouse(Kind::MouseUp, 10, 20)}, {}}}},
        {"ASecondPressWhileDownIsIgnored",
         {{{mouse(Kind::MouseDown, 10, 20)}, {{0, TouchPhase::Began, 20, 920}}},
          {{mouse(Kind::MouseDown, 50, 50)}, {{0, TouchPhase::Stationary, 20, 920}}}}},
        {"FingersAreFractionsOfTheDrawable",
         {{{finger(Kind::FingerDown, 77, 0.25f, 0.75f)}, {{0, TouchPhase::Began, 135, 240}}},
          {{finger(Kind::FingerMove, 77, 0.5f, 0.5f)}, {{0, TouchPhase::Moved, 270, 480}}},
          {{finger(Kind::FingerUp, 77, 1.0f, 0.0f)}, {{0, TouchPhase::Ended, 540, 960}}}}},
        {"FingersTakeTheLowestFreeIdAndGiveItBack",
         {{{mouse(Kind::MouseDown, 0, 480), finger(Kind::FingerDown, 900, 0.5f, 0.5f),
            finger(Kind::FingerDown, 901, 0.0f, 1.0f)},
           {{0, TouchPhase::Began, 0, 0}, {1, TouchPhase::Began, 270, 480}, {2, TouchPhase::Began, 0, 0}}},
          {{finger(Kind::FingerUp, 900, 0.5f, 0.5f)},
           {{0, TouchPhase::Stationary, 0, 0}, {1, TouchPhase::Ended, 270, 480}, {2, TouchPhase::Stationary, 0, 0}}},
          {{finger(Kind::FingerDown, 902, 1.0f, 1.0f)},
           {{0, TouchPhase::Stationary, 0, 0}, {2, TouchPhase::Stationary, 0, 0}, {1, TouchPhase::Began, 540, 0}}}}},
        {"AStrayFingerEventPressesNothing",
         {{{finger(Kind::FingerMove, 5, 0.5f, 0.5f), finger(Kind::FingerUp, 5, 0.5f, 0.5f)}, {}}}},
        // The key finger starts at the centre; the mouse takes id 0 from it,
        // and it comes back at once under id 1, at the centre again.
        {"TheMouseTakesIdZeroFromTheKeyFinger",
         {{{key(Kind::KeyDown, "right")}, {{0, TouchPhase::Began, 270, 480}}},
          {{mouse(Kind::MouseDown, 0, 0)}, {{0, TouchPhase::Ended, 270, 480}, {1, TouchPhase::Began, 270, 480}}},
          {{}, {{1, TouchPhase::Moved, 270 + keyStep, 480}, {0, TouchPhase::Began, 0, 960}}}}},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            w.run(c.steps[i].events);
            w.expectTouches(c.steps[i].touches);
        }
    }
}

// Catches a held key reported again on each repeat, a key without a name
// reported as "", and fullscreen flipped on a release or a repeat.
TEST(WindowInput, KeysAreReportedByNameOnceAndF11FlipsFullscreen)
{
    Window w;
    w.run({key(Kind::KeyDown, "escape"), key(Kind::KeyDown, "escape", true), key(Kind::KeyUp, "escape"),
           key(Kind::KeyDown, ""), key(Kind::KeyUp, "")});
    const std::vector<std::pair<std::string, bool>> escape{{"escape", true}, {"escape", false}};
    EXPECT_EQ(w.keys, escape);
    EXPECT_TRUE(w.tracker.touches().empty());

    struct Case {
        WindowEvent event;
        bool fullscreen;
    };
    const std::vector<Case> cases{
        {key(Kind::KeyDown, "f11"), true},  {key(Kind::KeyDown, "f11", true), true},  {key(Kind::KeyUp, "f11"), true},
        {key(Kind::KeyDown, "f11"), false}, {key(Kind::KeyDown, "f11", true), false}, {key(Kind::KeyUp, "f11"), false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        w.run({cases[i].event});
        EXPECT_EQ(w.input.fullscreen(), cases[i].fullscreen);
    }
}

// Catches every key of the pair not steering, a release of one key of a
// direction lifting the finger while the other is still held, and a finger
// left down when the keys are released.
TEST(WindowInput, ArrowsAndLettersSteerTheKeyFinger)
{
    struct Case {
        std::vector<WindowEvent> events;
        std::vector<Seen> touches;
    };
    Window w;
    const std::vector<Case> cases{
        {{key(Kind::KeyDown, "a")}, {{0, TouchPhase::Began, 270, 480}}},
        {{key(Kind::KeyDown, "left")}, {{0, TouchPhase::Moved, 270 - keyStep, 480}}},
        {{key(Kind::KeyUp, "a")}, {{0, TouchPhase::Moved, 270 - 2 * keyStep, 480}}},
        {{key(Kind::KeyDown, "d")}, {{0, TouchPhase::Stationary, 270 - 2 * keyStep, 480}}},
        {{key(Kind::KeyUp, "left")}, {{0, TouchPhase::Moved, 270 - keyStep, 480}}},
        {{key(Kind::KeyDown, "right"), key(Kind::KeyUp, "d")}, {{0, TouchPhase::Moved, 270, 480}}},
        {{key(Kind::KeyUp, "right")}, {{0, TouchPhase::Ended, 270, 480}}},
        {{}, {}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        w.run(cases[i].events);
        w.expectTouches(cases[i].touches);
    }
}

struct ControllerCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::pair<std::string, bool>> keys; // what the game was told, in order
};

// Catches a controller that does not steer as the keys do (the same finger
// from the middle, the same keyStep a frame), a stick that steers inside
// its dead zone or by its other axis, an A that holds its finger down (it
// would block the steering finger), Start or B not acting as the back key,
// and a controller pulled out that leaves a finger or the back key down.
TEST(WindowInput, AGameControllerSteersTapsAndGoesBackAsKeysDo)
{
    const std::vector<ControllerCase> cases{
        {"TheStickPastItsDeadZoneSteersLikeTheArrows",
         {{{pad(Kind::ControllerAdded), stick(0.8f)}, {{0, TouchPhase::Began, 270, 480}}},
          {{}, {{0, TouchPhase::Moved, 270 + keyStep, 480}}},
          {{stick(-0.9f)}, {{0, TouchPhase::Moved, 270, 480}}},
          {{stick(0.1f)}, {{0, TouchPhase::Ended, 270, 480}}}},
         {}},
        {"InsideTheDeadZoneOrUpAndDownNothingSteers",
         {{{pad(Kind::ControllerAdded), stick(0.3f), stick(1.0f, "lefty"), stick(1.0f, "rightx")}, {}}, {{}, {}}},
         {}},
        {"TheDpadSteers",
         {{{pad(Kind::ControllerButtonDown, "dpleft")}, {{0, TouchPhase::Began, 270, 480}}},
          {{}, {{0, TouchPhase::Moved, 270 - keyStep, 480}}},
          {{pad(Kind::ControllerButtonUp, "dpleft")}, {{0, TouchPhase::Ended, 270 - keyStep, 480}}}},
         {}},
        {"ATapsTheMiddleForOneFrameHoweverLongItIsHeld",
         {{{pad(Kind::ControllerButtonDown, "a")}, {{0, TouchPhase::Began, 270, 480}}},
          {{}, {{0, TouchPhase::Ended, 270, 480}}},
          {{}, {}},
          {{pad(Kind::ControllerButtonUp, "a")}, {}}},
         {}},
        {"StartAndBAreTheBackKey",
         {{{pad(Kind::ControllerButtonDown, "start"), pad(Kind::ControllerButtonUp, "start")}, {}},
          {{pad(Kind::ControllerButtonDown, "b"), pad(Kind::ControllerButtonDown, "start"),
            pad(Kind::ControllerButtonUp, "b"), pad(Kind::ControllerButtonUp, "start")},
           {}}},
         {{"escape", true}, {"escape", false}, {"escape", true}, {"escape", false}}},
        {"PulledOutItLetsGo",
         {{{pad(Kind::ControllerAdded), pad(Kind::ControllerButtonDown, "dpright"),
            pad(Kind::ControllerButtonDown, "b")},
           {{0, TouchPhase::Began, 270, 480}}},
          {{pad(Kind::ControllerRemoved)}, {{0, TouchPhase::Ended, 270, 480}}},
          {{}, {}}},
         {{"escape", true}, {"escape", false}}},
        {"TwoControllersSteerTogether",
         {{{pad(Kind::ControllerButtonDown, "dpright", 1), pad(Kind::ControllerButtonDown, "dpright", 2)},
           {{0, TouchPhase::Began, 270, 480}}},
          {{pad(Kind::ControllerButtonUp, "dpright", 1)}, {{0, TouchPhase::Moved, 270 + keyStep, 480}}},
          {{pad(Kind::ControllerRemoved, {}, 2)}, {{0, TouchPhase::Ended, 270 + keyStep, 480}}}},
         {}},
    };
    for (const ControllerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            w.run(c.steps[i].events);
            w.expectTouches(c.steps[i].touches);
        }
        EXPECT_EQ(w.keys, c.keys);
    }
}

// Catches a finger id handed out while another source (the autoplay driver,
// a script) holds it in the same tracker.
TEST(WindowInput, FingerIdsAvoidThoseOtherSourcesHold)
{
    Window w;
    w.tracker.press(0, {1, 1});
    w.tracker.press(1, {2, 2});
    w.run({finger(Kind::FingerDown, 3, 0.5f, 0.5f)});
    w.expectTouches({{0, TouchPhase::Began, 1, 1}, {1, TouchPhase::Began, 2, 2}, {2, TouchPhase::Began, 270, 480}});
}

// Catches a window gone to the background that keeps a finger or a key
// down (the game would steer on its own once back), the time away run as
// one step, presses from before the absence answered after it, and a
// screenshot run that pauses when its window is covered.
TEST(WindowInput, GoingAwayCancelsEverythingAndTheTimeAwayIsNoGameTime)
{
    struct Way {
        const char* name;
        Kind away, back;
    };
    for (const Way way :
         {Way{"Minimised", Kind::Hidden, Kind::Shown}, Way{"Unfocused", Kind::FocusLost, Kind::FocusGained}}) {
        SCOPED_TRACE(way.name);
        Window w;
        w.tracker.press(7, {5, 5}); // another source's finger
        w.run({mouse(Kind::MouseDown, 10, 20), key(Kind::KeyDown, "right"), key(Kind::KeyDown, "space"),
               finger(Kind::FingerDown, 40, 0.5f, 0.5f)});
        ASSERT_EQ(w.tracker.touches().size(), 4u);
        w.keys.clear();

        EXPECT_FLOAT_EQ(w.run({window(way.away)}, 0.05), 0.05f);
        EXPECT_TRUE(w.input.away());
        for (const engine::Touch& t : w.tracker.touches())
            EXPECT_EQ(t.phase, TouchPhase::Cancelled) << t.fingerId;
        EXPECT_EQ(w.tracker.touches().size(), 4u);
        std::vector<std::pair<std::string, bool>> released{{"right", false}, {"space", false}};
        EXPECT_EQ(w.keys, released);

        // Away: nothing more is released, and what was held is gone.
        w.keys.clear();
        w.run({mouse(Kind::MouseUp, 10, 20), finger(Kind::FingerUp, 40, 0.5f, 0.5f)}, 3.0);
        EXPECT_TRUE(w.keys.empty());
        EXPECT_TRUE(w.tracker.touches().empty());

        // Back after seconds away: one fixed step, and no key finger.
        EXPECT_FLOAT_EQ(w.run({window(way.back)}, 30.0), WindowInput::fixedStepSeconds);
        EXPECT_FALSE(w.input.away());
        EXPECT_TRUE(w.tracker.touches().empty());
        EXPECT_FLOAT_EQ(w.run({}, 0.02), 0.02f);

        // A frame that stays awake keeps its touches though the window goes.
        w.run({mouse(Kind::MouseDown, 10, 20)});
        w.run({window(way.away)}, 0.05, true);
        w.expectTouches({{0, TouchPhase::Stationary, 20, 920}});
        EXPECT_TRUE(w.input.away());
    }
}

// Catches a stall (a debugger, a dragged window) run as one huge step, and a
// screenshot run that follows the wall clock.
TEST(WindowInput, FrameTimeIsRealTimeUpToATenthOfASecond)
{
    struct Case {
        double seconds;
        bool stayAwake;
        float delta;
    };
    const std::vector<Case> cases{
        {0.016, false, 0.016f}, {0.1, false, 0.1f},  {0.25, false, WindowInput::maxFrameSeconds},
        {0.0, false, 0.0f},     {0.25, true, frame}, {0.001, true, frame},
    };
    Window w;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + (c.stayAwake ? " staying awake" : ""));
        EXPECT_FLOAT_EQ(w.run({}, c.seconds, c.stayAwake), c.delta);
    }
}

// Catches a close request lost, or one that keeps asking to close.
TEST(WindowInput, QuitIsAskedInTheFrameOfItsEventOnly)
{
    Window w;
    w.run({window(Kind::Quit)});
    EXPECT_TRUE(w.input.quitAsked());
    w.run({});
    EXPECT_FALSE(w.input.quitAsked());
}

// Catches a window whose sizes are not known yet dividing by zero.
TEST(WindowInput, UnknownWindowSizesConvertOneToOne)
{
    Window w;
    w.input.setSizes({0, 0}, {540, 960});
    w.run({mouse(Kind::MouseDown, 10, 20)});
    w.expectTouches({{0, TouchPhase::Began, 10, 940}});
}

} // namespace
