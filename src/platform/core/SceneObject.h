#pragma once
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Component;
class World;

// A node of the scene tree: a name, an active flag, one transform, ordered
// children (owned) and components (owned). Created and destroyed only through
// World (World::createObject, instantiating a template).
class SceneObject final : public Object {
public:
    ~SceneObject() override;

    World& world() const { return *world_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs the creation hook of components not yet created, then
    // the enable hooks; deactivation runs the disable hooks.
    void setActive(bool active);

    // True from the moment it is marked for destruction; its hooks stop then.
    bool isDestroying() const { return destroying_; }
    bool keptAcrossLoads() const { return keptAcrossLoads_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    SceneObject* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    // nullptr when out of range.
    SceneObject* child(std::size_t index) const;
    // The first direct child with this name, or nullptr.
    SceneObject* findChild(std::string_view name) const;
    // A descendant by "a/b/c" path of child names, or nullptr. "" is this object.
    SceneObject* find(std::string_view path) const;
    // Index among the parent's children (or among the scene roots).
    std::size_t siblingIndex() const;
    // Moves under `parent` (nullptr: to the scene root) as its last child.
    // Refuses, with an error logged and nothing changed, a parent that is
    // this object or one of its descendants.
    void setParent(SceneObject* parent, bool keepWorldPose = true);
    bool isDescendantOf(const SceneObject& ancestor) const;

    // Adds a component of type T; its creation hook runs now if this object
    // is active in the hierarchy, otherwise at its first activation.
    template <class T>
    T* addComponent();
    // Adds a component registered under this type name; nullptr if unknown.
    Component* addComponent(std::string_view typeName);

    // The first component of type T (or derived from it), enabled or not;
    // components being destroyed are not found. nullptr when there is none.
    template <class T>
    T* getComponent() const;
    // This object first, then its descendants depth first; inactive objects
    // are looked at only on request.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }

    // How many colliders and bodies in this subtree (this object included)
    // take part in physics. The physics layer counts them, so that its walks
    // for colliders and bodies under a moved object pass over subtrees
    // without any. Never fewer than there are.
    std::uint32_t collidersBelow() const { return collidersBelow_; }
    // Adds `delta` to this object's count and to every ancestor's.
    void countCollidersBelow(int delta);

private:
    friend class World;
    SceneObject(World& world, std::string name);
    Component* attach(std::unique_ptr<Component> component, std::uint32_t hookMask);
    void collectDepthFirst(std::vector<const SceneObject*>& out, bool includeInactive) const;

    // Whether components of one dynamic type convert to an asked type. A
    // type's bases never change, so an answer holds for the whole run.
    struct CastSlot {
        const std::type_info* type = nullptr;
        const std::type_info* asked = nullptr;
        bool casts = false;
    };
    // The slot for this pair in a small per-thread table; it may hold
    // another pair, which the caller then replaces.
    static CastSlot& castSlot(const std::type_info& type, const std::type_info& asked);
    // dynamic_cast<T*>, with failed casts remembered: the look-ups by type
    // ask the same few questions of the same few types over and over.
    template <class T>
    static T* castTo(Component& component);

    World* world_;
    std::string name_;
    Transform transform_;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
    bool keptAcrossLoads_ = false;
    std::uint32_t collidersBelow_ = 0;
};

} // namespace engine

#include "platform/core/Component.h"

namespace engine {

template <class T>
T* SceneObject::addComponent()
{
    static_assert(std::is_base_of_v<Component, T>, "addComponent needs a Component type");
    auto component = std::make_unique<T>();
    return static_cast<T*>(attach(std::move(component), HookMask::of<T>()));
}

template <class T>
T* SceneObject::castTo(Component& component)
{
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Component>) {
        return &component;
    } else {
        const std::type_info& type = typeid(component);
        // Exactly T: the plain conversion is the same cast, where it compiles.
        if constexpr (requires(Component * c) { static_cast<T*>(c); }) {
            if (&type == &typeid(T))
                return static_cast<T*>(&component);
        }
        CastSlot& slot = castSlot(type, typeid(T));
        if (slot.type == &type && slot.asked == &typeid(T))
            return slot.casts ? dynamic_cast<T*>(&component) : nullptr;
        T* typed = dynamic_cast<T*>(&component);
        slot = {&type, &typeid(T), typed != nullptr};
        return typed;
    }
}

template <class T>
T* SceneObject::getComponent() const
{
    for (const auto& component : components_) {
        if (component->isRemoved())
            continue;
        if (T* typed = castTo<T>(*component))
            return typed;
    }
    return nullptr;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const
{
    std::vector<const SceneObject*> objects;
    collectDepthFirst(objects, includeInactive);
    for (const SceneObject* object : objects) {
        if (T* found = object->getComponent<T>())
            return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const
{
    std::vector<const SceneObject*> objects;
    collectDepthFirst(objects, includeInactive);
    std::vector<T*> found;
    for (const SceneObject* object : objects) {
        for (const auto& component : object->components_) {
            if (component->isRemoved())
                continue;
            if (T* typed = castTo<T>(*component))
                found.push_back(typed);
        }
    }
    return found;
}

template <class T>
T* SceneObject::getComponentInParent() const
{
    for (const SceneObject* object = this; object; object = object->parent_) {
        if (T* found = object->getComponent<T>())
            return found;
    }
    return nullptr;
}

} // namespace engine
