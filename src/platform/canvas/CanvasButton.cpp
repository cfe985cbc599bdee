/*
 * Keeps a button's interactable and pressed flags and, after a change to either, puts the matching
 * tint on its graphic. The down and up handlers set the flag and tint before they tell the
 * listeners, so a listener sees the new state. press() runs the same handlers from code, in the
 * order down, up, click, at the centre the button has in a fresh layout.
 */
#include "platform/canvas/CanvasButton.h"

#include "platform/canvas/Canvas.h"
#include "platform/canvas/CanvasGraphic.h"
#include "platform/core/CallGuard.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"

namespace engine {

void CanvasButton::setInteractable(bool interactable)
{
    interactable_ = interactable;
    if (!interactable)
        pressed_ = false;
    applyTint();
}

CanvasGraphic* CanvasButton::graphic() const
{
    if (CanvasGraphic* g = targetGraphic.get())
        return g;
    return sceneObject().getComponent<CanvasGraphic>();
}

void CanvasButton::applyTint()
{
    // Disabled wins over pressed, so a held button that is switched off shows the disabled tint at
    // once.
    if (CanvasGraphic* g = graphic())
        g->setTint(!interactable_ ? disabledTint : pressed_ ? pressedTint : normalTint);
}

void CanvasButton::onCreate()
{
    applyTint();
}

void CanvasButton::onDisable()
{
    pressed_ = false;
    applyTint();
}

void CanvasButton::handlePointerDown(const CanvasPointerEvent&)
{
    pressed_ = true;
    applyTint();
    onPointerDown.invoke(handle(), "pointer-down listener");
}

void CanvasButton::handlePointerUp(const CanvasPointerEvent&)
{
    pressed_ = false;
    applyTint();
    onPointerUp.invoke(handle(), "pointer-up listener");
}

void CanvasButton::handlePointerClick(const CanvasPointerEvent&)
{
    // Only the click is dropped while a scene load is pending; down and up still run, so the
    // pressed tint is released.
    if (Engine::currentSceneLoadPending())
        return;
    onClick.invoke(handle(), "click listener");
}

bool CanvasButton::press()
{
    if (!acceptsPointer() || Engine::currentSceneLoadPending())
        return false;
    CanvasPointerEvent event;
    event.fingerId = -1;
    if (Canvas* canvas = sceneObject().getComponentInParent<Canvas>()) {
        if (Canvas* root = canvas->rootCanvas()) {
            const float h = static_cast<float>(Screen::height());
            const auto& layout = root->layout({static_cast<float>(Screen::width()), h});
            if (const auto* e = layout.find(sceneObject())) {
                // Layout measures y down from the top, events up from the bottom: in a 600 pixel
                // window, y 100 and height 40 give 600 - 120 = 480.
                event.position = {e->screen.x + e->screen.width * 0.5f, h - (e->screen.y + e->screen.height * 0.5f)};
                event.pressPosition = event.position;
            }
        }
    }
    // A handler may make the button refuse further pointers (or destroy it);
    // what follows is sent only while it still accepts them.
    const Handle self = handle();
    CallGuard::runFor(self, "pointer-down handler", [&] { handlePointerDown(event); });
    if (!Component::alive(self))
        return true;
    CallGuard::runFor(self, "pointer-up handler", [&] { handlePointerUp(event); });
    // The up above needs only a live button, so the pressed state ends even if the down handler
    // disabled it.
    if (Component::alive(self) && acceptsPointer())
        CallGuard::runFor(self, "click handler", [&] { handlePointerClick(event); });
    return true;
}

} // namespace engine
