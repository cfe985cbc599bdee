#pragma once
#include "platform/canvas/CanvasEvent.h"
#include "platform/canvas/CanvasPointerTarget.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/glm.hpp>

namespace engine {

class RectLayout;

// A draggable view onto a larger `content` element (a child). Its own
// rectangle is the viewport: what lies below it is clipped to it. A drag
// moves the content with the pointer along the enabled axes and stops at
// the content's edges (no elasticity, no inertia). The drag events carry the
// pointer's position in window pixels from the bottom-left.
class CanvasScrollView : public Component, public CanvasPointerTarget {
public:
    Ref<RectLayout> content;
    bool horizontal = false;
    bool vertical = true;
    // Clip what lies below to the viewport.
    bool clip = true;

    CanvasEvent<glm::vec2> onBeginDrag;
    CanvasEvent<glm::vec2> onDrag;
    CanvasEvent<glm::vec2> onEndDrag;
    // The normalised position after the content moved.
    CanvasEvent<glm::vec2> onValueChanged;

    bool isDragging() const { return dragging_; }
    // 0 to 1 on each axis: x 0 shows the content's left edge, y 0 its bottom
    // edge (1 its top). 0 on an axis where the content fits the viewport.
    glm::vec2 normalizedPosition() const;

    bool takesDrags() const override { return true; }
    bool acceptsPointer() const override { return isActiveAndEnabled(); }
    // Marks the drag begun, then tells onBeginDrag. A subclass that must
    // report before the view's own handling does so, then calls the base.
    void handleBeginDrag(const CanvasPointerEvent& event) override;
    // Moves the content by the pointer's movement, then tells onDrag.
    void handleDrag(const CanvasPointerEvent& event) override;
    // Marks the drag ended, then tells onEndDrag.
    void handleEndDrag(const CanvasPointerEvent& event) override;

    // Moves the content by `delta` units of the viewport (y up), kept within
    // the content's edges; tells onValueChanged if it moved.
    void scrollBy(glm::vec2 delta);

private:
    // How far (units of the viewport) the content may move from where it is,
    // per axis: [low, high].
    void limits(glm::vec2& low, glm::vec2& high) const;

    bool dragging_ = false;
};

} // namespace engine
