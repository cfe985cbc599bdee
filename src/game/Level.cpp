#include "game/Level.h"

#include "game/ResultTable.h"
#include "game/RoadDown.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

// The queries are whole; init, the end approach and the road-down check are
// a scaffold until the level arrives.
void Level::init() {}
void Level::setPlay(engine::GameObject& tf)
{
    mPlayerTf = tf;
    mIsPlayerIn = true;
}
void Level::clearPlayer()
{
    mPlayerTf.reset();
    mIsPlayerIn = false;
}
void Level::setEndPizzaCount(int) {}
void Level::collectRoadDown(RoadDown* rd)
{
    if (rd)
        mRoadDownLs.emplace_back(rd);
}
glm::vec3 Level::getTablePizzaPos(int pizzaPointIndex) const
{
    if (pizzaPointIndex < 0 || pizzaPointIndex >= static_cast<int>(mTablePizzaPointLs.size()))
        return glm::vec3(0.0f);
    return mTablePizzaPointLs[static_cast<std::size_t>(pizzaPointIndex)];
}
float Level::getTableUpDistance() const
{
    if (mTablePizzaPointTfLs.empty() || !mTablePizzaPointTfLs.front())
        return 0.0f;
    engine::Transform* table = mTablePizzaPointTfLs.front()->transform().parent();
    const ResultTable* owner = table ? table->gameObject().getComponent<ResultTable>() : nullptr;
    return owner ? owner->mUpDistance : 0.0f;
}
glm::vec3 Level::getDrftEndPoint() const
{
    return mDriftEndTf ? mDriftEndTf->transform().position() : glm::vec3(0.0f);
}
std::array<glm::vec3, 2> Level::getBlastPos(int) const { return {}; }
void Level::enableAllAnimator(int) {}
engine::GameObject* Level::getRebirthTrans(int index) const
{
    if (index < 0 || index >= static_cast<int>(mRebirthTransArray.size()))
        return nullptr;
    return mRebirthTransArray[static_cast<std::size_t>(index)].get();
}
int Level::getRebirthTransCount() const { return static_cast<int>(mRebirthTransArray.size()); }
glm::vec3 Level::getResultParentEulerAngles() const
{
    engine::Transform* parent = mEndFollowPoint ? mEndFollowPoint->transform().parent() : nullptr;
    return parent ? parent->eulerAngles() : glm::vec3(0.0f);
}
void Level::BroadGameVictory() {}
void Level::onPhysicsStep() {}
