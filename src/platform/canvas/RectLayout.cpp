/*
 * Computes an element's rectangle on demand from its anchors, pivot and parent size, keeping no
 * cached result. Sizes resolve upwards: placeIn needs the parent's size, which sizeOf gets by
 * placing the parent, and so on up to the object without a parent. A rectangle is relative to the
 * element's own pivot, while that pivot is reported from the parent's lower-left corner.
 */
#include "platform/canvas/RectLayout.h"

#include "platform/canvas/Canvas.h"
#include "platform/canvas/SizeFitter.h"

#include <cmath>

namespace engine {
namespace {

const Canvas* rootScreenCanvas(const SceneObject& object)
{
    const Canvas* canvas = object.getComponent<Canvas>();
    if (canvas && canvas->isRootCanvas() && canvas->renderMode != Canvas::RenderMode::World)
        return canvas;
    return nullptr;
}

} // namespace

glm::vec2 RectLayout::anchoredPosition() const
{
    const glm::vec3 p = transform().localPosition();
    return {p.x, p.y};
}

void RectLayout::setAnchoredPosition(glm::vec2 position)
{
    const glm::vec3 p = transform().localPosition();
    transform().setLocalPosition({position.x, position.y, p.z});
}

// Anchors 0 to 1 in a parent 400 wide with a sizeDelta of -20 give size 380. With pivot 0.5, min
// is -190 and the pivot sits at 200 plus the anchored position.
RectLayout::Rect RectLayout::rectIn(glm::vec2 parentSize, glm::vec2* pivotInParent) const
{
    const glm::vec2 span = (anchorMax - anchorMin) * parentSize;
    Rect r;
    r.size = span + sizeDelta;
    r.min = -r.size * pivot;
    if (pivotInParent)
        *pivotInParent = anchorMin * parentSize + span * pivot + anchoredPosition();
    return r;
}

RectLayout::Rect RectLayout::placeIn(const SceneObject& object, glm::vec2 parentSize, glm::vec2* pivotInParent)
{
    Rect r;
    // The canvas supplies the size, so a RectLayout on the same object has no say here.
    if (const Canvas* canvas = rootScreenCanvas(object)) {
        r.size = canvas->size();
        r.min = -r.size * 0.5f;
        if (pivotInParent)
            *pivotInParent = parentSize * 0.5f;
        return r;
    }
    if (const RectLayout* rt = object.getComponent<RectLayout>()) {
        // The fitter runs before rectIn, so the rectangle is computed from the element as the
        // fitter leaves it.
        if (const SizeFitter* fitter = object.getComponent<SizeFitter>(); fitter && fitter->enabled())
            fitter->apply(parentSize);
        return rt->rectIn(parentSize, pivotInParent);
    }
    r.size = parentSize;
    r.min = -parentSize * 0.5f;
    if (pivotInParent) {
        const glm::vec3 p = object.transform().localPosition();
        *pivotInParent = parentSize * 0.5f + glm::vec2(p.x, p.y);
    }
    return r;
}

glm::vec2 RectLayout::parentSizeOf(const SceneObject& object)
{
    return object.parent() ? sizeOf(*object.parent()) : glm::vec2(0.0f);
}

glm::vec2 RectLayout::sizeOf(const SceneObject& object)
{
    return placeIn(object, parentSizeOf(object)).size;
}

RectLayout::Rect RectLayout::rect() const
{
    return placeIn(sceneObject(), parentSizeOf(sceneObject()));
}

void RectLayout::setSize(glm::vec2 size)
{
    // Solves size = span + sizeDelta from rectIn for the parent's present size; with stretched
    // anchors the size still follows later changes of the parent.
    sizeDelta = size - (anchorMax - anchorMin) * parentSizeOf(sceneObject());
}

bool RectLayout::frameIn(const SceneObject& object, const SceneObject& ancestor, glm::vec2& offset, glm::vec2& scale)
{
    // The loop below dereferences parent() at each step, so it relies on this test that ancestor
    // lies above. On false the outputs stay untouched.
    if (!object.isDescendantOf(ancestor))
        return false;
    glm::vec2 o(0.0f), s(1.0f);
    for (const SceneObject* at = &object; at != &ancestor; at = at->parent()) {
        const SceneObject& parent = *at->parent();
        const glm::vec2 parentSize = sizeOf(parent);
        const Rect parentRect = placeIn(parent, parentSizeOf(parent));
        glm::vec2 pivotIn(0.0f);
        placeIn(*at, parentSize, &pivotIn);
        const glm::vec3 ls = at->transform().localScale();
        const glm::vec2 own(ls.x, ls.y);
        // A point x of the object maps to o + s * x, one level per step. With own scale 2, inner
        // offset 5 and the pivot at 30 in the parent's units, o becomes 30 + 2 * 5 = 40.
        o = parentRect.min + pivotIn + own * o;
        s = own * s;
    }
    offset = o;
    scale = s;
    return true;
}

RectLayout& RectLayout::of(SceneObject& object)
{
    if (RectLayout* rt = object.getComponent<RectLayout>())
        return *rt;
    return *object.addComponent<RectLayout>();
}

} // namespace engine
