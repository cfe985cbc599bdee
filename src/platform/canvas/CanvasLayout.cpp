/*
 * Flattens a canvas's object tree into a list of window rectangles, then draws or hit-tests that
 * list. build fixes the window size and mapping, then visit recurses depth first, handing frame,
 * batch and clip down by argument, while toScreen converts each rectangle. Parents are appended
 * before their children, so draw walks the list forwards and hit walks it backwards. Elements
 * point at scene objects, so a layout is good only while those objects live.
 */
#include "platform/canvas/CanvasLayout.h"

#include "platform/canvas/Canvas.h"
#include "platform/canvas/CanvasGraphic.h"
#include "platform/canvas/CanvasPointerTarget.h"
#include "platform/canvas/CanvasScrollView.h"
#include "platform/canvas/RectLayout.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList2D.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// A pointer target counts once it is enabled and not removed. acceptsPointer is not asked, so a
// target that refuses pointers still keeps the touch from what lies beneath.
bool takesTouches(const SceneObject& object)
{
    for (const auto& component : object.components()) {
        if (component->isRemoved() || !component->enabled())
            continue;
        if (auto* g = dynamic_cast<const CanvasGraphic*>(component.get()); g && g->raycastTarget)
            return true;
        if (dynamic_cast<const CanvasPointerTarget*>(component.get()))
            return true;
    }
    return false;
}

// Exact comparison suffices: siblings under one scroll view hold copies of the same clip, and a
// mismatch costs only an extra pop and push.
bool sameRect(const Rect2D& a, const Rect2D& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

} // namespace

void CanvasLayout::clear()
{
    elements_.clear();
    // The batches stay allocated for the next build, so batches_.size() may exceed batchCount_,
    // which alone tells how many are live.
    for (Batch& b : batches_)
        b.elements.clear();
    batchCount_ = 0;
    root_ = nullptr;
}

void CanvasLayout::build(const Canvas& root, glm::vec2 screen)
{
    clear();
    root_ = &root;
    screen_ = screen;
    // Written as !(x > 0) so that a NaN size is rejected too. Returning here leaves an empty
    // layout with no batches.
    if (!root.isActiveAndEnabled() || !root.isRootCanvas() || !(screen.x > 0.0f) || !(screen.y > 0.0f))
        return;
    world_ = root.renderMode == Canvas::RenderMode::World;
    Frame frame;
    RectLayout::Rect rect;
    if (world_) {
        const Camera* camera = root.worldCamera.get();
        if (!camera)
            camera = Camera::main();
        if (!camera)
            return;
        // The frame keeps its identity default for a world canvas, so positions stay in the
        // canvas's own units until toScreen applies these two matrices.
        worldToClip_ = camera->viewProjection(static_cast<int>(screen.x), static_cast<int>(screen.y));
        canvasToWorld_ = root.transform().localToWorldMatrix();
        rect = RectLayout::placeIn(root.sceneObject(), RectLayout::parentSizeOf(root.sceneObject()));
    } else {
        // The canvas origin is the window's centre. At scale 2 in a window 1440 wide, a canvas
        // size of 720 puts min.x at -360, which maps to 720 - 2 * 360 = 0, the left edge.
        const float scale = root.scaleFactor(screen);
        frame.offset = screen * 0.5f;
        frame.scale = glm::vec2(scale);
        rect.size = root.size(screen);
        rect.min = -rect.size * 0.5f;
    }

    // The root object is an element too (a full-window backdrop may sit on it).
    batchCount_ = 1;
    if (batches_.empty())
        batches_.emplace_back();
    batches_[0].canvas = &root;
    batches_[0].sortingOrder = root.sortingOrder();
    Element element;
    element.object = &root.sceneObject();
    element.screen = toScreen(frame, rect.min, rect.size, element.unitScale);
    element.size = glm::abs(rect.size);
    element.batch = 0;
    elements_.push_back(element);
    batches_[0].elements.push_back(0);

    Rect2D clip;
    const Rect2D* childClip = nullptr;
    if (const auto* scroll = root.sceneObject().getComponent<CanvasScrollView>();
        scroll && scroll->enabled() && scroll->clip) {
        clip = element.screen;
        childClip = &clip;
    }
    for (const auto& child : root.sceneObject().children())
        visit(*child, frame, rect.min, rect.size, 0, childClip);
}

