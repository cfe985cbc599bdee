/*
 * Turns the frame's touches into pointer events for canvas components. When a touch begins,
 * track() tests the laid-out canvases from the top down, walks up from the element hit to find a
 * press target and a drag target, and keeps both in a Pointer record. onFrame() then sends down,
 * drag, up and click from that record and removes it when the touch ends. track() does its work
 * once a frame, for whichever of onFrame() and ownsTouch() asks first, so ownership can be known
 * before the events go out.
 */
#include "platform/canvas/CanvasEventSystem.h"

#include "platform/canvas/Canvas.h"
#include "platform/canvas/CanvasButton.h"
#include "platform/canvas/CanvasPointerTarget.h"
#include "platform/core/CallGuard.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/TouchTracker.h"

#include <algorithm>

namespace engine {
namespace {

// Holds plain pointers: onCreate() adds a system and its destructor takes it out, so no entry
// outlives its system.
std::vector<CanvasEventSystem*>& registry()
{
    static std::vector<CanvasEventSystem*> systems;
    return systems;
}

glm::vec2 screenPixels()
{
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

// A batch of some canvas's layout, in the order hits are tried: top first.
struct Layer {
    // Points to the layout its canvas holds, not to a copy, so a Layer is only for use before that
    // canvas is laid out again.
    const CanvasLayout* layout;
    std::size_t batch;
    int order;
    std::uint64_t canvasId;
};

// Every batch of the root canvases of `world`, topmost first. Lays them out
// afresh at the screen size Input reports.
std::vector<Layer> layersOf(const World& world)
{
    std::vector<Layer> layers;
    for (Canvas* canvas : Canvas::canvasesOf(world)) {
        // A canvas below another enabled one is skipped because its elements are already in the
        // root's layout and would be listed twice.
        if (!canvas->isActiveAndEnabled() || !canvas->isRootCanvas())
            continue;
        const CanvasLayout& layout = canvas->layout(screenPixels());
        for (std::size_t b = 0; b < layout.batchCount(); ++b)
            layers.push_back({&layout, b, layout.batch(b).sortingOrder, canvas->id()});
    }
    // Drawn lowest order first; among equals the canvas made first, then
    // its batches in layout order. Hits go the other way.
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
        // Orders 0, 5 and 5 on canvases with ids 1, 2 and 3 come out as 3, 2, 1: the higher order
        // first, then the newer canvas.
        if (a.order != b.order)
            return a.order > b.order;
        if (a.canvasId != b.canvasId)
            return a.canvasId > b.canvasId;
        return a.batch > b.batch;
    });
    return layers;
}

// A null member means either that nothing takes that gesture or that the nearest component that
// does is refusing pointers; callers treat both alike.
struct Targets {
    Component* press = nullptr;
    Component* drag = nullptr;
};

// The nearest components at or above `hit` that take presses and drags, up to
// its root canvas; one that does not accept pointers now stands in the way.
Targets targetsOf(const CanvasLayout::Element& hit, const CanvasLayout& layout)
{
    Targets out;
    bool pressFound = false, dragFound = false;
    // There is a batch 0 to read because the hit came from one of this layout's batches.
    const SceneObject* top = &layout.batch(0).canvas->sceneObject();
    // Press and drag are searched for separately, so a touch on a button inside a scroll view can
    // find the button for one and the scroll view for the other.
    for (const SceneObject* at = hit.object; at && !(pressFound && dragFound); at = at->parent()) {
        for (const auto& component : at->components()) {
            if (component->isRemoved())
                continue;
            auto* target = dynamic_cast<CanvasPointerTarget*>(component.get());
            if (!target)
                continue;
            if (!pressFound && target->takesPresses()) {
                // Marked as found even when the target refuses, which ends the search and keeps
                // the press from reaching a component further up.
                pressFound = true;
                out.press = target->acceptsPointer() ? component.get() : nullptr;
            }
            if (!dragFound && target->takesDrags()) {
                dragFound = true;
                out.drag = target->acceptsPointer() ? component.get() : nullptr;
            }
        }
        // Tested after the components, so those on the root canvas's own object still count.
        if (at == top)
            break;
    }
    return out;
}

struct Hit {
    const CanvasLayout::Element* element = nullptr;
    const CanvasLayout* layout = nullptr;
};

Hit hitAt(const World& world, glm::vec2 position)
{
    // Touches measure y up from the bottom of the window while layouts measure it down from the
    // top, so the point is converted once for all layers.
    const glm::vec2 point = Rect2D::fromBottomLeft(position, static_cast<float>(Screen::height()));
    for (const Layer& layer : layersOf(world)) {
        if (const auto* e = layer.layout->hit(point, layer.batch))
            return {e, layer.layout};
    }
    return {};
}

CanvasPointerTarget* asTarget(const Ref<Component>& ref)
{
    // Casting null gives null, so callers need to test only the result.
    return dynamic_cast<CanvasPointerTarget*>(ref.get());
}

} // namespace

