#pragma once
#include "platform/canvas/CanvasEvent.h"
#include "platform/canvas/CanvasScrollView.h"

#include <glm/glm.hpp>

// A canvas scroll view that tells its own listeners when a drag of the
// content begins and when it ends, with the pointer's position in window
// pixels from the bottom-left (not the scroll position). Scrolling, the
// drag event and the value-changed event are the engine scroll view's.
//
// Each event is told before the view's own handling, so its listeners see
// the view as it was before the drag state changed (not yet dragging at the
// start, still dragging at the end). If a listener destroys the view, the
// view's own handling is skipped.
class CustomScrollRect : public engine::CanvasScrollView {
public:
    using ScrollEvent = engine::CanvasEvent<glm::vec2>;

    ScrollEvent OnStartDragHandler;
    ScrollEvent OnEndDragHandler;

    // Called by the canvas event system.
    void handleBeginDrag(const engine::CanvasPointerEvent& event) override;
    void handleEndDrag(const engine::CanvasPointerEvent& event) override;
};
