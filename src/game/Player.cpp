#include "game/Player.h"

#include "game/GameManager.h"
#include "game/PickedPizza.h"

// Scaffold: the bodies arrive with the player.
void Player::move() {}
bool Player::checkTouchPos() const { return false; }
void Player::speedUpMultipleDamp() {}
void Player::reachEndPoint() {}
void Player::driftMove() {}
void Player::fall() {}
void Player::dealEnterProp(PropTrigger*, TriggerType) {}
void Player::dealEixtProp(PropTrigger*, TriggerType) {}
void Player::pickUpPizza(engine::GameObject&) {}
void Player::addPizza(engine::GameObject&) {}
bool Player::isHave(const engine::GameObject&) const { return false; }
void Player::calcPizzaFixPos(engine::GameObject&) {}
void Player::setOnePizzaFixPos(engine::GameObject&, int) {}
void Player::setPizzaJoint(engine::GameObject&) {}
void Player::removeJointComponentByIndex(int) {}
void Player::blockPizza(engine::Collider*) {}
void Player::correctPizza() {}
void Player::beginPizzaFlyToTableUp() {}
void Player::flyToTable() {}
void Player::dropPizzaToTable(int) {}
void Player::onStart() {}
void Player::onPhysicsStep() {}
