/*
 * Both overrides save the handle, run the engine button's handling, then invoke their own event
 * only if that handle is still alive.
 */
#include "widgets/CustomButton.h"

void CustomButton::handlePointerDown(const engine::CanvasPointerEvent& event)
{
    // Taken first, since a destroyed button can no longer be asked for it.
    const engine::Handle self = handle();
    engine::CanvasButton::handlePointerDown(event);
    // A listener of the base may have destroyed this button.
    if (engine::Component::alive(self))
        onPointDown.invoke(self, "point-down listener");
}

void CustomButton::handlePointerUp(const engine::CanvasPointerEvent& event)
{
    const engine::Handle self = handle();
    engine::CanvasButton::handlePointerUp(event);
    if (engine::Component::alive(self))
        onPointUp.invoke(self, "point-up listener");
}
