/*
 * Moves an object to and fro in its own axes, one leg at a time. onStart turns the settings into a
 * direction and a speed ramp; after that each frame runs one of the two updates, which checks
 * whether the leg has ended, lets holdTime delay the move, and only then translates. turn makes
 * the current position the new origin, so the leg's distance counts from zero again and a held
 * device does not turn twice.
 */
#include "game/PanDevice.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

#include <string>

namespace {

// "level/obstacles/pan1": the object's path from its scene root.
std::string pathOf(const engine::SceneObject& object)
{
    std::string path = object.name();
    for (const engine::Transform* up = object.transform().parent(); up; up = up->parent())
        path = up->sceneObject().name() + "/" + path;
    return path;
}

} // namespace

void PanDevice::onStart()
{
    mOriPosition = transform().position();
    const float length = glm::length(moveDirect);
    // A zero direction stays zero, since dividing by its length would give NaN.
    moveDirect = length > 0.0f ? -(moveDirect / length) : glm::vec3(0.0f);
    mUseSpeed = speed;
    if (moveType == PanDeviceMoveType_constant)
        return;
    // The ramp's acceleration is speed² / displace: with no length (or a
    // negative one) there is no ramp to run, and the first frame would throw
    // the object to infinity.
    if (!(displace > 0.0f)) {
        engine::Log::error("PanDevice on '" + pathOf(sceneObject()) + "': displace must be greater than 0 in " +
                           "variable mode, not " + std::to_string(displace) + "; the device stays where it is");
        mCanMove = false;
        return;
    }
    // From rest, this acceleration reaches `speed` exactly at half the leg.
    mAccelerated = speed * speed / displace;
    // With speed 10 and displace 100 the acceleration is 1 and the half leg 50; from rest v² = 2 ·
    // 1 · 50 = 100, so v = 10.
    mHalfDisplace = displace * 0.5f;
    mUseSpeed = epsilon;
}

void PanDevice::onAfterFrame()
{
    if (mIsStop || !mCanMove)
        return;
    if (moveType == PanDeviceMoveType_constant)
        updateConstant();
    else
        updateVariable();
}

void PanDevice::turn(const glm::vec3& position)
{
    mOriPosition = position;
    moveDirect = -moveDirect;
    bStartHold = true;
}

void PanDevice::updateConstant()
{
    const glm::vec3 position = transform().position();
    if (glm::distance(mOriPosition, position) > displace) {
        if (moveOnce) {
            mCanMove = false;
            return;
        }
        turn(position);
    }
    if (holdTime())
        return;
    transform().translate(moveDirect * speed * engine::Time::deltaTime(), engine::Space::Self);
}

void PanDevice::updateVariable()
{
    const glm::vec3 position = transform().position();
    const float d = glm::distance(mOriPosition, position);
    if (variableMoveState == PanDeviceVariableMoveState_speedUp && (d > mHalfDisplace || mUseSpeed > speed)) {
        variableMoveState = PanDeviceMoveType_constant_speedCut;
        mUseSpeed = speed;
        mAccelerated = -mAccelerated;
    }
    // Frame steps can use up the speed before the distance is covered; ending the leg then keeps
    // the negative acceleration from driving the object backwards.
    if (variableMoveState == PanDeviceMoveType_constant_speedCut && (d > displace || mUseSpeed < epsilon)) {
        if (moveOnce) {
            mCanMove = false;
            return;
        }
        turn(position);
        mUseSpeed = epsilon;
        variableMoveState = PanDeviceVariableMoveState_speedUp;
        mAccelerated = -mAccelerated;
    }
    if (holdTime())
        return;
    const float dt = engine::Time::deltaTime();
    mUseSpeed += mAccelerated * dt;
    transform().translate(moveDirect * mUseSpeed * dt, engine::Space::Self);
}

bool PanDevice::holdTime()
{
    if (!bStartHold || mHoldTime == epsilon)
        return false;
    // The turning frame counts too: with a hold of 1 s and frames of 0.25 s, three calls return
    // true and the fourth lets the object move.
    mHoleAccumulateTime += engine::Time::deltaTime();
    if (mHoleAccumulateTime < mHoldTime)
        return true;
    bStartHold = false;
    mHoleAccumulateTime = epsilon;
    return false;
}
