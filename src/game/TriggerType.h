#pragma once
#include <cstdint>

// The kind of a track prop, carried with the prop in CheckEnterProp and
// CheckExitProp. Each value names the prop class that has it.
enum class TriggerType : std::int32_t {
    BrakeRoad = 0,
    SpeedUpRoad = 1,
    ChangePizzaNumber = 2,
    FlyFist = 3,
    RoadDown = 4,
};

// The number of kinds; stored values run from 0 to one less.
inline constexpr int kTriggerTypeCount = 5;

// "BrakeRoad" and so on; "TriggerType(<n>)" for a value without a name.
const char* triggerTypeName(TriggerType type);
