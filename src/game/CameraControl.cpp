#include "game/CameraControl.h"

// Scaffold: the bodies arrive with the camera rig.
void CameraControl::init(engine::GameObject&) {}
void CameraControl::init(engine::GameObject&, bool) {}
void CameraControl::followPlayer() {}
void CameraControl::followEndPoint() {}
void CameraControl::follow(engine::GameObject&) {}
void CameraControl::onPhysicsStep() {}
