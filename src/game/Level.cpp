/*
 * Runs the finale of a level and its falling road sections, and answers lookups about tables,
 * pizza points and rebirth points. init() flattens the tables' pizza points into parallel lists,
 * whose index the drop broadcast and the lookups share. setEndPizzaCount() reads those lists, so
 * it must come after init(); it picks how many points are filled and sets the flag that lets each
 * physics step move the guide. The guide stops near the last filled point and the victory is
 * scheduled. The road check runs in the same step, on the player given by setPlay() and dropped by
 * clearPlayer().
 */
#include "game/Level.h"

#include "game/GameManager.h"
#include "game/MyEvent.h"
#include "game/ResultTable.h"
#include "game/RoadDown.h"
#include "game/TrackCues.h"
#include "framework/ui/UIManager.h"
#include "platform/anim/Tweens.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "screens/ui_main.h"

#include <glm/geometric.hpp>

namespace {

// Distances below are measured on the ground plane, so a height difference between guide, player,
// pizza point and road section plays no part.
glm::vec2 xz(const glm::vec3& p)
{
    return {p.x, p.z};
}

// Seconds over which a fallen road section shrinks back to its own size
// before it is destroyed.
constexpr float roadDownLifetime = 3.0f;

} // namespace

std::string Level::sourceName() const
{
    return mSourceName.empty() ? "level '" + sceneObject().name() + "'" : mSourceName;
}

// Fills mTablePizzaPointLs, mTablePizzaPointTfLs and tableOfPoint_ in step, table after table, so
// one index fits all three. Two tables with 3 and 2 points give tableOfPoint_ 0, 0, 0, 1, 1. The
// lists are cleared first, so a second call does not double them; mRoadDownLs is left alone, so
// sections registered earlier stay.
void Level::init()
{
    mIsFollowEndPointMove = false;
    mTablePizzaPointLs.clear();
    mTablePizzaPointTfLs.clear();
    tableOfPoint_.clear();
    for (std::size_t t = 0; t < mResultTableLs.size(); ++t) {
        const ResultTable* table = mResultTableLs[t].get();
        if (!table) {
            engine::Log::error(sourceName() + ": mResultTableLs[" + std::to_string(t) + "] names no table");
            continue;
        }
        int points = 0;
        for (const auto& point : table->mPizzaPointLs) {
            // An empty entry is left out of all three lists, so a pizza index counts present
            // points and can differ from the position in the table's own list.
            if (!point)
                continue;
            mTablePizzaPointLs.push_back(point->transform().position());
            mTablePizzaPointTfLs.push_back(point);
            // The stored value is the place in mResultTableLs, so a skipped table does not shift
            // the indexes of those after it.
            tableOfPoint_.push_back(static_cast<int>(t));
            ++points;
        }
        if (points == 0)
            engine::Log::error(sourceName() + ": table '" + table->sceneObject().name() + "' (mResultTableLs[" +
                               std::to_string(t) + "]) has no pizza points; no pizza can be delivered to it");
    }
    mHaveTriggerDropLs.clear();
    mPizzaXZPos.clear();
    mRebirthTransArray.clear();
    if (mReBirthParent) {
        for (std::size_t i = 0; i < mReBirthParent->childCount(); ++i)
            mRebirthTransArray.emplace_back(mReBirthParent->child(i));
    }
    if (mRebirthTransArray.empty())
        engine::Log::error(sourceName() + ": " +
                           (mReBirthParent ? "mReBirthParent '" + mReBirthParent->name() + "' has no children"
                                           : std::string("no mReBirthParent")) +
                           ", so the level has no rebirth points; a continue puts the player back at its start");
}

void Level::setPlay(engine::SceneObject& tf)
{
    mPlayerTf = tf;
    mIsPlayerIn = true;
}

void Level::clearPlayer()
{
    mPlayerTf.reset();
    mIsPlayerIn = false;
}

