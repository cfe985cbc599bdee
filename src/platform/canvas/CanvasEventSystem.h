#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/input/Touch.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class CanvasPointerTarget;
class World;

// Routes the frame's touches (engine::Input) to canvas elements, in its
// frame hook. A touch that goes down on an element goes to the topmost
// element under it, over every canvas, by sorting order (a later canvas of
// the same order is on top, and within a canvas what draws later). From
// there the nearest component at or above it that takes presses (a button)
// gets down, up and click, and the nearest that takes drags (a scroll view)
// gets the drag once the touch has moved `dragThreshold` pixels; a press
// that became a drag does not click. A target that does not accept pointers
// (not interactable) takes nothing, and nothing beneath it does either.
//
// Such a touch is the UI's (ownsTouch). The event system never takes touches
// out of Input: the game still reads every touch, and decides itself to
// ignore those the UI owns.
class CanvasEventSystem : public Component {
public:
    float dragThreshold = 10.0f; // window pixels

    // The newest live event system of the current world, or nullptr.
    static CanvasEventSystem* current();

    // Whether the touch with this finger id went down on an element that
    // takes it (its press or drag target). Up to date whatever hook asks.
    bool ownsTouch(int fingerId);
    // The same, asked of current(); false without one.
    static bool touchIsUi(int fingerId);

    // The topmost element that touches land on at `position` (window pixels
    // from the bottom-left), over every canvas of the world; nullptr when
    // none.
    SceneObject* raycast(glm::vec2 position);

    // Presses, as a person would, the button named `name` on the topmost
    // canvas of `world` that has one: down, up and click at its centre. A
    // button of that name that is hidden (inactive) or not interactable is
    // refused with a warning naming it (true: the name was found, as the
    // package UI's clicks answer). False, without a message, when no canvas
    // has an object of that name with a button. Needs no event system,
    // so a scripted click handler can call it directly.
    static bool clickNamed(const World& world, const std::string& name);

    CanvasEventSystem();
    ~CanvasEventSystem() override;

    void onCreate() override;
    void onFrame() override;
    void onDisable() override;

private:
    struct Pointer {
        int fingerId = 0;
        Ref<Component> press;
        Ref<Component> drag;
        glm::vec2 pressPosition{0.0f};
        glm::vec2 lastPosition{0.0f};
        bool dragging = false;
        bool downSent = false;
        bool owned = false;
    };
    // Picks targets for the touches that began this frame (once a frame).
    void track();
    Pointer* pointer(int fingerId);
    void endPointer(Pointer& p, const Touch& touch, bool cancelled);

    std::vector<Pointer> pointers_;
    std::vector<Touch> frameTouches_; // onFrame's copy of the frame's touches
    std::uint64_t trackedFrame_ = ~std::uint64_t{0};
};

} // namespace engine
