/*
 * Fixes the order of a frame's input, in which script and touch source report first, Input
 * settles, and the recorder reads the result.
 */
#include "platform/input/InputSystem.h"

#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputRecorder.h"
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
    // Touches reported after this call wait for the next frame.
    Input::advanceFrame();
    if (recorder_)
        recorder_->recordFrame(Time::time());
}

void InputSystem::simulate(float)
{
    Input::notePhysicsStep();
}

} // namespace engine
