/*
 * Implements the scene tree: look-up by name or path, activation, moving subtrees and adding
 * components. Objects own their children and components, while parent_ is a plain pointer back up
 * that the upward walks follow. A change of active flag, parent or component list ends with
 * telling the World. An object's collider count is also part of its ancestors' counts, so moving a
 * subtree must carry its count from the old chain of parents to the new one.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <cstdint>

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

SceneObject::CastSlot& SceneObject::castSlot(const std::type_info& type, const std::type_info& asked)
{
    // Per thread, so look-ups on different threads never race. Keyed by
    // the type_info addresses, which stay put: no code is unloaded.
    thread_local CastSlot slots[256];
    constexpr std::uint64_t mix = 0x9E3779B97F4A7C15ull;
    // Only the second address is multiplied before the xor, so (A, B) and (B, A) give different
    // keys and a pair of equal types does not cancel to 0.
    const std::uint64_t key = reinterpret_cast<std::uintptr_t>(&type) ^ reinterpret_cast<std::uintptr_t>(&asked) * mix;
    // The top 8 bits give an index from 0 to 255, so the shift and the table size must change
    // together.
    return slots[(key * mix) >> 56];
}

void SceneObject::setActive(bool active)
{
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    world_->refreshActivation(*this);
}

SceneObject* SceneObject::child(std::size_t index) const
{
    return index < children_.size() ? children_[index].get() : nullptr;
}

SceneObject* SceneObject::findChild(std::string_view childName) const
{
    for (const auto& c : children_) {
        if (c->name_ == childName)
            return c.get();
    }
    return nullptr;
}

SceneObject* SceneObject::find(std::string_view path) const
{
    const SceneObject* current = this;
    while (current && !path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "/a//b/" finds the same object as "a/b". A name that is not
        // found makes current null, which ends the loop and becomes the result.
        if (!part.empty())
            current = current->findChild(part);
    }
    return const_cast<SceneObject*>(current);
}

std::size_t SceneObject::siblingIndex() const
{
    const auto& siblings = parent_ ? parent_->children_ : world_->roots();
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this)
            return i;
    }
    // Also the answer for an object found in neither list, so 0 alone does not prove that it comes
    // first.
    return 0;
}

bool SceneObject::isDescendantOf(const SceneObject& ancestor) const
{
    for (const SceneObject* p = parent_; p; p = p->parent_) {
        if (p == &ancestor)
            return true;
    }
    return false;
}

void SceneObject::countCollidersBelow(int delta)
{
    for (SceneObject* at = this; at; at = at->parent_)
        at->collidersBelow_ = static_cast<std::uint32_t>(static_cast<int>(at->collidersBelow_) + delta);
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPose)
{
    // isDescendantOf starts at the parent and so never counts an object as its own descendant;
    // hence the separate test for itself. A cycle would make the upward walks endless.
    if (newParent == this || (newParent && newParent->isDescendantOf(*this))) {
        Log::error("cannot parent '" + name_ + "' under itself or one of its children");
        return;
    }
    if (newParent == parent_)
        return;
    // The world pose has to be read while the old parent still applies.
    const glm::vec3 worldPosition = transform_.position();
    const glm::quat worldRotation = transform_.rotation();
    const glm::vec3 worldScale = transform_.lossyScale();
    const int colliders = static_cast<int>(collidersBelow_);
    // Subtract before detaching, while parent_ still leads up the old chain; the second walk needs
    // parent_ to name the new parent. With a count of 3, old ancestors lose 3 and new ones gain 3,
    // so a shared ancestor ends unchanged.
    for (SceneObject* above = parent_; above && colliders; above = above->parent_)
        above->collidersBelow_ -= static_cast<std::uint32_t>(colliders);
    world_->attachChild(world_->detach(*this), newParent);
    for (SceneObject* above = parent_; above && colliders; above = above->parent_)
        above->collidersBelow_ += static_cast<std::uint32_t>(colliders);
    if (keepWorldPose) {
        transform_.setPosition(worldPosition);
        transform_.setRotation(worldRotation);
        const glm::vec3 parentScale = newParent ? newParent->transform_.lossyScale() : glm::vec3(1.0f);
        // Divides out the new parent's scale: world scale 6 under a parent of scale 2 gives local
        // scale 3. An axis where the parent's scale is 0 keeps the world value instead of dividing
        // by zero.
        transform_.setLocalScale(glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                                           parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                                           parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z));
    } else {
        // Same local pose, new world pose: mark the transform as moved.
        transform_.setLocalPosition(transform_.localPosition());
    }
    world_->refreshActivation(*this);
}

Component* SceneObject::attach(std::unique_ptr<Component> component, std::uint32_t hookMask)
{
    Component* attached = component.get();
    // Owner, mask and list entry are all in place before the World is told, because the creation
    // hook may run during that call and look up its own object or component.
    attached->owner_ = this;
    attached->hookMask_ = hookMask;
    components_.push_back(std::move(component));
    world_->componentAttached(*attached);
    return attached;
}

Component* SceneObject::addComponent(std::string_view typeName)
{
    const ComponentRegistry::TypeInfo* type = ComponentRegistry::find(typeName);
    if (!type)
        return nullptr;
    auto [component, mask] = type->create();
    return attach(std::move(component), mask);
}

void SceneObject::collectDepthFirst(std::vector<const SceneObject*>& out, bool includeInactive) const
{
    // An inactive object ends the walk for its whole subtree, not just for itself.
    if (!includeInactive && !activeInHierarchy_)
        return;
    out.push_back(this);
    for (const auto& c : children_)
        c->collectDepthFirst(out, includeInactive);
}

} // namespace engine
