/*
 * Holds a joint's settings and passes each change to the physics world, which does the simulation
 * work. Creation offers the joint to the current world and destruction withdraws it; until
 * physics_ is set, changes only stay in the fields.
 */
#include "platform/physics/SwingJoint.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

#include <algorithm>

namespace engine {

RigidBody* SwingJoint::connectedBody() const
{
    return connectedBody_.get();
}

void SwingJoint::setConnectedBody(Ref<RigidBody> body)
{
    if (body == connectedBody_)
        return;
    connectedBody_ = body;
    changed();
}

void SwingJoint::setSwingLimit(float degrees)
{
    // 200 becomes 180 and -10 becomes 0. Unlike the spring setters, this reports even an unchanged
    // value.
    swingLimit_ = std::clamp(degrees, 0.0f, 180.0f);
    changed();
}

void SwingJoint::setTwistLimit(float degrees)
{
    twistLimit_ = std::clamp(degrees, 0.0f, 180.0f);
    changed();
}

void SwingJoint::setSpringStiffness(float stiffness)
{
    // Clamped before comparing, so -5 on a stiffness of 0 counts as no change and is not reported.
    stiffness = std::max(stiffness, 0.0f);
    if (stiffness == springStiffness_)
        return;
    springStiffness_ = stiffness;
    changed();
}

void SwingJoint::setSpringDamping(float damping)
{
    damping = std::max(damping, 0.0f);
    if (damping == springDamping_)
        return;
    springDamping_ = damping;
    changed();
}

void SwingJoint::changed()
{
    if (physics_)
        physics_->jointChanged(*this);
}

void SwingJoint::onCreate()
{
    if (PhysicsWorld* physics = PhysicsWorld::current())
        physics->addJoint(*this);
}

void SwingJoint::onDisable()
{
    // Disabling reports a change; only onDestroy removes the joint.
    if (physics_)
        physics_->jointChanged(*this);
}

void SwingJoint::onDestroy()
{
    if (physics_)
        physics_->removeJoint(*this);
}

} // namespace engine
