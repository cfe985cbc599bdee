#include "game/GameManager.h"

#include "game/CameraControl.h"
#include "game/Level.h"
#include "game/Player.h"

engine::Ref<GameManager> GameManager::mInstance;

// Scaffold: the bodies arrive with the game manager.
void GameManager::stopGame() {}
void GameManager::resumeGame() {}
void GameManager::showFailedView() {}
void GameManager::calsulateRebirthPoint(glm::vec3) {}
void GameManager::setEndPizzaCount(int) {}
void GameManager::calcLevelScore(int) {}
void GameManager::dealDropPizzaToTable(int) {}
void GameManager::nextLevel() {}
bool GameManager::isLastLevel() const { return false; }
void GameManager::GameRestart() {}
void GameManager::GameContiune() {}
void GameManager::showInterstitialAds() {}
glm::vec3 GameManager::getTablePizzaPos(int) const { return glm::vec3(0.0f); }
float GameManager::getTableUpDistance() const { return 0.0f; }
glm::vec3 GameManager::getDrftEndPoint() const { return glm::vec3(0.0f); }
int GameManager::getDirectorShowPizzaCount() const { return 0; }
float GameManager::getDirectorShowPizzaTime() const { return 0.0f; }
glm::vec3 GameManager::getResultParentEulerAngles() const { return glm::vec3(0.0f); }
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
void GameManager::onCreate() {}
void GameManager::onStart() {}
void GameManager::onDestroy() {}
