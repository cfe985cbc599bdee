/*
 * Scrolls by moving the content's anchored position. A drag step is turned from window pixels into
 * viewport units, clamped by scrollBy to the range from limits, then converted to the units of the
 * content's parent. limits and normalizedPosition both measure afresh through boundsOf, so they
 * follow layout changes between calls.
 */
#include "platform/canvas/CanvasScrollView.h"

#include "platform/canvas/Canvas.h"
#include "platform/canvas/RectLayout.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

struct Bounds {
    glm::vec2 viewMin{0.0f}, viewMax{0.0f};
    glm::vec2 contentMin{0.0f}, contentMax{0.0f};
};

// The viewport and the content, both in the viewport's units; false without
// a content below this view.
bool boundsOf(const CanvasScrollView& view, Bounds& out)
{
    const RectLayout* content = view.content.get();
    if (!content)
        return false;
    glm::vec2 offset, scale;
    if (!RectLayout::frameIn(content->sceneObject(), view.sceneObject(), offset, scale))
        return false;
    const RectLayout::Rect viewRect =
        RectLayout::placeIn(view.sceneObject(), RectLayout::parentSizeOf(view.sceneObject()));
    const RectLayout::Rect contentRect = content->rect();
    // A negative scale on the way up flips the content's corners, hence the min and max below.
    const glm::vec2 a = offset + scale * contentRect.min, b = offset + scale * contentRect.max();
    out.viewMin = viewRect.min;
    out.viewMax = viewRect.max();
    out.contentMin = glm::min(a, b);
    out.contentMax = glm::max(a, b);
    return true;
}

} // namespace

void CanvasScrollView::limits(glm::vec2& low, glm::vec2& high) const
{
    low = high = glm::vec2(0.0f);
    Bounds b;
    if (!boundsOf(*this, b))
        return;
    for (int axis = 0; axis < 2; ++axis) {
        const float viewSize = b.viewMax[axis] - b.viewMin[axis];
        const float contentSize = b.contentMax[axis] - b.contentMin[axis];
        if (contentSize > viewSize) {
            // Both are moves from the current place. View 0 to 100 and content -50 to 250 give low
            // = 100 - 250 = -150 and high = 0 + 50 = 50.
            low[axis] = b.viewMax[axis] - b.contentMax[axis];
            high[axis] = b.viewMin[axis] - b.contentMin[axis];
        } else {
            // Content that fits sits at the left, or at the top.
            const float pinned =
                axis == 0 ? b.viewMin[axis] - b.contentMin[axis] : b.viewMax[axis] - b.contentMax[axis];
            // Equal bounds make scrollBy snap the content to this spot on an enabled axis,
            // whatever the delta.
            low[axis] = high[axis] = pinned;
        }
    }
}

glm::vec2 CanvasScrollView::normalizedPosition() const
{
    Bounds b;
    if (!boundsOf(*this, b))
        return glm::vec2(0.0f);
    glm::vec2 out(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        // View 0 to 100 and content -50 to 250 leave 200 spare, so the result is 50 / 200 = 0.25.
        const float spare = (b.contentMax[axis] - b.contentMin[axis]) - (b.viewMax[axis] - b.viewMin[axis]);
        if (spare > 0.0f)
            out[axis] = std::clamp((b.viewMin[axis] - b.contentMin[axis]) / spare, 0.0f, 1.0f);
    }
    return out;
}

void CanvasScrollView::scrollBy(glm::vec2 delta)
{
    RectLayout* target = content.get();
    if (!target)
        return;
    glm::vec2 low, high;
    limits(low, high);
    glm::vec2 move(0.0f);
    if (horizontal)
        move.x = std::clamp(delta.x, std::min(low.x, high.x), std::max(low.x, high.x));
    if (vertical)
        move.y = std::clamp(delta.y, std::min(low.y, high.y), std::max(low.y, high.y));
    if (move == glm::vec2(0.0f))
        return;
    // The content's anchored position is in its parent's units.
    glm::vec2 offset(0.0f), scale(1.0f);
    if (SceneObject* parent = target->sceneObject().parent(); parent && parent != &sceneObject())
        RectLayout::frameIn(*parent, sceneObject(), offset, scale);
    // Under a parent at scale 0.5, a move of 10 in the viewport takes 20 of the parent's units. A
    // zero scale yields no move instead of a division by zero.
    const glm::vec2 inParent(scale.x != 0.0f ? move.x / scale.x : 0.0f, scale.y != 0.0f ? move.y / scale.y : 0.0f);
    target->setAnchoredPosition(target->anchoredPosition() + inParent);
    // Invoked after the position is written, since normalizedPosition measures the content where
    // it now is.
    onValueChanged.invoke(handle(), "scroll value listener", normalizedPosition());
}

void CanvasScrollView::handleBeginDrag(const CanvasPointerEvent& event)
{
    // Set before the listeners run, so isDragging already answers true for them.
    dragging_ = true;
    onBeginDrag.invoke(handle(), "begin-drag listener", event.position);
}

void CanvasScrollView::handleDrag(const CanvasPointerEvent& event)
{
    // Window pixels to the viewport's units.
    float unitScale = 1.0f;
    if (Canvas* canvas = sceneObject().getComponentInParent<Canvas>()) {
        // The scale comes from the last layout: 30 pixels at 1.5 pixels per unit scroll 20 units.
        // If the view has no entry there, pixels count as units.
        const auto& layout = canvas->rootCanvas()->lastLayout();
        if (const auto* e = layout.find(sceneObject()); e && e->unitScale > 0.0f)
            unitScale = e->unitScale;
    }
    scrollBy(event.delta / unitScale);
    onDrag.invoke(handle(), "drag listener", event.position);
}

void CanvasScrollView::handleEndDrag(const CanvasPointerEvent& event)
{
    dragging_ = false;
    onEndDrag.invoke(handle(), "end-drag listener", event.position);
}

} // namespace engine
