#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace engine {

class PhysicsWorld;
class RigidBody;
namespace detail {
struct JointRecord;
}

// A ball-and-socket joint that hangs the rigid body on this object from its
// connected body. The socket is this object's origin; the connected body is
// held at the offset it has when the joint takes hold (the first step after
// the connected body is set), and keeps it while it stays connected.
// Swinging away from this object's up axis is limited to swingLimit degrees,
// twisting about it to twistLimit degrees. Bodies joined this way neither
// collide nor report triggers to each other.
//
// Needs a RigidBody on the same object; without one, or without a connected
// body, the joint does nothing. Setting the connected body it already has
// changes nothing; clearing it releases the bodies.
class SwingJoint final : public Component {
public:
    static constexpr float defaultSwingLimit = 45.0f;
    static constexpr float defaultTwistLimit = 20.0f;

    RigidBody* connectedBody() const;
    void setConnectedBody(Ref<RigidBody> body);

    float swingLimit() const { return swingLimit_; }
    float twistLimit() const { return twistLimit_; }
    // Degrees, clamped to [0, 180].
    void setSwingLimit(float degrees);
    void setTwistLimit(float degrees);

    // The socket held by a damped spring instead of rigidly: stiffness in
    // force per unit of offset, damping in force per unit of speed between
    // the bodies, both solved implicitly, so a stiff spring stays stable at
    // any step. A stiffness of 0 (the default) holds the socket rigidly and
    // ignores the damping. Negative values are taken as 0; setting the value
    // it has changes nothing.
    float springStiffness() const { return springStiffness_; }
    float springDamping() const { return springDamping_; }
    void setSpringStiffness(float stiffness);
    void setSpringDamping(float damping);

    void onCreate() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;

    void changed();

    PhysicsWorld* physics_ = nullptr;
    detail::JointRecord* record_ = nullptr;
    Ref<RigidBody> connectedBody_;
    float swingLimit_ = defaultSwingLimit;
    float twistLimit_ = defaultTwistLimit;
    float springStiffness_ = 0.0f;
    float springDamping_ = 0.0f;
};

} // namespace engine
