#pragma once
#include "platform/core/Component.h"

#include <glm/glm.hpp>

namespace engine {

// The rectangle of a canvas element, in the units of its parent (y up).
//
// Anchors are fractions of the parent's rectangle (0,0 bottom-left, 1,1
// top-right). With equal anchors the element has the size `sizeDelta`; with
// anchors apart it stretches with the parent, `sizeDelta` being what it adds
// to the anchored span. The pivot (fractions of the element's own
// rectangle) is the point that sits at the anchored position, and the point
// it scales about.
//
// The anchored position is the object's Transform local position (x, y): the
// offset of the pivot from the anchor point (for the usual centred anchors,
// from the parent's centre). The Transform's local scale (x, y) scales the
// element and its children about the pivot. So the tween library's local
// move and scale tweens move canvas elements. Rotation is not drawn.
class RectLayout : public Component {
public:
    // A rectangle in an element's own units: `min` is its bottom-left corner
    // relative to the pivot.
    struct Rect {
        glm::vec2 min{0.0f};
        glm::vec2 size{0.0f};
        glm::vec2 max() const { return min + size; }
        glm::vec2 centre() const { return min + size * 0.5f; }
    };

    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 sizeDelta{100.0f};

    glm::vec2 anchoredPosition() const;
    void setAnchoredPosition(glm::vec2 position);

    // The size the parent gives this element, and its rectangle, worked out
    // now up to the canvas at the screen size Input reports (a content size
    // fitter on the object is applied first). Outside a canvas the parent
    // counts as 0 x 0.
    Rect rect() const;
    glm::vec2 size() const { return rect().size; }
    // Sets sizeDelta so the rectangle gets this size with the current anchors.
    void setSize(glm::vec2 size);

    // The rectangle for a parent of `parentSize`, with the anchors, pivot and
    // sizeDelta as they are; `pivotInParent` receives where the pivot lands,
    // relative to the parent's rectangle's bottom-left corner.
    Rect rectIn(glm::vec2 parentSize, glm::vec2* pivotInParent = nullptr) const;

    // The rectangle `object` takes in a parent of `parentSize`: its
    // RectLayout's (after its content size fitter), the canvas's for a
    // root screen canvas (centred), or the whole parent for an object without
    // one (its Transform's local position offsetting it). `pivotInParent`
    // receives where its pivot lands from the parent's bottom-left corner.
    static Rect placeIn(const SceneObject& object, glm::vec2 parentSize, glm::vec2* pivotInParent = nullptr);
    // The size the parent of `object` hands down (its rectangle's size, or the
    // canvas size for a root canvas); 0 x 0 outside any canvas.
    static glm::vec2 parentSizeOf(const SceneObject& object);
    // The size `object` itself has: its RectLayout's, the canvas size for a
    // root screen canvas, or its parent's for an object without one.
    static glm::vec2 sizeOf(const SceneObject& object);
    // Maps points of `object`'s own units (origin at its pivot) into those of
    // `ancestor`: ancestorPoint = offset + scale * point. False (nothing set)
    // when `ancestor` is not an ancestor of `object`.
    static bool frameIn(const SceneObject& object, const SceneObject& ancestor, glm::vec2& offset, glm::vec2& scale);
    // The object's RectLayout, added with the defaults if it has none.
    static RectLayout& of(SceneObject& object);
};

} // namespace engine
