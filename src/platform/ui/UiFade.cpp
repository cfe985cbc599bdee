/*
 * Tweens an element's alpha through a callback that does not own the element.
 */
#include "platform/ui/UiFade.h"

#include "platform/anim/Tweens.h"
#include "platform/ui/UiElement.h"

#include <memory>

namespace engine {

Tween UiFade::fadeTo(UiElement& target, float alpha, float duration, Component* owner)
{
    // Empty unless a shared_ptr owns the element; every lock then fails.
    std::weak_ptr<UiElement> weak = target.weak_from_this();
    return Tweens::floatTo(
        target.alpha(), alpha, duration,
        [weak](float value) {
            if (auto element = weak.lock())
                element->setAlpha(value);
        },
        owner);
}

} // namespace engine
