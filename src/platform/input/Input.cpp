/*
 * Keeps the process's one input state and answers the game's questions from it. Devices feed the
 * tracker and setKey at any time; advanceFrame then settles both into what the frame shows,
 * filtering touches by the overlay before StepTouchView gets them. Touch reads choose between the
 * frame's list and the step's list by whether a physics step is running.
 */
#include "platform/input/Input.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/input/StepTouchView.h"
#include "platform/input/TouchTracker.h"

#include <map>

namespace engine {
namespace {

// A press waits in pressPending until advanceFrame moves it to pressedThisFrame for one frame. A
// key pressed and released between two frames therefore still reads as pressed, though not as
// held.
struct KeyState {
    bool down = false;
    bool pressedThisFrame = false;
    bool pressPending = false;
};

struct State {
    TouchTracker tracker;
    // The frame's touches as the game sees them: the tracker's, less what
    // an overlay owns.
    std::vector<Touch> visible;
    // Fingers an overlay took, hidden from the game until they end.
    std::vector<int> withheld;
    bool overlay = false;
    StepTouchView stepView;
    // The transparent comparison lets find take a string_view without building a string.
    std::map<std::string, KeyState, std::less<>> keys;
    Input::ClickHandler clickHandler;
};

// Built at first use, so callers do not depend on the order in which static objects are
// initialised.
State& state()
{
    static State s;
    return s;
}

} // namespace

int Input::touchCount()
{
    return static_cast<int>(touches().size());
}

Touch Input::getTouch(int index)
{
    const auto& list = touches();
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)] : Touch{};
}

// The reference is to shared storage that advanceFrame refills, so copy a touch that has to
// outlast the frame.
const std::vector<Touch>& Input::touches()
{
    return Time::inPhysicsStep() ? state().stepView.touches() : state().visible;
}

const std::vector<Touch>& Input::frameTouches()
{
    return state().visible;
}

void Input::setOverlayShowing(bool showing)
{
    state().overlay = showing;
}

bool Input::overlayShowing()
{
    return state().overlay;
}

bool Input::keyHeld(std::string_view name)
{
    auto it = state().keys.find(name);
    return !state().overlay && it != state().keys.end() && it->second.down;
}

bool Input::keyPressed(std::string_view name)
{
    auto it = state().keys.find(name);
    return !state().overlay && it != state().keys.end() && it->second.pressedThisFrame;
}

// Stores the state even under an overlay, where the reads hide it; a key still held when the
// overlay goes then reads as held. A repeated down is no new press.
void Input::setKey(std::string_view name, bool down)
{
    KeyState& key = state().keys[std::string(name)];
    if (down && !key.down)
        key.pressPending = true;
    key.down = down;
}

std::vector<std::string> Input::keyNames()
{
    std::vector<std::string> names;
    for (const auto& entry : state().keys)
        names.push_back(entry.first);
    return names;
}

void Input::setClickHandler(ClickHandler handler)
{
    state().clickHandler = std::move(handler);
}

const Input::ClickHandler& Input::clickHandler()
{
    return state().clickHandler;
}

bool Input::clickNamed(const std::string& objectName)
{
    // Traced before the overlay check, so refused clicks are on record too.
    Trace::record("click").field("name", objectName).write();
    if (state().overlay) {
        // Found or not, nothing beneath the overlay could be pressed now.
        Log::warning("click: '" + objectName + "' is refused, an ad covers the screen; a player could not press it");
        return true;
    }
    return state().clickHandler && state().clickHandler(objectName);
}

TouchTracker& Input::tracker()
{
    return state().tracker;
}

void Input::advanceFrame()
{
    State& s = state();
    s.tracker.advanceFrame();
    const std::vector<Touch>& all = s.tracker.touches();
    const auto isWithheld = [&s](int finger) {
        return std::find(s.withheld.begin(), s.withheld.end(), finger) != s.withheld.end();
    };
    // Forgets fingers the tracker no longer lists; otherwise a later touch reusing the id could
    // stay hidden.
    std::erase_if(s.withheld, [&all](int finger) {
        return std::none_of(all.begin(), all.end(), [finger](const Touch& t) { return t.fingerId == finger; });
    });
    s.visible.clear();
    for (const Touch& touch : all) {
        if (s.overlay) {
            if (isWithheld(touch.fingerId))
                continue;
            // Withheld from here on, so the cancelled touch below is shown once: the next frame
            // skips this finger.
            s.withheld.push_back(touch.fingerId);
            // The game was following this finger: it lets go of it.
            if (touch.phase != TouchPhase::Began && touch.phase != TouchPhase::Cancelled) {
                Touch cancelled = touch;
                cancelled.phase = TouchPhase::Cancelled;
                // Without this the game would still see the finger's last movement in the touch
                // being cancelled.
                cancelled.deltaPosition = glm::vec2(0.0f);
                s.visible.push_back(cancelled);
            }
            continue;
        }
        // The overlay has gone, but a finger it took stays hidden until it is pressed anew.
        if (isWithheld(touch.fingerId)) {
            if (touch.phase != TouchPhase::Began)
                continue;
            std::erase(s.withheld, touch.fingerId); // a new press of that finger
        }
        s.visible.push_back(touch);
    }
    // Gets the filtered list, so physics steps are kept from the overlay's touches as well.
    s.stepView.update(s.visible);
    for (auto& [name, key] : s.keys) {
        key.pressedThisFrame = key.pressPending;
        key.pressPending = false;
    }
}

void Input::notePhysicsStep()
{
    state().stepView.stepRan();
}

void Input::reset()
{
    State& s = state();
    // Assigned in place, so references handed out by tracker() stay valid.
    s.tracker = TouchTracker{};
    s.visible.clear();
    s.withheld.clear();
    s.overlay = false;
    s.stepView = StepTouchView{};
    s.keys.clear();
    s.clickHandler = nullptr;
}

} // namespace engine
