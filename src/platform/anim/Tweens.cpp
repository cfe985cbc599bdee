#include "platform/anim/Tweens.h"

#include "platform/anim/Colourable.h"
#include "platform/anim/TweenManager.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

Tween startTween(TweenManager::Spec spec)
{
    TweenManager* manager = TweenManager::current();
    if (!manager) {
        Log::error("tween started with no tween manager running");
        return Tween{};
    }
    return Tween(manager->start(std::move(spec)));
}

TweenManager::Spec transformSpec(TweenManager::Property property, Transform& target, const glm::vec3& to, float duration)
{
    TweenManager::Spec spec;
    spec.property = property;
    spec.target = target.gameObject().handle();
    spec.to = to;
    spec.duration = duration;
    return spec;
}

} // namespace

Tween Tweens::moveTo(Transform& target, const glm::vec3& worldPosition, float duration)
{
    return startTween(transformSpec(TweenManager::Property::Position, target, worldPosition, duration));
}

Tween Tweens::moveLocalTo(Transform& target, const glm::vec3& localPosition, float duration)
{
    return startTween(transformSpec(TweenManager::Property::LocalPosition, target, localPosition, duration));
}

Tween Tweens::moveAxisTo(Transform& target, int axis, float value, float duration)
{
    auto spec = transformSpec(TweenManager::Property::PositionAxis, target, glm::vec3(value), duration);
    spec.axis = axis < 0 || axis > 2 ? 0 : axis;
    return startTween(std::move(spec));
}

Tween Tweens::moveLocalAxisTo(Transform& target, int axis, float value, float duration)
{
    auto spec = transformSpec(TweenManager::Property::LocalPositionAxis, target, glm::vec3(value), duration);
    spec.axis = axis < 0 || axis > 2 ? 0 : axis;
    return startTween(std::move(spec));
}

Tween Tweens::scaleTo(Transform& target, const glm::vec3& localScale, float duration)
{
    return startTween(transformSpec(TweenManager::Property::Scale, target, localScale, duration));
}

Tween Tweens::alphaTo(Component& target, float alpha, float duration)
{
    auto* colourable = dynamic_cast<Colourable*>(&target);
    if (!colourable) {
        Log::error("alpha tween on a component without a colour, on '" + target.gameObject().name() + "'");
        return Tween{};
    }
    TweenManager::Spec spec;
    spec.property = TweenManager::Property::Alpha;
    spec.target = target.handle();
    spec.colourable = colourable;
    spec.to = glm::vec3(alpha);
    spec.duration = duration;
    return startTween(std::move(spec));
}

Tween Tweens::floatTo(float from, float to, float duration, std::function<void(float)> setter, Component* owner)
{
    TweenManager::Spec spec;
    spec.property = TweenManager::Property::Float;
    spec.target = owner ? owner->handle() : Handle{};
    spec.from = from;
    spec.to = glm::vec3(to);
    spec.duration = duration;
    spec.setter = std::move(setter);
    return startTween(std::move(spec));
}

int Tweens::killTweensOf(Transform& target)
{
    TweenManager* manager = TweenManager::current();
    return manager ? manager->killTweensOf(target.gameObject().handle()) : 0;
}

int Tweens::killTweensOf(Component& target)
{
    TweenManager* manager = TweenManager::current();
    return manager ? manager->killTweensOf(target.handle()) : 0;
}

} // namespace engine
