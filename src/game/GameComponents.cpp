#include "game/GameComponents.h"

#include "game/BorderTrigger.h"
#include "game/BrakeRoad.h"
#include "game/CameraControl.h"
#include "game/ChangePizzaNumber.h"
#include "game/EndLineTrigger.h"
#include "game/FlyFist.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "game/PanDevice.h"
#include "game/PickedPizza.h"
#include "game/Player.h"
#include "game/PropTrigger.h"
#include "game/RoadBlockTrigger.h"
#include "game/ResultTable.h"
#include "game/RoadDown.h"
#include "game/SpeedUpRoad.h"
#include "game/TriggerType.h"
#include "platform/core/ComponentRegistry.h"
#include "services/IOSBrige.h"

#include <string>

namespace {

using engine::ComponentRegistry;

// An enumeration's stored number must be one of its `count` values.
ComponentRegistry::FieldCheck oneOf(int count, const char* what)
{
    return [count, what](const engine::FieldValue& value, std::string& problem) {
        const int v = std::get<int>(value);
        if (v >= 0 && v < count)
            return true;
        problem = std::string(what) + " must be 0 to " + std::to_string(count - 1) + ", not " + std::to_string(v);
        return false;
    };
}

// The player reads the fields of the class that mTriggerType names, so a
// prop must carry its own kind.
ComponentRegistry::FieldCheck kindOf(TriggerType kind)
{
    return [kind](const engine::FieldValue& value, std::string& problem) {
        const int v = std::get<int>(value);
        if (v == static_cast<int>(kind))
            return true;
        problem =
            std::string("a ") + triggerTypeName(kind) + " must have mTriggerType " +
            std::to_string(static_cast<int>(kind)) + " (" + triggerTypeName(kind) + "), not " + std::to_string(v) +
            (v >= 0 && v < kTriggerTypeCount ? std::string(" (") + triggerTypeName(static_cast<TriggerType>(v)) + ")"
                                             : std::string());
        return false;
    };
}

template <class Prop>
ComponentRegistry::Builder<Prop> addProp(const char* name, TriggerType kind)
{
    auto builder = ComponentRegistry::add<Prop>(name);
    builder.template inherit<PropTrigger>("PropTrigger").check("mTriggerType", kindOf(kind));
    return builder;
}

} // namespace

void registerGameComponents()
{
    ComponentRegistry::add<PanDevice>("PanDevice")
        .field("speed", &PanDevice::speed)
        .field("displace", &PanDevice::displace)
        .field("moveType", &PanDevice::moveType)
        .field("moveDirect", &PanDevice::moveDirect)
        .field("moveOnce", &PanDevice::moveOnce)
        .field("mHoldTime", &PanDevice::mHoldTime)
        .check("moveType", oneOf(2, "moveType"));

    ComponentRegistry::add<PropTrigger>("PropTrigger")
        .field("mTriggerType", &PropTrigger::mTriggerType)
        .check("mTriggerType", oneOf(kTriggerTypeCount, "mTriggerType"));
    addProp<BrakeRoad>("BrakeRoad", TriggerType::BrakeRoad).field("mPercent", &BrakeRoad::mPercent);
    addProp<SpeedUpRoad>("SpeedUpRoad", TriggerType::SpeedUpRoad)
        .field("mMultiple", &SpeedUpRoad::mMultiple)
        .field("mMultipleDampTime", &SpeedUpRoad::mMultipleDampTime);
    addProp<ChangePizzaNumber>("ChangePizzaNumber", TriggerType::ChangePizzaNumber)
        .field("mChangeNumber", &ChangePizzaNumber::mChangeNumber);
    addProp<FlyFist>("FlyFist", TriggerType::FlyFist).field("mForceDir", &FlyFist::mForceDir);
    addProp<RoadDown>("RoadDown", TriggerType::RoadDown)
        .field("mWillDownDistance", &RoadDown::mWillDownDistance)
        .field("mDownTf", &RoadDown::mDownTf);

    ComponentRegistry::add<BorderTrigger>("BorderTrigger");
    ComponentRegistry::add<RoadBlockTrigger>("RoadBlockTrigger");
    ComponentRegistry::add<EndLineTrigger>("EndLineTrigger");

    // The iPhone bridge, for a scene that places one.
    ComponentRegistry::add<IOSBrige>("IOSBrige");

    // The run. Only the fields a template stores are registered.
    ComponentRegistry::add<GameManager>("GameManager");
    ComponentRegistry::add<CameraControl>("CameraControl")
        .field("mTowerPullBack", &CameraControl::mTowerPullBack)
        .field("mTowerLookUp", &CameraControl::mTowerLookUp)
        .field("mEndFrameHeight", &CameraControl::mEndFrameHeight);
    ComponentRegistry::add<Player>("Player")
        .field("mCheckEdge", &Player::mCheckEdge)
        .field("mUseSpeed", &Player::mUseSpeed)
        .field("mChangeScale", &Player::mChangeScale)
        .field("mMaxRotateSpeed", &Player::mMaxRotateSpeed)
        .field("mPizzaHight", &Player::mPizzaHight)
        .field("mPzDropMinRange", &Player::mPzDropMinRange)
        .field("mPzDropMaxRange", &Player::mPzDropMaxRange)
        .field("mPzDropLostTime", &Player::mPzDropLostTime)
        .field("mDriftTime", &Player::mDriftTime)
        .field("mDropLost", &Player::mDropLost)
        .field("mPizzaJointStiffness", &Player::mPizzaJointStiffness)
        .field("mPizzaJointDamping", &Player::mPizzaJointDamping)
        .field("mPizzaSwayDamping", &Player::mPizzaSwayDamping);
    ComponentRegistry::add<PickedPizza>("PickedPizza")
        .field("mMoveUpDir", &PickedPizza::mMoveUpDir)
        .field("mUpCapFromTablePizza", &PickedPizza::mUpCapFromTablePizza)
        .field("mFlyToUpBaseSpeed", &PickedPizza::mFlyToUpBaseSpeed)
        .field("mFlyToUpTime", &PickedPizza::mFlyToUpTime)
        .field("mMoveToPointDir", &PickedPizza::mMoveToPointDir)
        .field("mFlyToPointSpeed", &PickedPizza::mFlyToPointSpeed)
        .field("mDropToCap", &PickedPizza::mDropToCap)
        .field("mPizzaBlockDownMass", &PickedPizza::mPizzaBlockDownMass);
    ComponentRegistry::add<ResultTable>("ResultTable")
        .field("mPizzaPointLs", &ResultTable::mPizzaPointLs)
        .field("mUpDistance", &ResultTable::mUpDistance)
        .field("mUpSpeed", &ResultTable::mUpSpeed);
    ComponentRegistry::add<Level>("Level")
        .field("mResultTableLs", &Level::mResultTableLs)
        .field("mEndFollowPoint", &Level::mEndFollowPoint)
        .field("mMoveDir", &Level::mMoveDir)
        .field("mSpeed", &Level::mSpeed)
        .field("mDriftEndTf", &Level::mDriftEndTf)
        .field("mStopMoveCap", &Level::mStopMoveCap)
        .field("mBeginDropCap", &Level::mBeginDropCap)
        .field("mBeginTableUpCap", &Level::mBeginTableUpCap)
        .field("mDirectorShowPizzaCount", &Level::mDirectorShowPizzaCount)
        .field("mDirectorShowPizzaTime", &Level::mDirectorShowPizzaTime)
        .field("mReBirthParent", &Level::mReBirthParent);
}
