/*
 * Keeps a body's settings and forwards changes to the physics world in physics_. Mass, gravity,
 * freeze and force are stored before the world is told, because it is handed only the body and has
 * to read them from there. While physics_ is null, nothing is forwarded.
 */
#include "platform/physics/RigidBody.h"

#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

namespace engine {

void RigidBody::setMass(float mass)
{
    // Zero or a negative mass becomes 0.0001, so dividing a force by it stays defined.
    mass_ = std::max(mass, minimumMass);
    changed();
}

void RigidBody::setUseGravity(bool useGravity)
{
    useGravity_ = useGravity;
    changed();
}

void RigidBody::setFreezeRotation(bool freeze)
{
    freezeRotation_ = freeze;
    changed();
}

void RigidBody::addForce(const glm::vec3& force)
{
    pendingForce_ += force;
    if (physics_)
        physics_->flagBody(*this);
}

glm::vec3 RigidBody::velocity() const
{
    return physics_ ? physics_->bodyVelocity(*this) : velocity_;
}

void RigidBody::setVelocity(const glm::vec3& velocity)
{
    // Stored even with a world, though velocity() then reads the world's value instead.
    velocity_ = velocity;
    if (physics_)
        physics_->setBodyVelocity(*this, velocity);
}

glm::vec3 RigidBody::angularVelocity() const
{
    return physics_ ? physics_->bodyAngularVelocity(*this) : glm::vec3(0.0f);
}

void RigidBody::setAngularVelocity(const glm::vec3& velocity)
{
    // No field backs this up, so without a world the value is dropped.
    if (physics_ && !freezeRotation_)
        physics_->setBodyAngularVelocity(*this, velocity);
}

void RigidBody::changed()
{
    if (physics_)
        physics_->bodyChanged(*this);
}

void RigidBody::onCreate()
{
    if (PhysicsWorld* physics = PhysicsWorld::current())
        physics->addBody(*this);
}

void RigidBody::onDisable()
{
    if (physics_)
        physics_->bodyLeft(*this);
}

void RigidBody::onDestroy()
{
    if (physics_)
        physics_->removeBody(*this);
}

void RigidBody::onDestroyMarked()
{
    // Marking only flags the body; removeBody is called from onDestroy.
    if (physics_)
        physics_->flagBody(*this);
}

} // namespace engine
