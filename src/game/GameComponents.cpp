/*
 * Registers the game's component classes by name and ties named template fields to their members,
 * with limits on many of the values. registerGameComponents() makes all the entries, and prop
 * classes pass through addProp(), which adds the PropTrigger fields and a check that the stored
 * kind fits the class. The quoted names are the link to stored templates, so renaming a member in
 * C++ leaves templates valid as long as its string stays the same.
 */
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

#include <glm/geometric.hpp>

#include <string>

namespace {

using engine::ComponentRegistry;

// The player reads the fields of the class that mTriggerType names, so a
// prop must carry its own kind.
ComponentRegistry::FieldCheck kindOf(TriggerType kind)
{
    // The kind is captured by value because the check outlives this call. A value that passes
    // leaves the problem text untouched.
    return [kind](const engine::FieldValue& value, std::string& problem) {
        const int v = std::get<int>(value);
        if (v == static_cast<int>(kind))
            return true;
        // The message gives both numbers with their names. A stored value outside 0 to
        // kTriggerTypeCount - 1 is printed as a bare number, so it is never cast to a TriggerType
        // and looked up.
        problem =
            std::string("a ") + triggerTypeName(kind) + " must have mTriggerType " +
            std::to_string(static_cast<int>(kind)) + " (" + triggerTypeName(kind) + "), not " + std::to_string(v) +
            (v >= 0 && v < kTriggerTypeCount ? std::string(" (") + triggerTypeName(static_cast<TriggerType>(v)) + ")"
                                             : std::string());
        return false;
    };
}

// Registers a prop class together with what it shares with PropTrigger, and returns the builder so
// the caller can chain the class's own fields. The kind passed here should be the one the class
// gives to PropTrigger in its constructor; otherwise the check would refuse the class's own
// default.
template <class Prop>
ComponentRegistry::Builder<Prop> addProp(const char* name, TriggerType kind)
{
    auto builder = ComponentRegistry::add<Prop>(name);
    // The word "template" is needed because the builder's type depends on Prop; without it the "<"
    // would parse as a comparison.
    builder.template inherit<PropTrigger>("PropTrigger").check("mTriggerType", kindOf(kind));
    return builder;
}

} // namespace