// The count is clamped to the captured points: with 5 points, 7 pizzas fill 5 and -1 fills none.
// Both lists are rebuilt with one entry per filled point, because followEndPointMove() indexes
// them by the same i.
void Level::setEndPizzaCount(int pizzaCount)
{
    const int pointCount = static_cast<int>(mTablePizzaPointLs.size());
    const int n = pizzaCount < 0 ? 0 : (pizzaCount > pointCount ? pointCount : pizzaCount);
    mCanDropPizzaTable = n;
    mIsFollowEndPointMove = true;
    // At once, not in the next step: a pause pressed in the frames between
    // would freeze the drift while the end approach runs on.
    disableSettingButton();
    mHaveTriggerDropLs.clear();
    mPizzaXZPos.clear();
    for (int i = 0; i < n; ++i) {
        mHaveTriggerDropLs.push_back(false);
        mPizzaXZPos.push_back(xz(mTablePizzaPointLs[static_cast<std::size_t>(i)]));
    }
    // With nothing to fill, one target is still pushed, because the stop test in
    // followEndPointMove() needs a position to compare with. mHaveTriggerDropLs stays empty; the
    // branch for zero pizzas does not read it.
    if (n == 0) {
        // The guide point stops at the first table; a level without tables
        // stops it where it stands.
        if (pointCount > 0)
            mPizzaXZPos.push_back(xz(mTablePizzaPointLs.front()));
        else
            mPizzaXZPos.push_back(mEndFollowPoint ? xz(mEndFollowPoint->transform().position()) : glm::vec2(0.0f));
    }
}

void Level::collectRoadDown(RoadDown* rd)
{
    if (rd)
        mRoadDownLs.emplace_back(rd);
}

// Gives the position captured by init(), not the live one, so a table that has risen since does
// not change the answer. An index out of range gives the zero vector.
glm::vec3 Level::getTablePizzaPos(int pizzaPointIndex) const
{
    if (pizzaPointIndex < 0 || pizzaPointIndex >= static_cast<int>(mTablePizzaPointLs.size()))
        return glm::vec3(0.0f);
    return mTablePizzaPointLs[static_cast<std::size_t>(pizzaPointIndex)];
}

// Only the first captured point is asked, so one distance stands for all tables. The point must be
// a direct child of the object that carries the ResultTable; otherwise the result is 0.
float Level::getTableUpDistance() const
{
    if (mTablePizzaPointTfLs.empty() || !mTablePizzaPointTfLs.front())
        return 0.0f;
    engine::Transform* table = mTablePizzaPointTfLs.front()->transform().parent();
    const ResultTable* owner = table ? table->sceneObject().getComponent<ResultTable>() : nullptr;
    return owner ? owner->mUpDistance : 0.0f;
}

glm::vec3 Level::getDrftEndPoint() const
{
    return mDriftEndTf ? mDriftEndTf->transform().position() : glm::vec3(0.0f);
}

std::array<glm::vec3, 2> Level::getBlastPos(int resultTableIndex) const
{
    if (resultTableIndex < 0 || resultTableIndex >= static_cast<int>(mResultTableLs.size()))
        return {};
    const ResultTable* table = mResultTableLs[static_cast<std::size_t>(resultTableIndex)].get();
    return table ? table->getBlastPos() : std::array<glm::vec3, 2>{};
}

int Level::tableOfPizzaPoint(int pizzaPointIndex) const
{
    if (pizzaPointIndex < 0 || pizzaPointIndex >= static_cast<int>(tableOfPoint_.size()))
        return -1;
    return tableOfPoint_[static_cast<std::size_t>(pizzaPointIndex)];
}

// Points of one table are neighbours in the list, so a change of table marks a first point. With
// tableOfPoint_ 0, 0, 0, 1, 1, index 3 is a first point and index 4 is not.
bool Level::isFirstPointOfItsTable(int pizzaPointIndex) const
{
    const int table = tableOfPizzaPoint(pizzaPointIndex);
    return table >= 0 && (pizzaPointIndex == 0 || tableOfPizzaPoint(pizzaPointIndex - 1) != table);
}

void Level::enableAllAnimator(int resultTableIndex)
{
    if (resultTableIndex < 0 || resultTableIndex >= static_cast<int>(mResultTableLs.size()))
        return;
    if (ResultTable* table = mResultTableLs[static_cast<std::size_t>(resultTableIndex)].get())
        table->enableAllAnimator(true);
}

engine::SceneObject* Level::getRebirthTrans(int index) const
{
    if (index < 0 || index >= static_cast<int>(mRebirthTransArray.size()))
        return nullptr;
    return mRebirthTransArray[static_cast<std::size_t>(index)].get();
}

int Level::getRebirthTransCount() const
{
    return static_cast<int>(mRebirthTransArray.size());
}

glm::vec3 Level::getResultParentEulerAngles() const
{
    engine::Transform* parent = mEndFollowPoint ? mEndFollowPoint->transform().parent() : nullptr;
    return parent ? parent->eulerAngles() : glm::vec3(0.0f);
}

void Level::BroadGameVictory()
{
    MyEvent::Broadcast(EventId::GameVictory);
}

// The end approach first, then the road-down check.
void Level::onPhysicsStep()
{
    followEndPointMove();
    checkRoadDown();
}

