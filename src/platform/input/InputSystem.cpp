/*
 * Carries out the per-frame input step: either pointer may be null, and Input::advanceFrame runs
 * last regardless, so touches fed just before settle this frame.
 */
#include "platform/input/InputSystem.h"

#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/TouchSource.h"
#include "platform/input/TouchTracker.h"

namespace engine {

void InputSystem::readInput()
{
    if (script_)
        script_->applyDue(Time::time());
    if (source_)
        source_->feedTouches(Input::tracker());
    Input::advanceFrame();
}

void InputSystem::simulate(float)
{
    Input::notePhysicsStep();
}

} // namespace engine
