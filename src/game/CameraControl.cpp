#include "game/CameraControl.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

#include <algorithm>

void CameraControl::init(engine::SceneObject& player)
{
    mPlayerTf = player;
    mCap = transform().position() - player.transform().position();
    mStopFollowPlayer = false;
    mBenginFollowEndPoint = false;
}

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
    const float t = std::min(3.0f * engine::Time::fixedDeltaTime(), 1.0f);
    engine::Transform& camera = transform();
    camera.setPosition(camera.position() + (mCameraPos - camera.position()) * t);
    camera.lookAt(target.position(), glm::vec3(0.0f, 1.0f, 0.0f));
}

// Follow the player, then (after the end line) the end-follow point.
void CameraControl::onPhysicsStep()
{
    followPlayer();
    followEndPoint();
}
