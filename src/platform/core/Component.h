#pragma once
#include "platform/core/Object.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

class Collider;
class SceneObject;
class Routine;
class Transform;
class World;

// Which hooks a component type overrides, so the world can skip the rest.
// The overrides may be public or protected (not private); a final class
// must declare them public.
struct HookMask {
    enum : std::uint32_t { Frame = 1, AfterFrame = 2, PhysicsStep = 4 };

    template <class T>
    static constexpr std::uint32_t of();

private:
    // Names T's hooks from a class derived from T, which may form pointers
    // to T's protected members.
    template <class T>
    struct Probe;
};

// Behaviour attached to a scene object. The world calls the hooks; game code
// never calls them directly.
//
// - onCreate: when the object is instantiated active, or at its first
//   activation. Runs even if the component is disabled.
// - onStart: once, before the first onFrame or onPhysicsStep, and never
//   inside the hook that created the component.
// - onFrame / onAfterFrame / onPhysicsStep: while enabled and active.
//   Physics-step hooks run by physicsStepOrder(), lower first; the other
//   hooks, and physics-step hooks of equal order, run in creation order.
// - onEnable / onDisable: when the component starts or stops taking hooks.
// - onDestroy: once, when the object or component is really destroyed, if
//   onCreate ran.
// - onTriggerEnter / onTriggerExit: contacts reported by the physics layer.
//
// An exception escaping a hook is logged at exception level (see CallGuard)
// and goes no further; the other hooks of the walk still run.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& sceneObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const;
    // True once destruction has been asked for; hooks stop from then on.
    bool isRemoved() const { return removed_; }
    // The component behind `handle` (which must be a component's) while it
    // exists and is not being destroyed; nullptr otherwise. Work owned by a
    // component (scheduled operations, routines, tweens) stops with this.
    static Component* alive(Handle handle);

    // Runs `operation` once, `delaySeconds` of game time from now. A second
    // schedule under the same name adds another call. Dropped if this
    // component is destroyed first.
    void schedule(std::string name, float delaySeconds, std::function<void()> operation);
    void cancelScheduled(std::string_view name);
    bool isScheduled(std::string_view name) const;
    // Starts a deferred routine owned by this component; it runs to its first
    // wait at once and stops when the component is destroyed.
    void startRoutine(Routine routine);
    void stopAllRoutines();

    template <class T>
    T* getComponent() const;

    virtual void onCreate() {}
    virtual void onStart() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onFrame() {}
    virtual void onAfterFrame() {}
    virtual void onPhysicsStep() {}
    virtual void onDestroy() {}
    // A deferred destroy has just marked this component (isRemoved() turns
    // true); it stays where it is until its onDestroy at the end of the
    // frame. For the engine's own layers, which must let go of it before
    // then; it must not change the scene. An immediate destroy skips it.
    virtual void onDestroyMarked() {}
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onTriggerExit(Collider& other) {}

    // Where this component's physics-step hook runs among the others of a
    // step, lower first (0 unless a type says otherwise). Read once, when
    // the component is created; a type's order must not change.
    virtual int physicsStepOrder() const { return 0; }

private:
    friend class SceneObject;
    friend class World;

    SceneObject* owner_ = nullptr;
    std::uint32_t hookMask_ = 0;
    // Its place in each of the world's hook lists it is on.
    std::size_t hookSlots_[3] = {0, 0, 0};
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool removed_ = false;
    bool receivingHooks_ = false;
};

template <class T>
struct HookMask::Probe : T {
    // A hook whose pointer still has type void (Component::*)() was not
    // overridden anywhere between Component and T.
    static constexpr std::uint32_t mask()
    {
        std::uint32_t mask = 0;
        if constexpr (!std::is_same_v<decltype(&Probe::onFrame), void (Component::*)()>)
            mask |= Frame;
        if constexpr (!std::is_same_v<decltype(&Probe::onAfterFrame), void (Component::*)()>)
            mask |= AfterFrame;
        if constexpr (!std::is_same_v<decltype(&Probe::onPhysicsStep), void (Component::*)()>)
            mask |= PhysicsStep;
        return mask;
    }
};

template <class T>
constexpr std::uint32_t HookMask::of()
{
    if constexpr (std::is_final_v<T>) {
        std::uint32_t mask = 0;
        if constexpr (!std::is_same_v<decltype(&T::onFrame), void (Component::*)()>)
            mask |= Frame;
        if constexpr (!std::is_same_v<decltype(&T::onAfterFrame), void (Component::*)()>)
            mask |= AfterFrame;
        if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>)
            mask |= PhysicsStep;
        return mask;
    } else {
        return Probe<T>::mask();
    }
}

} // namespace engine

#include "platform/core/SceneObject.h"

namespace engine {

template <class T>
T* Component::getComponent() const
{
    return owner_->getComponent<T>();
}

} // namespace engine
