#pragma once
#include "platform/core/EngineSystem.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <memory>

namespace engine {

class Collider;
struct PhysicsRecording;
class RigidBody;
class SwingJoint;

namespace detail {
struct ColliderRecord;
struct BodyRecord;
struct JointRecord;
} // namespace detail

// Counts that describe the last fixed step, for diagnostics and tests.
struct PhysicsStats {
    std::size_t bodies = 0;          // rigid bodies taking part in the simulation
    std::size_t colliders = 0;       // colliders taking part in the simulation
    std::size_t broadphasePairs = 0; // pairs handed to the narrow phase
    std::size_t triggerOverlaps = 0; // trigger pairs overlapping after the step
    std::size_t awakeBodies = 0;     // bodies not asleep after the step
    // Colliders looked at before the step: new, changed, switched on or off,
    // moved, or destroyed near a body. Colliders that stay put are not.
    std::size_t collidersLookedAt = 0;
};

// The physics of the running scene: rigid bodies, box colliders, triggers
// and swing joints, simulated once per fixed step of the loop.
//
// Add it to the engine once (engine.addSystem(physics)) before scene objects
// are created. The newest live PhysicsWorld is current(); physics components
// join it when they are created and leave it when they are destroyed.
//
// simulate(), called by the loop after the physics-step hooks, does:
//   1. push every transform moved since the last step into its body or
//      collider (a teleport: velocities are kept, the body wakes), and apply
//      the changes that code made to bodies, colliders and joints;
//   2. advance the simulation by exactly one fixed step;
//   3. write the pose of every awake dynamic body back to its transform;
//   4. report trigger exits, then enters, each ordered by the colliders' ids.
// Hooks run after the simulation has finished the step, so they may destroy,
// disable, add or move anything; the changes take effect in the next step.
class PhysicsWorld final : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The newest physics world still alive, whatever order they die in;
    // nullptr when none is.
    static PhysicsWorld* current();

    // World gravity, (0, -9.81, 0) by default; bodies with gravity on use it.
    glm::vec3 gravity() const { return gravity_; }
    void setGravity(const glm::vec3& gravity);

    void simulate(float fixedDeltaTime) override;

    PhysicsStats stats() const;

    // From the next step on, appends to `recording` what each step asks of
    // the simulation (see PhysicsRecording); everything already in the world
    // counts as added in the first recorded step. nullptr stops. The caller
    // keeps the recording alive while it is used. For benchmarks; it does not
    // change the simulation.
    void record(PhysicsRecording* recording);

private:
    friend class Collider;
    friend class RigidBody;
    friend class SwingJoint;
    struct Impl;

    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void colliderLeft(Collider& collider);
    void colliderChanged(Collider& collider);
    // A deferred destroy marked it: it leaves before the next step if a body
    // carries it or one could meet it.
    void colliderMarked(Collider& collider);

    void addBody(RigidBody& body);
    void removeBody(RigidBody& body);
    void bodyLeft(RigidBody& body);
    void bodyChanged(RigidBody& body);
    // Has the body looked at before the next step (a force added, or marked
    // by a deferred destroy).
    void flagBody(RigidBody& body);
    glm::vec3 bodyVelocity(const RigidBody& body) const;
    void setBodyVelocity(RigidBody& body, const glm::vec3& velocity);
    glm::vec3 bodyAngularVelocity(const RigidBody& body) const;
    void setBodyAngularVelocity(RigidBody& body, const glm::vec3& velocity);

    void addJoint(SwingJoint& joint);
    void removeJoint(SwingJoint& joint);
    void jointChanged(SwingJoint& joint);

    std::unique_ptr<Impl> impl_;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
};

} // namespace engine