// A new member that templates should set needs its own field line here, under the exact string the
// templates use. Its limits and checks are attached by that same string, so the strings in one
// chain must match.
void registerGameComponents()
{
    // The limits on moveDirect run to both sides of zero, so a direction can be negative, while
    // speed and displace cannot. The moveType limit at the end of the chain admits just 0 and 1.
    ComponentRegistry::add<PanDevice>("PanDevice")
        .field("speed", &PanDevice::speed)
        .range("speed", 0, 1000)
        .field("displace", &PanDevice::displace)
        .range("displace", 0, 10000)
        .field("moveType", &PanDevice::moveType)
        .field("moveDirect", &PanDevice::moveDirect)
        .range("moveDirect", -1000, 1000)
        .field("moveOnce", &PanDevice::moveOnce)
        .field("mHoldTime", &PanDevice::mHoldTime)
        .range("mHoldTime", 0, 60)
        .range("moveType", 0, 1);

    // Kinds count from 0, so the highest one is kTriggerTypeCount - 1; the count itself is not a
    // kind. This limit accepts any kind, and addProp() narrows it to a single one for each prop
    // class.
    ComponentRegistry::add<PropTrigger>("PropTrigger")
        .field("mTriggerType", &PropTrigger::mTriggerType)
        .range("mTriggerType", 0, kTriggerTypeCount - 1);
    // The factor stops at 0.05 rather than 0 because the player runs at this share of its speed:
    // zero would hold it still inside the patch, where it could never leave. At 1 the patch has no
    // effect.
    addProp<BrakeRoad>("BrakeRoad", TriggerType::BrakeRoad)
        .field("mPercent", &BrakeRoad::mPercent)
        .range("mPercent", 0.05, 1);
    addProp<SpeedUpRoad>("SpeedUpRoad", TriggerType::SpeedUpRoad)
        .field("mMultiple", &SpeedUpRoad::mMultiple)
        .range("mMultiple", 1, 10)
        .field("mMultipleDampTime", &SpeedUpRoad::mMultipleDampTime)
        .range("mMultipleDampTime", 0, 60);
    // Both limits come from the class's constant, so changing maxChange moves them together. With
    // 100, a stored -100 is accepted and 101 is refused.
    addProp<ChangePizzaNumber>("ChangePizzaNumber", TriggerType::ChangePizzaNumber)
        .field("mChangeNumber", &ChangePizzaNumber::mChangeNumber)
        .range("mChangeNumber", -ChangePizzaNumber::maxChange, ChangePizzaNumber::maxChange);
    // The limits are symmetric because the force is given in world axes and may push either way
    // along each.
    addProp<FlyFist>("FlyFist", TriggerType::FlyFist)
        .field("mForceDir", &FlyFist::mForceDir)
        .range("mForceDir", -10000, 10000);
    // The distance has an upper and a lower limit, while mDownTf is registered without any.
    addProp<RoadDown>("RoadDown", TriggerType::RoadDown)
        .field("mWillDownDistance", &RoadDown::mWillDownDistance)
        .range("mWillDownDistance", 0, 1000)
        .field("mDownTf", &RoadDown::mDownTf);

    // These three triggers register no fields: a template can place them but has nothing to set on
    // them.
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
    // Each limit looks at one field alone. Nothing here compares mPzDropMinRange with
    // mPzDropMaxRange, so keeping them in order is up to the template. mUseSpeed starts at 0.1,
    // which rules out a player with no speed.
    ComponentRegistry::add<Player>("Player")
        .field("mCheckEdge", &Player::mCheckEdge)
        .field("mUseSpeed", &Player::mUseSpeed)
        .range("mUseSpeed", 0.1, 100)
        .field("mChangeScale", &Player::mChangeScale)
        .range("mChangeScale", 0, 1000)
        .field("mMaxRotateSpeed", &Player::mMaxRotateSpeed)
        .range("mMaxRotateSpeed", 0, 10000)
        .field("mPizzaHight", &Player::mPizzaHight)
        .range("mPizzaHight", 0, 10)
        .field("mPzDropMinRange", &Player::mPzDropMinRange)
        .range("mPzDropMinRange", 0, 100000)
        .field("mPzDropMaxRange", &Player::mPzDropMaxRange)
        .range("mPzDropMaxRange", 0, 100000)
        .field("mPzDropLostTime", &Player::mPzDropLostTime)
        .range("mPzDropLostTime", 0, 60)
        .field("mDriftTime", &Player::mDriftTime)
        .range("mDriftTime", 0, 60)
        .field("mDropLost", &Player::mDropLost)
        .range("mDropLost", 0, 1000)
        .field("mPizzaJointStiffness", &Player::mPizzaJointStiffness)
        .range("mPizzaJointStiffness", 0, 1000000)
        .field("mPizzaJointDamping", &Player::mPizzaJointDamping)
        .range("mPizzaJointDamping", 0, 100000)
        .field("mPizzaJointHalving", &Player::mPizzaJointHalving)
        .range("mPizzaJointHalving", 0, 1000)
        .field("mPizzaSwayDamping", &Player::mPizzaSwayDamping)
        .range("mPizzaSwayDamping", 0, 100);
    // mFlyToPointSpeed must be at least 0.01, whereas mFlyToUpBaseSpeed and the times may be 0.
    // The two direction fields and mGlideArc also accept negative values.
    ComponentRegistry::add<PickedPizza>("PickedPizza")
        .field("mMoveUpDir", &PickedPizza::mMoveUpDir)
        .range("mMoveUpDir", -100, 100)
        .field("mUpCapFromTablePizza", &PickedPizza::mUpCapFromTablePizza)
        .range("mUpCapFromTablePizza", 0, 1000)
        .field("mFlyToUpBaseSpeed", &PickedPizza::mFlyToUpBaseSpeed)
        .range("mFlyToUpBaseSpeed", 0, 1000)
        .field("mFlyToUpTime", &PickedPizza::mFlyToUpTime)
        .range("mFlyToUpTime", 0, 60)
        .field("mMoveToPointDir", &PickedPizza::mMoveToPointDir)
        .range("mMoveToPointDir", -100, 100)
        .field("mFlyToPointSpeed", &PickedPizza::mFlyToPointSpeed)
        .range("mFlyToPointSpeed", 0.01, 1000)
        .field("mDropToCap", &PickedPizza::mDropToCap)
        .range("mDropToCap", 0, 100)
        .field("mGlideTime", &PickedPizza::mGlideTime)
        .range("mGlideTime", 0, 60)
        .field("mGlideArc", &PickedPizza::mGlideArc)
        .range("mGlideArc", -100, 100)
        .field("mPizzaBlockDownMass", &PickedPizza::mPizzaBlockDownMass)
        .range("mPizzaBlockDownMass", 0, 10000);
    // mUpSpeed has a small positive minimum, so a template cannot store a table speed of zero;
    // mUpDistance may be 0.
    ComponentRegistry::add<ResultTable>("ResultTable")
        .field("mPizzaPointLs", &ResultTable::mPizzaPointLs)
        .field("mUpDistance", &ResultTable::mUpDistance)
        .range("mUpDistance", 0, 1000)
        .field("mUpSpeed", &ResultTable::mUpSpeed)
        .range("mUpSpeed", 0.01, 1000);
    // mMoveDir carries two rules, a range and a check, because the range alone would let a zero
    // vector through. The three cap distances are limited one by one and not compared with each
    // other.
    ComponentRegistry::add<Level>("Level")
        .field("mResultTableLs", &Level::mResultTableLs)
        .field("mEndFollowPoint", &Level::mEndFollowPoint)
        .field("mMoveDir", &Level::mMoveDir)
        .range("mMoveDir", -1, 1)
        .check("mMoveDir",
               [](const engine::FieldValue& value, std::string& problem) {
                   // The vector need not have length 1: (1, 0, 1) passes at about 1.41, while
                   // (0.0005, 0, 0) is refused as too short to give a direction. NaN fails the
                   // comparison and is refused too.
                   if (glm::length(std::get<glm::vec3>(value)) > 1e-3f)
                       return true;
                   // The text is set only on refusal, the same contract that kindOf() follows.
                   problem = "mMoveDir must point somewhere; the guide would never reach the tables";
                   return false;
               })
        .field("mSpeed", &Level::mSpeed)
        .range("mSpeed", 0.1, 100)
        .field("mDriftEndTf", &Level::mDriftEndTf)
        .field("mStopMoveCap", &Level::mStopMoveCap)
        .range("mStopMoveCap", 0, 1000)
        .field("mBeginDropCap", &Level::mBeginDropCap)
        .range("mBeginDropCap", 0, 1000)
        .field("mBeginTableUpCap", &Level::mBeginTableUpCap)
        .range("mBeginTableUpCap", 0, 1000)
        .field("mDirectorShowPizzaCount", &Level::mDirectorShowPizzaCount)
        .range("mDirectorShowPizzaCount", 0, 10000)
        .field("mDirectorShowPizzaTime", &Level::mDirectorShowPizzaTime)
        .range("mDirectorShowPizzaTime", 0, 60)
        .field("mReBirthParent", &Level::mReBirthParent);
}
