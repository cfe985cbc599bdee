#include "platform/input/InputSystem.h"

#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"

namespace engine {

void InputSystem::readInput()
{
    if (script_)
        script_->applyDue(Time::time());
    Input::advanceFrame();
}

void InputSystem::simulate(float)
{
    Input::notePhysicsStep();
}

} // namespace engine
