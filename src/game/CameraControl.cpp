#include "game/CameraControl.h"

#include "game/GameManager.h"
#include "game/PickedPizza.h"
#include "game/Player.h"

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

float CameraControl::towerHeight(const engine::SceneObject& tf) const
{
    const Player* player = tf.getComponent<Player>();
    if (!player)
        return mBenginFollowEndPoint ? mEndFrameHeight : 0.0f;
    float top = 0.0f;
    for (const engine::Ref<PickedPizza>& pizza : player->mPizzaLs) {
        if (const PickedPizza* carried = pizza.get())
            top = std::max(top, carried->transform().position().y - tf.transform().position().y);
    }
    return top;
}

void CameraControl::follow(engine::SceneObject& tf)
{
    const engine::Transform& target = tf.transform();
    const float t = std::min(3.0f * engine::Time::fixedDeltaTime(), 1.0f);
    const bool frames = mTowerPullBack != glm::vec3(0.0f) || mTowerLookUp != 0.0f;
    if (frames)
        mFramedHeight += (towerHeight(tf) - mFramedHeight) * t;
    mCameraPos = target.rotation() * (mCap + mTowerPullBack * mFramedHeight) + target.position();
    engine::Transform& camera = transform();
    camera.setPosition(camera.position() + (mCameraPos - camera.position()) * t);
    camera.lookAt(target.position() + glm::vec3(0.0f, mTowerLookUp * mFramedHeight, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
}

// Follow the player, then (after the end line) the end-follow point.
void CameraControl::onPhysicsStep()
{
    followPlayer();
    followEndPoint();
}
