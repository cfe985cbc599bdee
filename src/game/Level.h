#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <array>
#include <glm/glm.hpp>
#include <vector>

class ResultTable;
class RoadDown;

// The root of each level template: the track, its props, the delivery
// tables, the end-follow point, the drift end point and the rebirth points.
// The game manager instantiates it, calls init() and tells it the player.
//
// - physics-step hook: the end approach (after setEndPizzaCount the
//   end-follow point moves on, tables rise, pizzas are released, and the
//   victory is broadcast 2 s after it stops), then the road-down check
//   (sections fall as the player comes near).
class Level : public engine::Component {
public:
    std::vector<engine::Ref<ResultTable>> mResultTableLs;   // stored in the template
    engine::Ref<engine::GameObject> mEndFollowPoint;        // stored in the template
    glm::vec3 mMoveDir{0.0f, 0.0f, 1.0f};                   // stored in the template: own axes
    float mSpeed = 10.0f;                                   // stored in the template
    engine::Ref<engine::GameObject> mDriftEndTf;            // stored in the template
    bool mIsFollowEndPointMove = false;
    std::vector<glm::vec3> mTablePizzaPointLs;
    std::vector<engine::Ref<engine::GameObject>> mTablePizzaPointTfLs;
    glm::vec2 mEndFollowPointXZPos{0.0f};
    float mStopMoveCap = 5.0f;                              // stored in the template
    float mBeginDropCap = 5.0f;                             // stored in the template
    float mBeginTableUpCap = 15.0f;                         // stored in the template
    std::vector<bool> mHaveTriggerDropLs;
    std::vector<glm::vec2> mPizzaXZPos;
    int mCanDropPizzaTable = 0;
    std::vector<engine::Ref<RoadDown>> mRoadDownLs;
    glm::vec2 mRoadDownXZPos{0.0f};
    engine::Ref<engine::GameObject> mPlayerTf;
    bool mIsPlayerIn = false;
    glm::vec2 mPlayerXZPos{0.0f};
    int mDirectorShowPizzaCount = 2;                        // stored in the template
    float mDirectorShowPizzaTime = 1.5f;                    // stored in the template
    engine::Ref<engine::GameObject> mReBirthParent;         // stored in the template
    std::vector<engine::Ref<engine::GameObject>> mRebirthTransArray;
    engine::Ref<engine::GameObject> mRebirthTrans;

    int DirectorShowPizzaCount() const { return mDirectorShowPizzaCount; }
    void setDirectorShowPizzaCount(int count) { mDirectorShowPizzaCount = count; }
    float DirectorShowPizzaTime() const { return mDirectorShowPizzaTime; }
    void setDirectorShowPizzaTime(float seconds) { mDirectorShowPizzaTime = seconds; }
    engine::GameObject* RebirthTrans() const { return mRebirthTrans.get(); }
    void setRebirthTrans(engine::GameObject* point) { mRebirthTrans = point; }

    void init();
    void setPlay(engine::GameObject& tf);
    void clearPlayer();
    void setEndPizzaCount(int pizzaCount);
    void collectRoadDown(RoadDown* rd);
    glm::vec3 getTablePizzaPos(int pizzaPointIndex) const;
    float getTableUpDistance() const;
    glm::vec3 getDrftEndPoint() const;
    std::array<glm::vec3, 2> getBlastPos(int resultTableIndex) const;
    void enableAllAnimator(int resultTableIndex);
    engine::GameObject* getRebirthTrans(int index) const;
    int getRebirthTransCount() const;
    glm::vec3 getResultParentEulerAngles() const;
    void BroadGameVictory();

    void onPhysicsStep() override;
};
