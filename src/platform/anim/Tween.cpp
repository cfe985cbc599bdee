/*
 * Forwards each setting to the newest TweenManager, looked up again on every call, together with
 * the id this handle carries. With no manager, or an id it doesn't find alive, the call has no
 * effect, and the setters still return the handle so a chain carries on.
 */
#include "platform/anim/Tween.h"

#include "platform/anim/TweenManager.h"
#include "platform/core/Component.h"

namespace engine {

Tween& Tween::setEase(Ease ease, float overshoot)
{
    if (TweenManager* manager = TweenManager::current())
        manager->setEase(id_, ease, overshoot);
    return *this;
}

Tween& Tween::setDelay(float seconds)
{
    if (TweenManager* manager = TweenManager::current())
        manager->setDelay(id_, seconds);
    return *this;
}

Tween& Tween::setUnscaled(bool unscaled)
{
    if (TweenManager* manager = TweenManager::current())
        manager->setUnscaled(id_, unscaled);
    return *this;
}

Tween& Tween::onComplete(std::function<void()> callback)
{
    if (TweenManager* manager = TweenManager::current())
        manager->setOnComplete(id_, std::move(callback));
    return *this;
}

// Passes the component's handle, not its address, so the manager can later find out that the
// component is gone.
Tween& Tween::setOwner(Component& owner)
{
    if (TweenManager* manager = TweenManager::current())
        manager->setOwner(id_, owner.handle());
    return *this;
}

bool Tween::isActive() const
{
    TweenManager* manager = TweenManager::current();
    return manager && manager->isActive(id_);
}

void Tween::kill(bool complete)
{
    if (TweenManager* manager = TweenManager::current())
        manager->kill(id_, complete);
}

} // namespace engine
