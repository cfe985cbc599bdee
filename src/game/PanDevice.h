#pragma once
#include "platform/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <limits>

// How a PanDevice moves along a leg.
enum PanDeviceMoveType : std::int32_t {
    PanDeviceMoveType_variable = 0, // from rest up to `speed` over the first half, back to rest over the second
    PanDeviceMoveType_constant = 1, // `speed` all the way
};

// Which half of a leg a variable-mode PanDevice is in.
enum PanDeviceVariableMoveState : std::int32_t {
    PanDeviceVariableMoveState_speedUp = 0,  // accelerating half
    PanDeviceMoveType_constant_speedCut = 1, // braking half
};

// Slides its object back and forth along a straight line of `displace`
// world units, in the object's own axes: a moving obstacle or platform of
// the track. It only moves the object; what the obstacle does to the player
// comes from the colliders and triggers on it. It moves with the frame time
// (scaled), not the physics step, and does not look at the game's pause.
//
// - start hook: the first leg starts at the object's world position and runs
//   against `moveDirect`; variable mode sets up its speed ramp. A
//   variable-mode device with `displace` not above 0 logs an error naming
//   its object and never moves.
// - after-frame hook: updateConstant() or updateVariable(), unless stopped
//   (IsStop) or finished (`moveOnce`).
// - setIsStop: any code; while stopped nothing moves and no timer advances,
//   and clearing it carries on where the device was.
//
// A leg ends, and the device turns back (after `mHoldTime` seconds when
// set), once it is more than `displace` from the leg's start, so a turning
// point overshoots by at most one frame's move; each leg starts where the
// previous one turned.
class PanDevice : public engine::Component {
public:
    // The smallest positive float: marks a value that is zero but set.
    static constexpr float epsilon = std::numeric_limits<float>::denorm_min();

    // Stored in the template.
    float speed = 10.0f;     // constant mode: units per second; variable mode: peak speed at mid-leg
    float displace = 100.0f; // length of one leg, world units
    PanDeviceMoveType moveType = PanDeviceMoveType_variable;
    glm::vec3 moveDirect{0.0f}; // in the object's own axes; normalised and negated at start
    bool moveOnce = false;      // stop for good at the end of the first leg
    float mHoldTime = epsilon;  // pause at each turning point, seconds; epsilon: none

    // Run-time state.
    float mHoleAccumulateTime = epsilon; // seconds paused so far
    bool bStartHold = false;             // a pause is pending or running
    bool mCanMove = true;                // false once finished (moveOnce) or refused at start
    glm::vec3 mOriPosition{0.0f};        // world position where the current leg started
    float mAccelerated = -epsilon;       // variable mode: units/s², sign flips at each half leg
    float mUseSpeed = epsilon;           // variable mode: current speed
    PanDeviceVariableMoveState variableMoveState = PanDeviceVariableMoveState_speedUp;
    float mHalfDisplace = 50.0f; // variable mode: half the leg
    bool mIsStop = false;

    bool IsStop() const { return mIsStop; }
    void setIsStop(bool stop) { mIsStop = stop; }

    // Called by the after-frame hook in constant mode.
    void updateConstant();
    // Called by the after-frame hook in variable mode.
    void updateVariable();
    // Called by the updates after a turning point: advances the pause by the
    // frame time; true while the device must stay still.
    bool holdTime();

    void onStart() override;
    void onAfterFrame() override;

private:
    // Ends the leg at the current position and turns back.
    void turn(const glm::vec3& position);
};