void CanvasLayout::visit(SceneObject& object, const Frame& parentFrame, glm::vec2 parentMin, glm::vec2 parentSize,
                         std::size_t batch, const Rect2D* clip)
{
    if (!object.activeInHierarchy() || object.isDestroying())
        return;
    if (const Canvas* canvas = object.getComponent<Canvas>()) {
        if (!canvas->enabled())
            return;
        // Only override sorting opens a new batch. The index is passed by value, so the change
        // reaches this object and its descendants but not its siblings.
        if (canvas->overrideSorting) {
            if (batches_.size() <= batchCount_)
                batches_.emplace_back();
            batch = batchCount_++;
            batches_[batch].canvas = canvas;
            batches_[batch].sortingOrder = canvas->ownSortingOrder();
            batches_[batch].elements.clear();
        }
    }
    glm::vec2 pivotIn(0.0f);
    const RectLayout::Rect rect = RectLayout::placeIn(object, parentSize, &pivotIn);
    const glm::vec3 localScale = object.transform().localScale();
    Frame frame;
    // pivotIn counts from the parent's lower-left corner, hence parentMin. With parent offset 360,
    // scale 1, parentMin -360 and pivotIn 100, the pivot lands at 360 + (-360 + 100) = 100.
    frame.offset = parentFrame.offset + parentFrame.scale * (parentMin + pivotIn);
    frame.scale = parentFrame.scale * glm::vec2(localScale.x, localScale.y);

    Element element;
    element.object = &object;
    element.screen = toScreen(frame, rect.min, rect.size, element.unitScale);
    element.size = glm::abs(rect.size);
    element.batch = batch;
    if (clip) {
        element.clip = *clip;
        element.clipped = true;
    }
    elements_.push_back(element);
    batches_[batch].elements.push_back(elements_.size() - 1);

    Rect2D ownClip;
    if (const auto* scroll = object.getComponent<CanvasScrollView>(); scroll && scroll->enabled() && scroll->clip) {
        // Nested viewports intersect, so an inner one cannot show what an outer one hides. The
        // view's own element was stored above with the outer clip. ownClip outlives the recursion
        // below, and elements copy its value.
        ownClip = clip ? clip->intersect(element.screen) : element.screen;
        clip = &ownClip;
    }
    for (const auto& child : object.children())
        visit(*child, frame, rect.min, rect.size, batch, clip);
}

// Works with y up and flips last: in a window 1280 high, a span from 100 to 300 becomes y = 1280 -
// 300 = 980 with height 200.
Rect2D CanvasLayout::toScreen(const Frame& frame, glm::vec2 min, glm::vec2 size, float& unitScale) const
{
    const glm::vec2 a = frame.offset + frame.scale * min;
    const glm::vec2 b = frame.offset + frame.scale * (min + size);
    // A negative scale or size swaps the corners; ordering them keeps width and height from going
    // negative.
    glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    if (world_) {
        // Each corner through the camera; the rectangle is what they span.
        glm::vec2 plo(1e30f), phi(-1e30f);
        for (const glm::vec2 corner : {lo, glm::vec2(hi.x, lo.y), glm::vec2(lo.x, hi.y), hi}) {
            const glm::vec4 world = canvasToWorld_ * glm::vec4(corner, 0.0f, 1.0f);
            const glm::vec4 clip = worldToClip_ * world;
            // Dividing by a w near or below zero would give a meaningless pixel, so one such
            // corner collapses the whole element to an empty rectangle with unit scale 0.
            if (clip.w <= 1e-6f) {
                unitScale = 0.0f;
                return {};
            }
            const glm::vec2 ndc(clip.x / clip.w, clip.y / clip.w);
            const glm::vec2 pixel((ndc.x * 0.5f + 0.5f) * screen_.x, (ndc.y * 0.5f + 0.5f) * screen_.y);
            plo = glm::min(plo, pixel);
            phi = glm::max(phi, pixel);
        }
        // 200 units spanning 50 pixels give 0.25; a zero height gives 0 instead of a division by
        // zero.
        unitScale = std::abs(size.y) > 0.0f ? (phi.y - plo.y) / std::abs(size.y) : 0.0f;
        lo = plo;
        hi = phi;
    } else {
        unitScale = std::abs(frame.scale.y);
    }
    // Bottom-left pixels to the 2D layer's top-left frame.
    return {lo.x, screen_.y - hi.y, hi.x - lo.x, hi.y - lo.y};
}

