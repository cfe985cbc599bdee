#include "game/PickedPizza.h"

// Scaffold: the bodies arrive with the tower and the delivery.
void PickedPizza::resetAngles(bool) {}
void PickedPizza::setBeforeMove(glm::vec3, int) {}
void PickedPizza::beginFlyUp(glm::vec3, int) {}
void PickedPizza::flyToTableUp() {}
void PickedPizza::setFlytoTablePointStartPos() {}
void PickedPizza::flyToTablePoint() {}
void PickedPizza::setToTablePoint() {}
void PickedPizza::onTriggerEnter(engine::Collider&) {}
