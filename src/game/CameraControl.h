#pragma once
#include "game/PhysicsStepOrder.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/glm.hpp>

// The camera rig. The game manager adds it at run time to its own object,
// which carries the game camera; each physics step the rig eases that object
// towards the followed object plus an offset turned with it (3 × step per
// step, at most 1), and looks at it with world up.
//
// - init(player): follow `player`; measures the offset mCap (camera − player).
// - init(player, isRestart): follow `player` again, keeping mCap.
// - physics-step hook: followPlayer(), then followEndPoint(), then the
//   shake's offset on top.
// - shake(amplitude, seconds): a short jolt (a hit, the road giving way).
class CameraControl : public engine::Component {
public:
    engine::Ref<engine::SceneObject> mPlayerTf;
    glm::vec3 mCap{0.0f};
    bool mStopFollowPlayer = false;
    bool mBenginFollowEndPoint = false;
    engine::Ref<engine::SceneObject> mEndFollowPoint;
    glm::vec3 mCameraPos{0.0f};

    engine::SceneObject* PlayerTf() const { return mPlayerTf.get(); }
    void setPlayerTf(engine::SceneObject* player) { mPlayerTf = player; }
    glm::vec3 Cap() const { return mCap; }
    void setCap(glm::vec3 cap) { mCap = cap; }
    bool StopFollowPlayer() const { return mStopFollowPlayer; }
    void setStopFollowPlayer(bool stop) { mStopFollowPlayer = stop; }
    bool BenginFollowEndPoint() const { return mBenginFollowEndPoint; }
    void setBenginFollowEndPoint(bool follow) { mBenginFollowEndPoint = follow; }
    engine::SceneObject* EndFollowPoint() const { return mEndFollowPoint.get(); }
    void setEndFollowPoint(engine::SceneObject* point) { mEndFollowPoint = point; }

    void init(engine::SceneObject& player);
    void init(engine::SceneObject& player, bool isRestart);

    void followPlayer();
    void followEndPoint();
    void follow(engine::SceneObject& tf);

    // Jolts the camera by up to `amplitude` world units across its view,
    // dying away over `seconds`; a stronger shake replaces a weaker one. The
    // jolt is a fixed wobble, not random, and never reaches the follow: it
    // is taken off again before the next follow step.
    void shake(float amplitude, float seconds);
    // The offset the shake adds this step; zero when still.
    glm::vec3 shakeOffset() const { return mShakeOffset; }

    void onPhysicsStep() override;
    int physicsStepOrder() const override { return static_cast<int>(PhysicsStepOrder::CameraControl); }

private:
    void applyShake();

    float mShakeAmplitude = 0.0f;
    float mShakeSeconds = 0.0f;
    float mShakeAge = 0.0f;
    glm::vec3 mShakeOffset{0.0f};
};
