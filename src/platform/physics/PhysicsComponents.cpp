/*
 * Ties the field names used in templates to the setters of the three physics components.
 */
#include "platform/physics/PhysicsComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SwingJoint.h"

namespace engine {

void registerPhysicsComponents()
{
    ComponentRegistry::add<RigidBody>("RigidBody")
        .setter("mass", &RigidBody::setMass)
        .setter("useGravity", &RigidBody::setUseGravity)
        .setter("freezeRotation", &RigidBody::setFreezeRotation);
    // setTrigger is inherited, so its address is a pointer to a Collider member; the cast turns it
    // into one of BoxCollider.
    ComponentRegistry::add<BoxCollider>("BoxCollider")
        .setter("center", &BoxCollider::setCenter)
        .setter("size", &BoxCollider::setSize)
        .setter("isTrigger", static_cast<void (BoxCollider::*)(bool)>(&Collider::setTrigger));
    // With a springStiffness of 0 the socket stays rigid and springDamping has no effect.
    ComponentRegistry::add<SwingJoint>("SwingJoint")
        .setter("connectedBody", &SwingJoint::setConnectedBody)
        .setter("swingLimit", &SwingJoint::setSwingLimit)
        .setter("twistLimit", &SwingJoint::setTwistLimit)
        .setter("springStiffness", &SwingJoint::setSpringStiffness)
        .setter("springDamping", &SwingJoint::setSpringDamping);
}

} // namespace engine
