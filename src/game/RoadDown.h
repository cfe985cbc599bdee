#pragma once
#include "game/PropTrigger.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Ref.h"

// A road section that falls away when the player comes near. The level
// watches the distance from mDownTf to the player; below mWillDownDistance
// it marks mIsHaveDown, lets mDownTf fall and enables the box collider on
// this component's object (a trigger the template leaves disabled): the
// trap, whose entry PropTrigger reports like any prop's.
//
// - start hook: broadcasts BornRoadDown (this), so the game manager can hand
//   it to the level.
// - trigger hooks: those of PropTrigger.
class RoadDown final : public PropTrigger {
public:
    float mWillDownDistance = 1.0f; // stored in the template: x-z distance at which the section falls
    engine::Ref<engine::SceneObject>
        mDownTf;              // stored in the template: the section (with a body, gravity off); absent: none
    bool mIsHaveDown = false; // set by the level once the section has fallen

    RoadDown() : PropTrigger(TriggerType::RoadDown) {}

    float WillDownDistance() const { return mWillDownDistance; }
    void setWillDownDistance(float distance) { mWillDownDistance = distance; }
    engine::Ref<engine::SceneObject> DownTf() const { return mDownTf; }
    void setDownTf(engine::Ref<engine::SceneObject> section) { mDownTf = section; }
    bool IsHaveDown() const { return mIsHaveDown; }
    void setIsHaveDown(bool down) { mIsHaveDown = down; }

    void onStart() override;
};
