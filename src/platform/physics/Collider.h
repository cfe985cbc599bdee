#pragma once
#include "platform/core/Component.h"

#include <glm/glm.hpp>

namespace engine {

class PhysicsWorld;
class RigidBody;
namespace detail {
struct ColliderRecord;
}

// A box in the local space of the collider's object, before that object's
// scale is applied.
struct LocalBox {
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
};

// Base of the shapes that take part in physics. A collider belongs to the
// nearest rigid body on its object or an ancestor, and moves with it; without
// one it is static and follows its transform whenever code moves it.
//
// A trigger collider never pushes anything. When it starts to overlap another
// collider, the components of both objects get onTriggerEnter, and when the
// overlap ends onTriggerExit, provided at least one of the two colliders
// belongs to a rigid body. Solid colliders collide with each other; two
// static ones never meet.
//
// Disabling the component, deactivating its object or destroying it takes it
// out of the simulation at once: its overlaps end without an exit hook. (A
// static collider destroyed by the deferred destroy and touching no body's
// bounds leaves at the end of the frame, which nothing can tell apart.)
//
// A static collider costs nothing in a step unless it, or an ancestor,
// was moved since the last one.
class Collider : public Component {
public:
    bool isTrigger() const { return isTrigger_; }
    // Takes effect in the next fixed step.
    void setTrigger(bool trigger);

    // The rigid body this collider moves with, or nullptr for a static one.
    RigidBody* attachedRigidBody() const;

    virtual LocalBox localBox() const = 0;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void onDestroyMarked() override;

protected:
    // Subclasses call this when their shape changed.
    void shapeChanged();

private:
    friend class PhysicsWorld;

    PhysicsWorld* physics_ = nullptr;
    detail::ColliderRecord* record_ = nullptr;
    bool isTrigger_ = false;
};

} // namespace engine
