#pragma once

// The order the game's physics-step hooks run in within one step, whatever
// order their objects were made in: the player moves first, the level then
// judges the player's new place (end approach, road-downs), the delivery
// tables rise along the level's guide point, and the camera follows last.
enum class PhysicsStepOrder : int { Player = 1, Level = 2, ResultTable = 3, CameraControl = 4 };
