/*
 * Turns tween calls into requests for the TweenManager. Each starter fills in the property, target
 * handle and end value, and startTween passes the request to the newest live manager and wraps the
 * returned id in a Tween. Transform tweens are filed under the scene object's handle, alpha and
 * float tweens under the component's, so the two killTweensOf overloads stop different sets. When
 * a tween cannot be started, the problem is logged and the result is a Tween with id 0.
 */
#include "platform/anim/Tweens.h"

#include "platform/anim/Colourable.h"
#include "platform/anim/TweenManager.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"

namespace engine {
namespace {

Tween startTween(TweenManager::Request request)
{
    TweenManager* manager = TweenManager::current();
    if (!manager) {
        Log::error("tween started with no tween manager running");
        return Tween{};
    }
    return Tween(manager->start(std::move(request)));
}

TweenManager::Request transformRequest(TweenManager::Property property, Transform& target, const glm::vec3& to,
                                       float duration)
{
    TweenManager::Request request;
    request.property = property;
    // The handle is the scene object's, not the transform's, because the manager casts the
    // resolved target to SceneObject for these properties.
    request.target = target.sceneObject().handle();
    request.to = to;
    request.duration = duration;
    return request;
}

} // namespace

Tween Tweens::moveTo(Transform& target, const glm::vec3& worldPosition, float duration)
{
    return startTween(transformRequest(TweenManager::Property::Position, target, worldPosition, duration));
}

Tween Tweens::moveLocalTo(Transform& target, const glm::vec3& localPosition, float duration)
{
    return startTween(transformRequest(TweenManager::Property::LocalPosition, target, localPosition, duration));
}

Tween Tweens::moveAxisTo(Transform& target, int axis, float value, float duration)
{
    auto request = transformRequest(TweenManager::Property::PositionAxis, target, glm::vec3(value), duration);
    // The manager uses axis as an index into a vector of three, so anything outside 0..2 falls
    // back to x: 3 becomes 0. The value sits in all three components, so whichever axis is chosen
    // finds it.
    request.axis = axis < 0 || axis > 2 ? 0 : axis;
    return startTween(std::move(request));
}

Tween Tweens::moveLocalAxisTo(Transform& target, int axis, float value, float duration)
{
    auto request = transformRequest(TweenManager::Property::LocalPositionAxis, target, glm::vec3(value), duration);
    request.axis = axis < 0 || axis > 2 ? 0 : axis;
    return startTween(std::move(request));
}

Tween Tweens::scaleTo(Transform& target, const glm::vec3& localScale, float duration)
{
    return startTween(transformRequest(TweenManager::Property::Scale, target, localScale, duration));
}

Tween Tweens::alphaTo(Component& target, float alpha, float duration)
{
    // Component and Colourable are unrelated bases, so only a runtime cast can cross from one to
    // the other; it gives null if the component has no colour.
    auto* colourable = dynamic_cast<Colourable*>(&target);
    if (!colourable) {
        Log::error("alpha tween on a component without a colour, on '" + target.sceneObject().name() + "'");
        return Tween{};
    }
    TweenManager::Request request;
    request.property = TweenManager::Property::Alpha;
    request.target = target.handle();
    // A plain pointer that does not keep the component alive. The manager checks the handle above
    // before it uses it.
    request.colourable = colourable;
    request.to = glm::vec3(alpha);
    request.duration = duration;
    return startTween(std::move(request));
}

Tween Tweens::floatTo(float from, float to, float duration, std::function<void(float)> setter, Component* owner)
{
    TweenManager::Request request;
    request.property = TweenManager::Property::Float;
    // A null handle marks a float tween that belongs to no component; the manager accepts that for
    // this property alone.
    request.target = owner ? owner->handle() : Handle{};
    request.from = from;
    request.to = glm::vec3(to);
    request.duration = duration;
    request.setter = std::move(setter);
    return startTween(std::move(request));
}

// Stops moves and scales of the object, while alpha tweens on its components go on.
int Tweens::killTweensOf(Transform& target)
{
    TweenManager* manager = TweenManager::current();
    return manager ? manager->killTweensOf(target.sceneObject().handle()) : 0;
}

// Also stops float tweens that were started with this component as owner, since floatTo stores it
// as the target.
int Tweens::killTweensOf(Component& target)
{
    TweenManager* manager = TweenManager::current();
    return manager ? manager->killTweensOf(target.handle()) : 0;
}

} // namespace engine
