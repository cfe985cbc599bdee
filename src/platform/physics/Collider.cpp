/*
 * Passes a collider's life-cycle hooks and shape changes to the PhysicsWorld that onCreate found,
 * which sets physics_ and clears it on removal; without a world they do nothing.
 */
#include "platform/physics/Collider.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace engine {

void Collider::setTrigger(bool trigger)
{
    if (isTrigger_ == trigger)
        return;
    isTrigger_ = trigger;
    shapeChanged();
}

RigidBody* Collider::attachedRigidBody() const
{
    // Starts at the collider's own object; a switched-off body is passed over, so one further up
    // can take the collider.
    for (const SceneObject* object = &sceneObject(); object; object = object->parent()) {
        if (RigidBody* body = object->getComponent<RigidBody>(); body && body->isActiveAndEnabled())
            return body;
    }
    return nullptr;
}

void Collider::shapeChanged()
{
    if (physics_)
        physics_->colliderChanged(*this);
}

void Collider::onCreate()
{
    if (PhysicsWorld* physics = PhysicsWorld::current())
        physics->addCollider(*this);
}

void Collider::onEnable()
{
    // Only queues the collider; the next step places it.
    if (physics_)
        physics_->colliderChanged(*this);
}

void Collider::onDisable()
{
    if (physics_)
        physics_->colliderLeft(*this);
}

void Collider::onDestroy()
{
    if (physics_)
        physics_->removeCollider(*this);
}

void Collider::onDestroyMarked()
{
    if (physics_)
        physics_->colliderMarked(*this);
}

} // namespace engine
