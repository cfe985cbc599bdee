#pragma once

namespace engine {

// Registers RigidBody, BoxCollider and SwingJoint with the ComponentRegistry,
// so templates can create them by name and set their stored fields:
//   RigidBody:   mass, useGravity, freezeRotation
//   BoxCollider: center, size, isTrigger
//   SwingJoint:  connectedBody (a RigidBody), swingLimit, twistLimit
// The application calls it once at start, before loading any template.
void registerPhysicsComponents();

} // namespace engine
