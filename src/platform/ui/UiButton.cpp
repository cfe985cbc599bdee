/*
 * Turns pointer events into a pressed look and a click, and runs the click listeners. `down_`
 * records that a press began here and lasts until release, cancel or disabling, while `pressed_`
 * only drives the look and follows the pointer in and out. A release inside goes through click(),
 * which checks again whether the button may act.
 */
#include "platform/ui/UiButton.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/Texture.h"

#include <cmath>
#include <exception>

namespace engine {

namespace {
constexpr float disabledFade = 0.5f;
}

// Disabling in mid-press ends that press, so its release does not click even if the button is
// enabled again before then.
void UiButton::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled) {
        pressed_ = false;
        down_ = false;
    }
}

// Ids come from a counter, not from positions, so removing one listener leaves the other ids
// valid.
std::size_t UiButton::addClickListener(Listener listener)
{
    const std::size_t id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void UiButton::removeClickListener(std::size_t id)
{
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void UiButton::click()
{
    if (!enabled_ || Engine::currentSceneLoadPending())
        return;
    // A snapshot: a listener may add or remove listeners, or drop the tree.
    const auto listeners = listeners_;
    // Copied because a listener may destroy this button; the loop then uses only locals.
    const std::string label = name();
    for (const auto& [id, listener] : listeners) {
        try {
            listener();
        } catch (const std::exception& e) {
            Log::exception("UI button '" + label + "' click listener: " + e.what(), Log::currentStackTrace());
        } catch (...) {
            Log::exception("UI button '" + label + "' click listener threw", Log::currentStackTrace());
        }
    }
}

// Mirrors the conditions in click(), so a new condition there needs a reason here. The base
// class's reasons come first.
std::string UiButton::clickRefusal() const
{
    std::string refusal = UiElement::clickRefusal();
    if (refusal.empty() && !enabled_)
        refusal = "it is disabled";
    if (refusal.empty() && Engine::currentSceneLoadPending())
        refusal = "a press has already started loading the scene";
    return refusal;
}

void UiButton::pointerDown(glm::vec2)
{
    if (!enabled_)
        return;
    down_ = true;
    pressed_ = true;
}

void UiButton::pointerMove(glm::vec2, bool inside)
{
    if (down_)
        pressed_ = inside && enabled_;
}

void UiButton::pointerUp(glm::vec2, bool inside)
{
    // Both flags are cleared before click(), because a listener may destroy the button and no
    // member may be touched afterwards.
    const bool wasDown = down_;
    down_ = false;
    pressed_ = false;
    if (wasDown && inside)
        click();
}

void UiButton::pointerCancel()
{
    down_ = false;
    pressed_ = false;
}

void UiButton::drawSelf(DrawList2D& list, float alpha) const
{
    const float a = enabled_ ? alpha : alpha * disabledFade;
    // Without `pressedColor`, only the rgb is darkened to 80 percent; the alpha stays as it is.
    const glm::vec4 look = !pressed_      ? color
                           : pressedColor ? *pressedColor
                                          : glm::vec4(glm::vec3(color) * 0.8f, color.a);
    drawBackground(list, a, look);
    if (title_.empty())
        return;
    const glm::vec4 c(glm::vec3(titleColor), titleColor.a * a);
    if (c.a > 0.0f)
        list.text({0.0f, 0.0f, width(), height()}, title_, titleSize, c, TextAlign::Center, VerticalAlign::Middle,
                  false, font);
}

} // namespace engine
