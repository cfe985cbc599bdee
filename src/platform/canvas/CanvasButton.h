#pragma once
#include "platform/canvas/CanvasEvent.h"
#include "platform/canvas/CanvasPointerTarget.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/glm.hpp>

namespace engine {

class CanvasGraphic;

// A pressable canvas element. Pointer down presses it (the target graphic
// takes the pressed tint), pointer up releases it, and a release over the
// button that was not a drag is a click. While not interactable it ignores
// pointers (and still hides what lies beneath), and its graphic takes the
// disabled tint. Listeners that throw are logged and the others still run.
class CanvasButton : public Component, public CanvasPointerTarget {
public:
    CanvasEvent<> onClick;
    CanvasEvent<> onPointerDown;
    CanvasEvent<> onPointerUp;

    // The graphic that shows the state; absent: the first graphic on this object.
    Ref<CanvasGraphic> targetGraphic;
    glm::vec4 normalTint{1.0f};
    glm::vec4 pressedTint{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable);
    // Between pointer down and pointer up.
    bool isPressed() const { return pressed_; }

    bool takesPresses() const override { return true; }
    bool acceptsPointer() const override { return interactable_ && isActiveAndEnabled(); }
    // Presses (tint), then tells onPointerDown. A subclass extending these
    // calls the base first, so its own listeners see the button pressed.
    void handlePointerDown(const CanvasPointerEvent& event) override;
    // Releases (tint), then tells onPointerUp.
    void handlePointerUp(const CanvasPointerEvent& event) override;
    // Tells onClick.
    void handlePointerClick(const CanvasPointerEvent& event) override;

    // A press and release at the button's centre, as a scripted click: false
    // (nothing sent) unless it accepts pointers. The click listeners run
    // before this returns.
    bool press();

    // Puts the tint of the template's state on the graphic. A subclass that
    // overrides it calls this first.
    void onCreate() override;
    void onDisable() override;

    CanvasGraphic* graphic() const;

private:
    void applyTint();

    bool interactable_ = true;
    bool pressed_ = false;
};

} // namespace engine
