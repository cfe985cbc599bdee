/*
 * Keeps all tweens in one vector and advances them on each animate call: check the target, use up
 * the delay, take the start value, write the eased value, then finish. Callers hold ids, because
 * adding a tween can move the elements. Ending a tween only clears its alive flag, and the slot is
 * erased at the end of animate, so indexes hold while setters and completions run. Those callbacks
 * are moved out of the vector before they are called, since they may start tweens themselves.
 */
#include "platform/anim/TweenManager.h"

#include "platform/anim/Colourable.h"
#include "platform/core/CallGuard.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/LiveInstances.h"

#include <algorithm>

namespace engine {
namespace {

// Tells which type the target handle stands for: a SceneObject when true, a Component when false.
// targetAlive casts by this answer, so a new property has to be sorted correctly here.
bool isTransformProperty(TweenManager::Property property)
{
    return property != TweenManager::Property::Alpha && property != TweenManager::Property::Float;
}

} // namespace

TweenManager::TweenManager()
{
    // Room for 256 tweens before the vector first has to grow; it is not a limit.
    running_.reserve(256);
    LiveInstances<TweenManager>::add(this);
}

TweenManager::~TweenManager()
{
    LiveInstances<TweenManager>::remove(this);
}

TweenManager* TweenManager::current()
{
    return LiveInstances<TweenManager>::newest();
}

std::uint32_t TweenManager::start(Request request)
{
    Running tween;
    // Id 0 is never given out, as a default Tween holds it: after 4294967295 the counter wraps to
    // 0 and is set back to 1.
    tween.id = nextId_++;
    if (nextId_ == 0)
        nextId_ = 1;
    tween.request = std::move(request);
    running_.push_back(std::move(tween));
    return running_.back().id;
}

// A tween that has ended counts as not found even while its slot is still in the vector, which
// makes the setters below ignore it. The pointer is good only until the vector grows or is erased
// from.
TweenManager::Running* TweenManager::find(std::uint32_t id)
{
    // New tweens are searched for right after they were made: look from the back.
    for (auto it = running_.rbegin(); it != running_.rend(); ++it) {
        if (it->id == id)
            return it->alive ? &*it : nullptr;
    }
    return nullptr;
}

const TweenManager::Running* TweenManager::find(std::uint32_t id) const
{
    // The other overload only searches, so nothing is modified through the cast.
    return const_cast<TweenManager*>(this)->find(id);
}

void TweenManager::setEase(std::uint32_t id, Ease ease, float overshoot)
{
    if (Running* tween = find(id)) {
        tween->ease = ease;
        tween->overshoot = overshoot;
    }
}

void TweenManager::setDelay(std::uint32_t id, float seconds)
{
    if (Running* tween = find(id))
        tween->delay = std::max(0.0f, seconds);
}

void TweenManager::setUnscaled(std::uint32_t id, bool unscaled)
{
    if (Running* tween = find(id))
        tween->unscaled = unscaled;
}

void TweenManager::setOnComplete(std::uint32_t id, std::function<void()> callback)
{
    if (Running* tween = find(id))
        tween->onComplete = std::move(callback);
}

void TweenManager::setOwner(std::uint32_t id, Handle owner)
{
    if (Running* tween = find(id))
        tween->owner = owner;
}

bool TweenManager::isActive(std::uint32_t id) const
{
    return find(id) != nullptr;
}

std::size_t TweenManager::activeCount() const
{
    // Ended tweens stay in the vector until animate erases them, so its size would count too many.
    return static_cast<std::size_t>(
        std::count_if(running_.begin(), running_.end(), [](const Running& t) { return t.alive; }));
}

// Has to hold before read or write is called, since both use the resolved target without a null
// check. An owner, if set, must be alive as well as the target. Objects already marked as being
// destroyed or removed count as gone although their handle still resolves.
bool TweenManager::targetAlive(const Running& tween) const
{
    if (!tween.owner.isNull()) {
        const auto* owner = static_cast<const Component*>(HandleTable::resolve(tween.owner));
        if (!owner || owner->isRemoved())
            return false;
    }
    // Only a float tween can do without a target, because its value goes to the setter.
    if (tween.request.target.isNull())
        return tween.request.property == Property::Float;
    Object* target = HandleTable::resolve(tween.request.target);
    if (!target)
        return false;
    if (isTransformProperty(tween.request.property))
        return !static_cast<SceneObject*>(target)->isDestroying();
    return !static_cast<Component*>(target)->isRemoved();
}

// Single numbers are spread over all three components, so that write can interpolate every
// property as a vector.
glm::vec3 TweenManager::read(const Running& tween) const
{
    const Request& request = tween.request;
    switch (request.property) {
    case Property::Position:
    case Property::PositionAxis:
        return static_cast<SceneObject*>(HandleTable::resolve(request.target))->transform().position();
    case Property::LocalPosition:
    case Property::LocalPositionAxis:
        return static_cast<SceneObject*>(HandleTable::resolve(request.target))->transform().localPosition();
    case Property::Scale:
        return static_cast<SceneObject*>(HandleTable::resolve(request.target))->transform().localScale();
    case Property::Alpha: return glm::vec3(request.colourable->colour().a);
    case Property::Float: return glm::vec3(request.from);
    }
    return glm::vec3(0.0f);
}

void TweenManager::write(Running& tween, float progress)
{
    const Request& request = tween.request;
    const float eased = Easing::evaluate(tween.ease, progress, tween.overshoot);
    // Eased progress may leave 0..1: from 0 to 10, an eased value of 1.1 writes 11.
    const glm::vec3 value = tween.startValue + (request.to - tween.startValue) * eased;
    switch (request.property) {
    case Property::Position:
        static_cast<SceneObject*>(HandleTable::resolve(request.target))->transform().setPosition(value);
        break;
    case Property::LocalPosition:
        static_cast<SceneObject*>(HandleTable::resolve(request.target))->transform().setLocalPosition(value);
        break;
    case Property::PositionAxis: {
        Transform& t = static_cast<SceneObject*>(HandleTable::resolve(request.target))->transform();
        // The position is read afresh so that only the chosen axis changes; tweens on different
        // axes of one object can then run together.
        glm::vec3 p = t.position();
        p[request.axis] = value[request.axis];
        t.setPosition(p);
        break;
    }
    case Property::LocalPositionAxis: {
        Transform& t = static_cast<SceneObject*>(HandleTable::resolve(request.target))->transform();
        glm::vec3 p = t.localPosition();
        p[request.axis] = value[request.axis];
        t.setLocalPosition(p);
        break;
    }
    case Property::Scale:
        static_cast<SceneObject*>(HandleTable::resolve(request.target))->transform().setLocalScale(value);
        break;
    case Property::Alpha: {
        glm::vec4 colour = request.colourable->colour();
        colour.a = value.x;
        request.colourable->setColour(colour);
        break;
    }
    case Property::Float:
        if (request.setter) {
            // The setter may start tweens and so move running_: it runs from
            // outside the list and goes back afterwards.
            const auto index = static_cast<std::size_t>(&tween - running_.data());
            std::function<void(float)> setter = std::move(tween.request.setter);
            CallGuard::runFor(tween.owner, "the setter of a float tween", [&] { setter(value.x); });
            // The index still names the same slot, because starting a tween appends and killing
            // one only clears its flag.
            running_[index].request.setter = std::move(setter);
        }
        break;
    }
}

void TweenManager::finish(std::size_t index)
{
    // Cleared before the callback runs, so that a kill with complete from inside it finds no tween
    // and cannot complete it twice.
    running_[index].alive = false;
    // Copied out, since the callback may move the vector; without an explicit owner the target
    // stands in.
    const Handle owner = running_[index].owner.isNull() ? running_[index].request.target : running_[index].owner;
    // The callback may start tweens (growing running_): take it out first.
    std::function<void()> callback = std::move(running_[index].onComplete);
    running_[index].onComplete = nullptr;
    if (callback)
        CallGuard::runFor(owner, "the completion of a tween", callback);
}

void TweenManager::animate(float deltaTime, float unscaledDeltaTime)
{
    updating_ = true;
    // Fixed before the loop: tweens started by callbacks during this pass get their first step in
    // the next one.
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Running& tween = running_[i];
        if (!tween.alive)
            continue;
        if (!targetAlive(tween)) {
            tween.alive = false;
            continue;
        }
        float step = tween.unscaled ? unscaledDeltaTime : deltaTime;
        if (tween.delay > 0.0f) {
            tween.delay -= step;
            if (tween.delay > 0.0f)
                continue;
            // Time left over after the delay goes into the tween: a delay of 0.1 and a step of
            // 0.25 leave 0.15 to play at once.
            step = -tween.delay;
            tween.delay = 0.0f;
        }
        if (!tween.started) {
            tween.started = true;
            tween.startValue = read(tween);
            if (tween.request.property == Property::Float || tween.request.property == Property::Alpha)
                tween.request.to = glm::vec3(tween.request.to.x);
        }
        tween.elapsed += step;
        // A duration of zero or less ends the tween on its first step and avoids the division.
        const float progress =
            tween.request.duration <= 0.0f ? 1.0f : std::min(1.0f, tween.elapsed / tween.request.duration);
        // A float setter may make the vector grow here, so the tween reference must not be used
        // after this call; progress is a local copy.
        write(running_[i], progress);
        if (progress >= 1.0f)
            finish(i);
    }
    updating_ = false;
    std::erase_if(running_, [](const Running& t) { return !t.alive; });
}

void TweenManager::kill(std::uint32_t id, bool complete)
{
    Running* tween = find(id);
    if (!tween)
        return;
    // If the target is gone there is nothing to write to, so the tween is dropped without its
    // completion even when one was asked for.
    if (complete && targetAlive(*tween)) {
        if (!tween->started)
            tween->startValue = read(*tween);
        write(*tween, 1.0f);
        finish(static_cast<std::size_t>(tween - running_.data()));
    } else {
        tween->alive = false;
    }
}

// Compares the target only, so tweens merely tied to this handle through setOwner keep running. No
// completions are called.
int TweenManager::killTweensOf(Handle target)
{
    int killed = 0;
    for (Running& tween : running_) {
        if (tween.alive && tween.request.target == target) {
            tween.alive = false;
            ++killed;
        }
    }
    return killed;
}

void TweenManager::sceneUnloaded()
{
    // Tweens of destroyed objects die on their own; float tweens without an
    // owner belong to nobody in the new scene.
    for (Running& tween : running_) {
        // The test looks at the target, not the owner: a float tween started without a component
        // is dropped here even if setOwner gave it one later.
        if (!targetAlive(tween) || tween.request.target.isNull())
            tween.alive = false;
    }
}

} // namespace engine
