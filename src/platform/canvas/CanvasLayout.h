#pragma once
#include "platform/render/Rect2D.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <functional>
#include <vector>

namespace engine {

class Canvas;
class DrawList2D;
class SceneObject;
class RectLayout;

// One layout pass over a root canvas: every active element's screen
// rectangle, in drawing order, grouped into batches by the sorting order
// they draw at (the root's, and one per nested canvas with override
// sorting). Needs no graphics context.
class CanvasLayout {
public:
    struct Element {
        SceneObject* object = nullptr;
        // 2D layer pixels (from the top-left, y down).
        Rect2D screen;
        // The clip in force (a scroll view's viewport), when `clipped`.
        Rect2D clip;
        bool clipped = false;
        // Screen pixels per unit of the element (text sizes, slice borders).
        float unitScale = 1.0f;
        // The element's width and height in its own units.
        glm::vec2 size{0.0f};
        std::size_t batch = 0;
    };
    struct Batch {
        const Canvas* canvas = nullptr;
        int sortingOrder = 0;
        std::vector<std::size_t> elements; // indices into elements(), drawing order
    };

    // Lays out `root` (which must be a root canvas) for a window of `screen`
    // pixels. Inactive objects, disabled canvases and what lies below them are
    // left out.
    void build(const Canvas& root, glm::vec2 screen);
    void clear();

    const std::vector<Element>& elements() const { return elements_; }
    std::size_t batchCount() const { return batchCount_; }
    // Batch 0 is the root canvas's; `index` below batchCount().
    const Batch& batch(std::size_t index) const { return batches_[index]; }
    // The element of `object`, or nullptr when it was not laid out.
    const Element* find(const SceneObject& object) const;

    // Records every graphic into the list `listFor(sortingOrder)` hands back,
    // in drawing order; clips are pushed and popped within each list.
    void draw(const std::function<DrawList2D&(int sortingOrder)>& listFor) const;

    // The topmost element at `point` (2D layer pixels) that touches land on:
    // one with a raycast-target graphic or a pointer target. Searches this
    // layout's batches only; nullptr when none is there.
    const Element* hit(glm::vec2 point, std::size_t batch) const;

private:
    struct Frame {
        glm::vec2 offset{0.0f}; // where the element's pivot lies, canvas space
        glm::vec2 scale{1.0f};  // canvas units per unit of the element
    };
    void visit(SceneObject& object, const Frame& parentFrame, glm::vec2 parentMin, glm::vec2 parentSize,
               std::size_t batch, const Rect2D* clip);
    Rect2D toScreen(const Frame& frame, glm::vec2 min, glm::vec2 size, float& unitScale) const;

    // Per batch while drawing: the list and the clip pushed on it.
    struct ClipState {
        DrawList2D* list = nullptr;
        bool pushed = false;
        Rect2D rect;
    };
    mutable std::vector<ClipState> clips_;
    std::vector<Element> elements_;
    std::vector<Batch> batches_;
    std::size_t batchCount_ = 0;
    const Canvas* root_ = nullptr;
    glm::vec2 screen_{0.0f};
    bool world_ = false;
    glm::mat4 worldToClip_{1.0f};
    glm::mat4 canvasToWorld_{1.0f};
};

} // namespace engine
