/*
 * Gives trigger kinds a printable name for messages.
 */
#include "game/TriggerType.h"

#include <string>

const char* triggerTypeName(TriggerType type)
{
    switch (type) {
    case TriggerType::BrakeRoad: return "BrakeRoad";
    case TriggerType::SpeedUpRoad: return "SpeedUpRoad";
    case TriggerType::ChangePizzaNumber: return "ChangePizzaNumber";
    case TriggerType::FlyFist: return "FlyFist";
    case TriggerType::RoadDown: return "RoadDown";
    }
    // Keeps the text alive after the return; the next unnamed value on the same thread overwrites
    // it. A value of 7 gives "TriggerType(7)".
    thread_local std::string unnamed;
    unnamed = "TriggerType(" + std::to_string(static_cast<int>(type)) + ")";
    return unnamed.c_str();
}
