/*
 * Turns the preferred size of the object's first enabled, unremoved graphic into a sizeDelta,
 * inverting the rule that a size is the anchored span plus sizeDelta.
 */
#include "platform/canvas/SizeFitter.h"

#include "platform/canvas/CanvasGraphic.h"
#include "platform/canvas/RectLayout.h"

namespace engine {
namespace {

const CanvasGraphic* firstGraphic(const SceneObject& object)
{
    for (const auto& component : object.components()) {
        if (auto* g = dynamic_cast<const CanvasGraphic*>(component.get()); g && g->enabled() && !g->isRemoved())
            return g;
    }
    return nullptr;
}

} // namespace

void SizeFitter::apply(glm::vec2 parentSize) const
{
    RectLayout* rt = sceneObject().getComponent<RectLayout>();
    const CanvasGraphic* graphic = firstGraphic(sceneObject());
    if (!rt || !graphic)
        return;
    const glm::vec2 span = (rt->anchorMax - rt->anchorMin) * parentSize;
    if (horizontalFit == Fit::PreferredSize)
        rt->sizeDelta.x = graphic->preferredSize(0.0f).x - span.x;
    // The width is settled by now, fitted or not: a span of 200 with sizeDelta.x at -20 measures
    // the height for 180.
    if (verticalFit == Fit::PreferredSize)
        rt->sizeDelta.y = graphic->preferredSize(span.x + rt->sizeDelta.x).y - span.y;
}

} // namespace engine
