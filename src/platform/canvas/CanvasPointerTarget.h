#pragma once
#include <glm/glm.hpp>

namespace engine {

// What the event system tells a canvas element about one pointer. Positions
// are pixels from the bottom-left of the window, as Input reports touches.
struct CanvasPointerEvent {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    // Movement since the last event of this pointer.
    glm::vec2 delta{0.0f};
    // Where the pointer went down.
    glm::vec2 pressPosition{0.0f};
};

// A canvas component that takes pointers: presses (buttons) or drags
// (scroll views). The event system routes a touch to the nearest one at or
// above the element it lands on. Subclasses override the handlers and call
// the base's first or last, as their own contract says.
class CanvasPointerTarget {
public:
    virtual ~CanvasPointerTarget() = default;

    // Takes down, up and click.
    virtual bool takesPresses() const { return false; }
    // Takes begin-drag, drag and end-drag.
    virtual bool takesDrags() const { return false; }
    // Whether it reacts now (enabled, active, interactable). A target that
    // does not still hides what lies beneath it from the touch.
    virtual bool acceptsPointer() const = 0;

    virtual void handlePointerDown(const CanvasPointerEvent&) {}
    // Sent to the element the pointer went down on, wherever it goes up.
    virtual void handlePointerUp(const CanvasPointerEvent&) {}
    // After pointer up, when the pointer went up over the same element
    // without having started a drag.
    virtual void handlePointerClick(const CanvasPointerEvent&) {}
    virtual void handleBeginDrag(const CanvasPointerEvent&) {}
    virtual void handleDrag(const CanvasPointerEvent&) {}
    virtual void handleEndDrag(const CanvasPointerEvent&) {}
};

} // namespace engine
