/*
 * Both overrides pass the pointer position to their listeners, then hand the same event to the
 * engine view if it survived them.
 */
#include "widgets/CustomScrollRect.h"

void CustomScrollRect::handleBeginDrag(const engine::CanvasPointerEvent& event)
{
    const engine::Handle self = handle();
    OnStartDragHandler.invoke(self, "start-drag listener", event.position);
    // Tests the saved handle, not a member, because `this` may already be gone.
    if (engine::Component::alive(self))
        engine::CanvasScrollView::handleBeginDrag(event);
}

void CustomScrollRect::handleEndDrag(const engine::CanvasPointerEvent& event)
{
    const engine::Handle self = handle();
    OnEndDragHandler.invoke(self, "end-drag listener", event.position);
    if (engine::Component::alive(self))
        engine::CanvasScrollView::handleEndDrag(event);
}
