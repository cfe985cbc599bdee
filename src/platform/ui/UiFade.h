#pragma once
#include "platform/anim/Tween.h"

namespace engine {

class Component;
class UiElement;

// Alpha tweens for package UI elements, on the tween library: the element's
// alpha runs from its current value to `alpha` with the usual easing, delay,
// completion and unscaled options of the returned Tween. The tween stops
// silently when the element leaves memory, and with `owner` (typically the
// element's UI panel) when that component is destroyed.
class UiFade {
public:
    static Tween fadeTo(UiElement& target, float alpha, float duration, Component* owner = nullptr);
};

} // namespace engine
