/*
 * Passes a component's requests on to the world of its owner, filing scheduled operations and
 * routines under the component's handle.
 */
#include "platform/core/Component.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace engine {

Transform& Component::transform() const
{
    return owner_->transform();
}

World& Component::world() const
{
    return owner_->world();
}

void Component::setEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // Only the flag changes here: a component not yet created, removed, or on an inactive object
    // has no change of hooks to announce.
    if (!created_ || removed_ || !owner_->activeInHierarchy())
        return;
    if (enabled)
        world().enableComponent(*this);
    else
        world().disableComponent(*this);
}

Component* Component::alive(Handle handle)
{
    // The cast is unchecked, hence the rule that the handle be a component's. A component marked
    // for destruction still resolves, so `removed_` is tested too.
    auto* component = static_cast<Component*>(HandleTable::resolve(handle));
    return component && !component->removed_ ? component : nullptr;
}

bool Component::isActiveAndEnabled() const
{
    return enabled_ && !removed_ && owner_->activeInHierarchy();
}

void Component::schedule(std::string name, float delaySeconds, std::function<void()> operation)
{
    // The scheduler gets a due time, not a delay: 0.5 seconds asked for at time 12 is due at 12.5.
    world().scheduler().schedule(handle(), std::move(name), Time::time() + delaySeconds, std::move(operation));
}

void Component::cancelScheduled(std::string_view name)
{
    world().scheduler().cancel(handle(), name);
}

bool Component::isScheduled(std::string_view name) const
{
    return world().scheduler().isScheduled(handle(), name);
}

void Component::startRoutine(Routine routine)
{
    if (removed_)
        return;
    world().routines().start(handle(), std::move(routine));
}

void Component::stopAllRoutines()
{
    world().routines().stopAll(handle());
}

} // namespace engine