void Level::disableSettingButton()
{
    // The settings button would pause a finale that no longer waits for the
    // player; only the main screen has one.
    if (qvo::UI::UIManager::current()) {
        if (engine::SceneObject* top = qvo::UI::UIManager::GetCurrViewObj()) {
            if (ui_main* main = top->getComponent<ui_main>())
                main->disablesSettingButton();
        }
    }
}

// One step of the finale. With the default caps and a guide moving along z from 0 towards a single
// point at z 20, the table starts to rise once the guide is past 5, and past 15 the pizza is
// dropped and the guide stops.
void Level::followEndPointMove()
{
    if (!mIsFollowEndPointMove || !mEndFollowPoint)
        return;
    engine::Transform& guide = mEndFollowPoint->transform();
    // The direction is used as it stands, in the guide's own axes, so a mMoveDir longer than 1
    // also makes the guide faster.
    guide.translate(mMoveDir * mSpeed * engine::Time::fixedDeltaTime(), engine::Space::Self);
    mEndFollowPointXZPos = xz(guide.position());

    disableSettingButton();

    if (mCanDropPizzaTable > 0) {
        for (int i = 0; i < mCanDropPizzaTable; ++i) {
            const std::size_t at = static_cast<std::size_t>(i);
            const float d = glm::distance(mEndFollowPointXZPos, mPizzaXZPos[at]);
            // Only the last filled point ends the approach. The flag is cleared before scheduling,
            // so later steps return early and the victory is scheduled once. The loop still
            // finishes this step, which lets the last pizza drop when both caps are equal; with
            // mBeginDropCap below mStopMoveCap the guide could stop before that drop.
            if (d < mStopMoveCap && i == mCanDropPizzaTable - 1) {
                mIsFollowEndPointMove = false;
                schedule("BroadGameVictory", 2.0f, [this] { BroadGameVictory(); });
            }
            // These calls repeat in each step while the guide is in reach, and for each filled
            // point of the same table.
            if (d < mBeginTableUpCap && mTablePizzaPointTfLs[at]) {
                if (engine::Transform* holder = mTablePizzaPointTfLs[at]->transform().parent()) {
                    holder->sceneObject().setActive(true);
                    if (ResultTable* table = holder->sceneObject().getComponent<ResultTable>())
                        table->setIsBeginUp(true);
                }
            }
            // The flag limits each point to one broadcast, though the guide stays within the cap
            // for many steps. The index sent is the one getTablePizzaPos() and tableOfPizzaPoint()
            // take.
            if (!mHaveTriggerDropLs[at] && d < mBeginDropCap) {
                mHaveTriggerDropLs[at] = true;
                MyEvent::Broadcast(EventId::DropPizzaToTable, i);
            }
        }
    } else if (!mPizzaXZPos.empty() && glm::distance(mEndFollowPointXZPos, mPizzaXZPos.front()) < mStopMoveCap) {
        mIsFollowEndPointMove = false;
        schedule("BroadGameVictory", 2.0f, [this] { BroadGameVictory(); });
    }
}

void Level::checkRoadDown()
{
    const GameManager* manager = GameManager::Instance();
    if ((manager && manager->IsGameEnd()) || !mIsPlayerIn || !mPlayerTf)
        return;
    mPlayerXZPos = xz(mPlayerTf->transform().position());
    for (const engine::Ref<RoadDown>& ref : mRoadDownLs) {
        RoadDown* rd = ref.get();
        if (!rd || rd->IsHaveDown())
            continue;
        engine::SceneObject* section = rd->DownTf().get();
        if (!section)
            continue;
        mRoadDownXZPos = xz(section->transform().position());
        // A section falls only when the player is strictly nearer than its own distance; at
        // exactly that distance it stays.
        if (glm::distance(mRoadDownXZPos, mPlayerXZPos) >= rd->WillDownDistance())
            continue;
        // Marked before anything else happens, so later steps skip this section and its cue, tween
        // and trap are started once.
        rd->setIsHaveDown(true);
        TrackCues::roadDown(world(), section->transform().position());
        if (auto* body = section->getComponent<engine::RigidBody>())
            body->setUseGravity(true);
        // The tween ends seconds later, so the handler holds a Ref instead of the raw pointer and
        // does nothing if that yields no object by then.
        engine::Ref<engine::SceneObject> falling(section);
        engine::Tweens::scaleTo(section->transform(), glm::vec3(1.0f), roadDownLifetime).onComplete([falling] {
            if (engine::SceneObject* o = falling.get())
                o->world().destroy(*o);
        });
        if (auto* trap = rd->getComponent<engine::BoxCollider>())
            trap->setEnabled(true);
    }
}
