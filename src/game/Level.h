#pragma once
#include "game/PhysicsStepOrder.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

class ResultTable;
class RoadDown;

// The root of each level template: the track, its props, the delivery
// tables, the end-follow point, the drift end point and the rebirth points.
// The game manager instantiates it, calls init() and tells it the player.
//
// - physics-step hook, in this order: the end approach (after
//   setEndPizzaCount the end-follow point moves on, tables rise, pizzas are
//   released, and the victory is broadcast 2 s after it stops), then the
//   road-down check (sections fall as the player comes near; none while the
//   run is failed or no player is on the track).
//
// Template faults found by init (a table without pizza points, no rebirth
// points) are logged as errors naming mSourceName and the object; the level
// still plays.
class Level : public engine::Component {
public:
    std::vector<engine::Ref<ResultTable>> mResultTableLs; // stored in the template
    engine::Ref<engine::SceneObject> mEndFollowPoint;     // stored in the template
    glm::vec3 mMoveDir{0.0f, 0.0f, 1.0f};                 // stored in the template: own axes
    float mSpeed = 10.0f;                                 // stored in the template
    engine::Ref<engine::SceneObject> mDriftEndTf;         // stored in the template
    bool mIsFollowEndPointMove = false;
    std::vector<glm::vec3> mTablePizzaPointLs;
    std::vector<engine::Ref<engine::SceneObject>> mTablePizzaPointTfLs;
    glm::vec2 mEndFollowPointXZPos{0.0f};
    float mStopMoveCap = 5.0f;      // stored in the template
    float mBeginDropCap = 5.0f;     // stored in the template
    float mBeginTableUpCap = 15.0f; // stored in the template
    std::vector<bool> mHaveTriggerDropLs;
    std::vector<glm::vec2> mPizzaXZPos;
    int mCanDropPizzaTable = 0;
    std::vector<engine::Ref<RoadDown>> mRoadDownLs;
    glm::vec2 mRoadDownXZPos{0.0f};
    engine::Ref<engine::SceneObject> mPlayerTf;
    bool mIsPlayerIn = false;
    glm::vec2 mPlayerXZPos{0.0f};
    int mDirectorShowPizzaCount = 2;                 // stored in the template
    float mDirectorShowPizzaTime = 1.5f;             // stored in the template
    engine::Ref<engine::SceneObject> mReBirthParent; // stored in the template
    std::vector<engine::Ref<engine::SceneObject>> mRebirthTransArray;
    engine::Ref<engine::SceneObject> mRebirthTrans;
    // The level's template file, for messages ("Prefabs/level/level1.template");
    // set by the game manager before init. Empty: the object's name is used.
    std::string mSourceName;

    int DirectorShowPizzaCount() const { return mDirectorShowPizzaCount; }
    void setDirectorShowPizzaCount(int count) { mDirectorShowPizzaCount = count; }
    float DirectorShowPizzaTime() const { return mDirectorShowPizzaTime; }
    void setDirectorShowPizzaTime(float seconds) { mDirectorShowPizzaTime = seconds; }
    engine::SceneObject* RebirthTrans() const { return mRebirthTrans.get(); }
    void setRebirthTrans(engine::SceneObject* point) { mRebirthTrans = point; }

    // Called once by the game manager right after instantiation: captures
    // the table pizza points (before the tables rise) and the rebirth points.
    void init();
    // The current player (at start and after a continue) / none (a failure
    // by road-down): road-downs watch only a present player.
    void setPlay(engine::SceneObject& tf);
    void clearPlayer();
    // The player crossed the end line carrying pizzaCount pizzas: starts the
    // end approach, filling at most one pizza point per pizza. A level
    // without pizza points stops the approach at once.
    void setEndPizzaCount(int pizzaCount);
    void collectRoadDown(RoadDown* rd);
    glm::vec3 getTablePizzaPos(int pizzaPointIndex) const;
    float getTableUpDistance() const;
    glm::vec3 getDrftEndPoint() const;
    // Two zero vectors for an index that names no table.
    std::array<glm::vec3, 2> getBlastPos(int resultTableIndex) const;
    // The index in mResultTableLs of the table that holds pizza point
    // `pizzaPointIndex`, and whether that point is the table's first; -1
    // and false for an index that names no point.
    int tableOfPizzaPoint(int pizzaPointIndex) const;
    bool isFirstPointOfItsTable(int pizzaPointIndex) const;
    // Nothing for an index that names no table.
    void enableAllAnimator(int resultTableIndex);
    // nullptr when out of range.
    engine::SceneObject* getRebirthTrans(int index) const;
    int getRebirthTransCount() const;
    glm::vec3 getResultParentEulerAngles() const;
    // Broadcasts GameVictory; scheduled under this name 2 s after the end
    // approach stops.
    void BroadGameVictory();

    void onPhysicsStep() override;
    int physicsStepOrder() const override { return static_cast<int>(PhysicsStepOrder::Level); }

private:
    // Per pizza point of mTablePizzaPointLs: its table's index; set by init.
    std::vector<int> tableOfPoint_;

    void followEndPointMove();
    // Disables the main screen's settings button when it is the top view.
    void disableSettingButton();
    void checkRoadDown();
    std::string sourceName() const;
};
