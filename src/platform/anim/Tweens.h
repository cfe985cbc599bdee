#pragma once
#include "platform/anim/Tween.h"

#include <glm/glm.hpp>

#include <functional>

namespace engine {

class Component;
class Transform;

// Starting tweens on the current TweenManager. Every tween eases with
// OutQuad unless told otherwise, and is killed with its target.
class Tweens {
public:
    static Tween moveTo(Transform& target, const glm::vec3& worldPosition, float duration);
    static Tween moveLocalTo(Transform& target, const glm::vec3& localPosition, float duration);
    // One axis (0 x, 1 y, 2 z) of the world or local position.
    static Tween moveAxisTo(Transform& target, int axis, float value, float duration);
    static Tween moveLocalAxisTo(Transform& target, int axis, float value, float duration);
    static Tween scaleTo(Transform& target, const glm::vec3& localScale, float duration);
    // `target` must also be a Colourable (an image, a text, a material).
    static Tween alphaTo(Component& target, float alpha, float duration);
    // A plain float from `from` to `to`, handed to `setter` every frame.
    // With an owner, it stops when the owner is destroyed; without one, at
    // the next scene load.
    static Tween floatTo(float from, float to, float duration, std::function<void(float)> setter,
                         Component* owner = nullptr);
    static int killTweensOf(Transform& target);
    static int killTweensOf(Component& target);
};

} // namespace engine