const CanvasLayout::Element* CanvasLayout::find(const SceneObject& object) const
{
    for (const Element& e : elements_) {
        if (e.object == &object)
            return &e;
    }
    return nullptr;
}

// Each batch fetches its list at its first element with an enabled graphic, so an empty batch does
// not call listFor. The list is held by pointer and must stay in place until draw returns.
void CanvasLayout::draw(const std::function<DrawList2D&(int sortingOrder)>& listFor) const
{
    std::vector<ClipState>& clips = clips_;
    clips.assign(batchCount_, ClipState{});
    for (const Element& e : elements_) {
        ClipState& state = clips[e.batch];
        bool drawsAnything = false;
        for (const auto& component : e.object->components()) {
            if (auto* g = dynamic_cast<const CanvasGraphic*>(component.get()); g && g->enabled() && !g->isRemoved()) {
                drawsAnything = true;
                break;
            }
        }
        if (!drawsAnything)
            continue;
        if (!state.list)
            state.list = &listFor(batches_[e.batch].sortingOrder);
        // Neighbours under one clip share a single push. The old clip is popped before a new one
        // goes on, so each batch holds at most one.
        if (state.pushed != e.clipped || (e.clipped && !sameRect(state.rect, e.clip))) {
            if (state.pushed)
                state.list->popClip();
            if (e.clipped)
                state.list->pushClip(e.clip);
            state.pushed = e.clipped;
            state.rect = e.clip;
        }
        // A world canvas draws each element in its own units, mapped onto
        // its projected rectangle: that rectangle changes as the camera
        // moves, and text laid out at its own font size keeps its layout.
        const bool scaled = world_ && e.unitScale > 0.0f && e.size.x > 0.0f && e.size.y > 0.0f;
        // An element 200 units wide over 50 pixels is drawn 200 wide under a 0.25 scaling. That
        // transform is popped before the next element, so clips are pushed without it.
        const Rect2D local = scaled ? Rect2D{e.screen.x, e.screen.y, e.size.x, e.size.y} : e.screen;
        if (scaled)
            state.list->pushTransform(Transform2D::scaling(
                glm::vec2(e.screen.width / e.size.x, e.screen.height / e.size.y), glm::vec2(e.screen.x, e.screen.y)));
        for (const auto& component : e.object->components()) {
            if (auto* g = dynamic_cast<const CanvasGraphic*>(component.get()); g && g->enabled() && !g->isRemoved())
                g->draw(*state.list, local, scaled ? 1.0f : e.unitScale);
        }
        if (scaled)
            state.list->popTransform();
    }
    for (ClipState& state : clips) {
        if (state.pushed)
            state.list->popClip();
    }
}

const CanvasLayout::Element* CanvasLayout::hit(glm::vec2 point, std::size_t batch) const
{
    if (batch >= batchCount_)
        return nullptr;
    const auto& order = batches_[batch].elements;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const Element& e = elements_[*it];
        if (e.clipped && !e.clip.contains(point))
            continue;
        if (e.screen.contains(point) && takesTouches(*e.object))
            return &e;
    }
    return nullptr;
}

} // namespace engine
