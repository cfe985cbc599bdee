#pragma once
#include "game/PropTrigger.h"

// A pad that speeds the player up on entry: the speed factor jumps to
// mMultiple and decays back to 1 in mMultipleDampTime one-second ticks.
// Hooks: those of PropTrigger. The player reads the fields when the game
// manager hands it the prop.
class SpeedUpRoad final : public PropTrigger {
public:
    float mMultiple = 2.0f;    // stored in the template: the factor given on entry
    int mMultipleDampTime = 3; // stored in the template: one-second decay ticks

    SpeedUpRoad() : PropTrigger(TriggerType::SpeedUpRoad) {}

    float Multiple() const { return mMultiple; }
    void setMultiple(float multiple) { mMultiple = multiple; }
    int MultipleDampTime() const { return mMultipleDampTime; }
    void setMultipleDampTime(int ticks) { mMultipleDampTime = ticks; }
};
