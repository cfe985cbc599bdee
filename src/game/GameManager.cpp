#include "game/GameManager.h"

#include "game/CameraControl.h"
#include "game/Level.h"
#include "game/Player.h"

engine::Ref<GameManager> GameManager::mInstance;

// The level forwards are whole; the rest is a scaffold until the game
// manager arrives.
void GameManager::stopGame() { mIsStopGame = true; }
void GameManager::resumeGame() { mIsStopGame = false; }
void GameManager::showFailedView() {}
void GameManager::calsulateRebirthPoint(glm::vec3) {}
void GameManager::setEndPizzaCount(int) {}
void GameManager::calcLevelScore(int) {}
void GameManager::dealDropPizzaToTable(int pizzaPointIndex)
{
    if (Player* player = mPlayer.get())
        player->dropPizzaToTable(pizzaPointIndex);
}
void GameManager::nextLevel() {}
bool GameManager::isLastLevel() const { return false; }
void GameManager::GameRestart() {}
void GameManager::GameContiune() {}
void GameManager::showInterstitialAds() {}
glm::vec3 GameManager::getTablePizzaPos(int pizzaPointIndex) const
{
    return mLevel ? mLevel->getTablePizzaPos(pizzaPointIndex) : glm::vec3(0.0f);
}
float GameManager::getTableUpDistance() const { return mLevel ? mLevel->getTableUpDistance() : 0.0f; }
glm::vec3 GameManager::getDrftEndPoint() const { return mLevel ? mLevel->getDrftEndPoint() : glm::vec3(0.0f); }
int GameManager::getDirectorShowPizzaCount() const { return mLevel ? mLevel->DirectorShowPizzaCount() : 0; }
float GameManager::getDirectorShowPizzaTime() const { return mLevel ? mLevel->DirectorShowPizzaTime() : 0.0f; }
glm::vec3 GameManager::getResultParentEulerAngles() const
{
    return mLevel ? mLevel->getResultParentEulerAngles() : glm::vec3(0.0f);
}
void GameManager::checkEdge(engine::Collider*) {}
void GameManager::pickUp(engine::Collider*, engine::Transform*) {}
void GameManager::block(engine::Collider*) {}
void GameManager::dealEndPoint(engine::Collider*) {}
void GameManager::dealEnterProp(PropTrigger*, engine::Collider*, TriggerType) {}
void GameManager::dealEixtProp(PropTrigger*, engine::Collider*, TriggerType) {}
void GameManager::collectRoadDown(RoadDown*) {}
void GameManager::GameVictory() {}
void GameManager::GameFaild() {}
void GameManager::showBlast(int) {}
void GameManager::onCreate()
{
    mInstance = this;
    mGameManager = getComponent<GameManager>();
    isGameStart = false;
}
void GameManager::onStart() {}
void GameManager::onDestroy()
{
    if (mInstance.get() == this)
        mInstance.reset();
}