CanvasEventSystem::CanvasEventSystem() = default;

CanvasEventSystem::~CanvasEventSystem()
{
    std::erase(registry(), this);
}

void CanvasEventSystem::onCreate()
{
    if (std::find(registry().begin(), registry().end(), this) == registry().end())
        registry().push_back(this);
}

CanvasEventSystem* CanvasEventSystem::current()
{
    const World* world = World::current();
    // Walks from the newest entry back, so a system created later takes over while it is enabled
    // and the older one returns when it is not.
    for (auto it = registry().rbegin(); it != registry().rend(); ++it) {
        if (world && &(*it)->world() == world && (*it)->isActiveAndEnabled())
            return *it;
    }
    return nullptr;
}

bool CanvasEventSystem::touchIsUi(int fingerId)
{
    CanvasEventSystem* system = current();
    return system && system->ownsTouch(fingerId);
}

SceneObject* CanvasEventSystem::raycast(glm::vec2 position)
{
    const Hit hit = hitAt(world(), position);
    return hit.element ? hit.element->object : nullptr;
}

CanvasEventSystem::Pointer* CanvasEventSystem::pointer(int fingerId)
{
    for (Pointer& p : pointers_) {
        if (p.fingerId == fingerId)
            return &p;
    }
    return nullptr;
}

void CanvasEventSystem::track()
{
    // trackedFrame_ starts at the largest value, which no real frame count reaches, so the first
    // call does the work.
    if (trackedFrame_ == Time::frameCount())
        return;
    trackedFrame_ = Time::frameCount();
    // The frame's own touches, also when asked inside a physics step.
    const std::vector<Touch>& touches = Input::frameTouches();
    std::erase_if(pointers_, [&](const Pointer& p) {
        return std::none_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == p.fingerId; });
    });
    for (const Touch& touch : touches) {
        if (touch.phase != TouchPhase::Began)
            continue;
        // A finger id can be used again for a new touch; the old record goes first so that
        // pointer() finds one record per finger.
        std::erase_if(pointers_, [&](const Pointer& p) { return p.fingerId == touch.fingerId; });
        Pointer p;
        p.fingerId = touch.fingerId;
        p.pressPosition = p.lastPosition = touch.position;
        const Hit hit = hitAt(world(), touch.position);
        if (hit.element) {
            const Targets targets = targetsOf(*hit.element, *hit.layout);
            p.press = targets.press;
            p.drag = targets.drag;
            // Settled when the touch begins and not changed while the record lasts, so a button
            // disabled under a held finger does not hand the touch to the game. A touch that hit
            // nothing still gets a record, with owned false.
            p.owned = targets.press || targets.drag;
        }
        pointers_.push_back(p);
    }
}

bool CanvasEventSystem::ownsTouch(int fingerId)
{
    // Whoever asks before onFrame() has run this frame would otherwise miss the touches that have
    // just begun.
    track();
    const Pointer* p = pointer(fingerId);
    return p && p->owned;
}

