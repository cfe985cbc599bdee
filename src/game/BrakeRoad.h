#pragma once
#include "game/PropTrigger.h"

// A patch of road that slows the player while it is inside: the player runs
// at mPercent of its speed from entry until it leaves. Hooks: those of
// PropTrigger. The player reads mPercent when the game manager hands it the
// prop.
class BrakeRoad final : public PropTrigger {
public:
    float mPercent = 0.5f; // stored in the template: the speed factor inside

    BrakeRoad() : PropTrigger(TriggerType::BrakeRoad) {}

    float Percent() const { return mPercent; }
    void setPercent(float percent) { mPercent = percent; }
};
