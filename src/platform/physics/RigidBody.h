#pragma once
#include "platform/core/Component.h"

#include <glm/glm.hpp>

namespace engine {

class PhysicsWorld;
namespace detail {
struct BodyRecord;
}

// Makes its object a dynamic body: the simulation moves it, and its pose is
// written back to the transform after every fixed step. Its shape is made of
// the solid colliders on its object and on descendants that have no body of
// their own; with none it collides with nothing but still carries triggers
// and joints. The centre of mass is the volume centre of its colliders.
//
// Setting the transform teleports the body in the next step; the velocities
// are kept. A disabled or destroyed body leaves the simulation at once (its
// joints with it) and its colliders become static.
//
// A body slower than 0.1 units and 0.2 radians per second for 2 s falls
// asleep: it stays where it is and costs nothing until it wakes. It wakes
// when its transform is set, a force is added, its velocity or mass, gravity
// or rotation freeze is set, a body awake touches it or a body jointed to it
// wakes, or a static collider that meets its bounds moves, appears or goes.
// Continuous collision sweeps a solid body in the steps where it moves
// further than half the thinnest of its boxes, so that it cannot pass
// through a thin box; slower bodies are not swept.
class RigidBody final : public Component {
public:
    static constexpr float minimumMass = 1e-4f;

    float mass() const { return mass_; }
    // Values below minimumMass are raised to it.
    void setMass(float mass);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool useGravity);
    // Physics never turns a body with frozen rotation; code still may.
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool freeze);

    // A force in world axes that acts during the next fixed step only, so the
    // velocity changes by force * step / mass. Calls before one step add up.
    void addForce(const glm::vec3& force);
    glm::vec3 pendingForce() const { return pendingForce_; }

    // World units per second, as of the last step (or as last set).
    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& velocity);
    // Radians per second about the world axes. Setting it on a body with
    // frozen rotation does nothing; a body not yet simulated ignores it.
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& velocity);

    void onCreate() override;
    void onDisable() override;
    void onDestroy() override;
    void onDestroyMarked() override;

private:
    friend class PhysicsWorld;

    void changed();

    PhysicsWorld* physics_ = nullptr;
    detail::BodyRecord* record_ = nullptr;
    float mass_ = 1.0f;
    bool useGravity_ = true;
    bool freezeRotation_ = false;
    glm::vec3 pendingForce_{0.0f};
    glm::vec3 velocity_{0.0f};
};

} // namespace engine