void CanvasEventSystem::onFrame()
{
    // Must come before the loop, which skips a touch that has no record.
    track();
    // A copy, in case a handler's input changes the tracker; kept between
    // frames so that a held finger costs no allocation.
    std::vector<Touch>& touches = frameTouches_;
    touches.assign(Input::frameTouches().begin(), Input::frameTouches().end());
    for (const Touch& touch : touches) {
        Pointer* p = pointer(touch.fingerId);
        if (!p)
            continue; // went down before this event system was there
        CanvasPointerEvent event;
        event.fingerId = touch.fingerId;
        event.position = touch.position;
        // Measured from the previous frame's position, so lastPosition may only be updated after
        // this.
        event.delta = touch.position - p->lastPosition;
        event.pressPosition = p->pressPosition;
        p->lastPosition = touch.position;

        if (touch.phase == TouchPhase::Began) {
            // Asked again because the target may have stopped accepting pointers since track()
            // chose it.
            if (CanvasPointerTarget* t = asTarget(p->press); t && t->acceptsPointer()) {
                // endPointer() sends an up only when this is set, so a target gets no up without a
                // down.
                p->downSent = true;
                CallGuard::runFor(p->press.handle(), "pointer-down handler", [&] { t->handlePointerDown(event); });
            }
            continue;
        }
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled) {
            endPointer(*p, touch, touch.phase == TouchPhase::Cancelled);
            std::erase_if(pointers_, [&](const Pointer& q) { return q.fingerId == touch.fingerId; });
            continue;
        }
        // Held: a drag begins once the touch has gone far enough from where it went down.
        CanvasPointerTarget* drag = asTarget(p->drag);
        // With a threshold of 10, a press at (100, 100) and a touch now at (106, 108) are exactly
        // 10 apart: the drag begins and its first delta is (6, 8). Later deltas cover one frame
        // each. Distance is taken from the press, so slow movement adds up over frames.
        if (!p->dragging && drag && drag->acceptsPointer() &&
            glm::length(touch.position - p->pressPosition) >= dragThreshold) {
            p->dragging = true;
            CallGuard::runFor(p->drag.handle(), "begin-drag handler", [&] { drag->handleBeginDrag(event); });
            // The first drag covers the way from the press, so the content
            // keeps up with the finger.
            CanvasPointerEvent first = event;
            first.delta = touch.position - p->pressPosition;
            // Looked up again because the begin-drag handler may have destroyed the target.
            if ((drag = asTarget(p->drag)) != nullptr)
                CallGuard::runFor(p->drag.handle(), "drag handler", [&] { drag->handleDrag(first); });
        } else if (p->dragging && drag && touch.phase == TouchPhase::Moved) {
            // acceptsPointer() is not asked here: once begun, a drag goes on to its end even if
            // the target stops accepting pointers.
            CallGuard::runFor(p->drag.handle(), "drag handler", [&] { drag->handleDrag(event); });
        }
    }
}

// Finishes a touch in the order up, click, end-drag. A cancelled touch still gets its up and
// end-drag, so targets can leave the pressed or dragging state, but it never clicks.
void CanvasEventSystem::endPointer(Pointer& p, const Touch& touch, bool cancelled)
{
    CanvasPointerEvent event;
    event.fingerId = touch.fingerId;
    event.position = touch.position;
    event.delta = touch.position - p.lastPosition;
    event.pressPosition = p.pressPosition;
    if (CanvasPointerTarget* press = asTarget(p.press); press && p.downSent) {
        const Handle handle = p.press.handle();
        CallGuard::runFor(handle, "pointer-up handler", [&] { press->handlePointerUp(event); });
        // A click is a release over the same target, without a drag.
        if (!cancelled && !p.dragging && (press = asTarget(p.press)) && press->acceptsPointer()) {
            // The release point is tested afresh and its press target compared with the original
            // one. A finger that slid to a child of the same button still clicks; one that slid
            // off the button, or under something drawn over it, does not.
            const Hit hit = hitAt(world(), touch.position);
            if (hit.element && targetsOf(*hit.element, *hit.layout).press == p.press.get())
                CallGuard::runFor(handle, "click handler", [&] { press->handlePointerClick(event); });
        }
    }
    if (CanvasPointerTarget* drag = asTarget(p.drag); drag && p.dragging)
        CallGuard::runFor(p.drag.handle(), "end-drag handler", [&] { drag->handleEndDrag(event); });
}

void CanvasEventSystem::onDisable()
{
    // Fingers still down have no record after this, so onFrame() skips them until they go down
    // again.
    pointers_.clear();
}

bool CanvasEventSystem::clickNamed(const World& world, const std::string& name)
{
    for (const Layer& layer : layersOf(world)) {
        const auto& order = layer.layout->batch(layer.batch).elements;
        // A batch lists its elements in drawing order, so going backwards tries the topmost first.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            SceneObject* object = layer.layout->elements()[*it].object;
            if (object->name() != name)
                continue;
            // An object of this name without a button does not end the search; another one further
            // down may have it.
            CanvasButton* button = object->getComponent<CanvasButton>();
            if (!button)
                continue;
            if (!button->acceptsPointer()) {
                Log::warning("click: button '" + name + "' is not interactable");
                return true;
            }
            // press() lays the root canvas out again, and the layers point into that layout, so
            // the loop must not go on after this call.
            return button->press();
        }
    }
    // Not laid out: say so if it is there but hidden.
    for (Canvas* canvas : Canvas::canvasesOf(world)) {
        if (!canvas->isRootCanvas())
            continue;
        // Canvases that are switched off are searched too, since layersOf() left them out and
        // their buttons count as hidden.
        for (CanvasButton* button : canvas->sceneObject().getComponentsInChildren<CanvasButton>(true)) {
            if (button->sceneObject().name() == name) {
                Log::warning("click: button '" + name + "' is hidden");
                return true;
            }
        }
    }
    return false;
}

} // namespace engine
