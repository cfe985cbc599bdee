#pragma once
#include "game/PropTrigger.h"

#include <glm/glm.hpp>

// A fist that punches the player on every entry: mForceDir (world axes) is
// applied once to the player's body, whose gravity is on from then on.
// Hooks: those of PropTrigger. The player reads mForceDir when the game
// manager hands it the prop.
class FlyFist final : public PropTrigger {
public:
    glm::vec3 mForceDir{0.0f}; // stored in the template: the force, world axes

    FlyFist() : PropTrigger(TriggerType::FlyFist) {}

    glm::vec3 ForceDir() const { return mForceDir; }
    void setForceDir(const glm::vec3& force) { mForceDir = force; }
};
