#include "game/Level.h"

#include "game/ResultTable.h"
#include "game/RoadDown.h"

// Scaffold: the bodies arrive with the level.
void Level::init() {}
void Level::setPlay(engine::GameObject&) {}
void Level::clearPlayer() {}
void Level::setEndPizzaCount(int) {}
void Level::collectRoadDown(RoadDown*) {}
glm::vec3 Level::getTablePizzaPos(int) const { return glm::vec3(0.0f); }
float Level::getTableUpDistance() const { return 0.0f; }
glm::vec3 Level::getDrftEndPoint() const { return glm::vec3(0.0f); }
std::array<glm::vec3, 2> Level::getBlastPos(int) const { return {}; }
void Level::enableAllAnimator(int) {}
engine::GameObject* Level::getRebirthTrans(int) const { return nullptr; }
int Level::getRebirthTransCount() const { return 0; }
glm::vec3 Level::getResultParentEulerAngles() const { return glm::vec3(0.0f); }
void Level::BroadGameVictory() {}
void Level::onPhysicsStep() {}
