#include "game/ResultTable.h"

// Scaffold: the bodies arrive with the delivery.
void ResultTable::enableAllAnimator(bool) {}
void ResultTable::onStart() {}
void ResultTable::onPhysicsStep() {}
