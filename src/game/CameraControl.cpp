/*
 * Moves the camera rig once per physics step and lays a decaying shake over the follow motion. Two
 * flags choose the follow targets. When both follows are active, both eases run in the same step,
 * the end point last, so it decides the final aim. The shake offset is kept between steps only so
 * that the next step can subtract it.
 */
#include "game/CameraControl.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

void CameraControl::init(engine::SceneObject& player)
{
    mPlayerTf = player;
    // The offset is taken in world axes, while follow() turns it by the target's rotation, so the
    // two agree when the player is unrotated at this call.
    mCap = transform().position() - player.transform().position();
    mStopFollowPlayer = false;
    mBenginFollowEndPoint = false;
}

// The flag's value is ignored; choosing this overload is what keeps mCap. Measuring again here
// would take in wherever the camera has drifted to.
void CameraControl::init(engine::SceneObject& player, bool)
{
    mPlayerTf = player;
    mStopFollowPlayer = false;
    mBenginFollowEndPoint = false;
}

void CameraControl::followPlayer()
{
    if (engine::SceneObject* player = mPlayerTf.get(); player && !mStopFollowPlayer)
        follow(*player);
}

void CameraControl::followEndPoint()
{
    if (!mPlayerTf || !mBenginFollowEndPoint)
        return;
    if (engine::SceneObject* point = mEndFollowPoint.get())
        follow(*point);
}

void CameraControl::follow(engine::SceneObject& tf)
{
    const engine::Transform& target = tf.transform();
    mCameraPos = target.rotation() * mCap + target.position();
    // A step of 0.02 s closes 6% of the gap; the cap at 1 stops a long step from overshooting the
    // target.
    const float t = std::min(3.0f * engine::Time::fixedDeltaTime(), 1.0f);
    engine::Transform& camera = transform();
    camera.setPosition(camera.position() + (mCameraPos - camera.position()) * t);
    camera.lookAt(target.position(), glm::vec3(0.0f, 1.0f, 0.0f));
}

// Take the last shake off, follow the player, then (after the end line)
// the end-follow point, then shake on top of where the follow put it.
void CameraControl::onPhysicsStep()
{
    // This must come first: easing from a shaken position would leak the jolt into the follow
    // path.
    transform().setPosition(transform().position() - mShakeOffset);
    mShakeOffset = glm::vec3(0.0f);
    followPlayer();
    followEndPoint();
    applyShake();
}

void CameraControl::shake(float amplitude, float seconds)
{
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    if (!(amplitude > 0.0f) || !(seconds > 0.0f))
        return;
    // What remains is judged on a linear fade, although applyShake() fades by the square. Halfway
    // through a shake of 1.0 this gives 0.5, so a new 0.4 is dropped and a 0.6 takes over.
    const float left = mShakeSeconds > 0.0f ? mShakeAmplitude * (1.0f - mShakeAge / mShakeSeconds) : 0.0f;
    if (amplitude < left)
        return;
    mShakeAmplitude = amplitude;
    mShakeSeconds = seconds;
    mShakeAge = 0.0f;
}

void CameraControl::applyShake()
{
    if (mShakeAge >= mShakeSeconds)
        return;
    mShakeAge += engine::Time::fixedDeltaTime();
    // The last step can carry the age past the duration; without the clamp, squaring a negative
    // remainder would give a small jolt.
    const float left = std::max(0.0f, 1.0f - mShakeAge / mShakeSeconds);
    const float strength = mShakeAmplitude * left * left;
    // Two wobbles of unrelated frequencies, across and up the view.
    const glm::vec3 across = transform().rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 up = transform().rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
    mShakeOffset = strength * (std::sin(mShakeAge * 71.0f) * across + 0.7f * std::sin(mShakeAge * 53.0f + 1.3f) * up);
    transform().setPosition(transform().position() + mShakeOffset);
}
