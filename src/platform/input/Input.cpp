#include "platform/input/Input.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/input/StepTouchView.h"
#include "platform/input/TouchTracker.h"

#include <map>

namespace engine {
namespace {

struct KeyState {
    bool down = false;
    bool pressedThisFrame = false;
    bool pressPending = false;
};

struct State {
    TouchTracker tracker;
    StepTouchView stepView;
    std::map<std::string, KeyState, std::less<>> keys;
    Input::ClickHandler clickHandler;
};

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

const std::vector<Touch>& Input::touches()
{
    return Time::inPhysicsStep() ? state().stepView.touches() : state().tracker.touches();
}

bool Input::keyHeld(std::string_view name)
{
    auto it = state().keys.find(name);
    return it != state().keys.end() && it->second.down;
}

bool Input::keyPressed(std::string_view name)
{
    auto it = state().keys.find(name);
    return it != state().keys.end() && it->second.pressedThisFrame;
}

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
    Trace::record("click").field("name", objectName).write();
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
    s.stepView.update(s.tracker.touches());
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
    s.tracker = TouchTracker{};
    s.stepView = StepTouchView{};
    s.keys.clear();
    s.clickHandler = nullptr;
}

} // namespace engine
