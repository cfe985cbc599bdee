#pragma once
#include <cstdint>

// The events of the track and the game flow. The comment after each value
// gives the arguments its broadcasts carry, in order.
enum class EventId : std::int32_t {
    Unknown = 0,          // none
    CheckEdge = 1,        // the collider that entered the border
    CheckPickUp = 2,      // the collider that entered; the pizza's transform
    CheckBlock = 3,       // the collider that entered the road block
    CheckEndPoint = 4,    // the collider that entered the end line
    DropPizzaToTable = 5, // pizza point index (int)
    CheckEnterProp = 6,   // the prop; the collider that entered; the prop's TriggerType
    CheckExitProp = 7,    // the prop; the collider that left; the prop's TriggerType
    BornRoadDown = 8,     // the road-down prop
    HideStartGroup = 9,   // none
    GameVictory = 10,     // none
    GameFailed = 11,      // none
    Restart = 12,         // none
    Contiune = 13,        // none
    NextLevel = 14,       // none
    DestroyView = 15,     // none
    ShowBlast = 16,       // pizza index (int)
};

// "CheckEdge" and so on; "EventId(<n>)" for a value without a name.
const char* eventIdName(EventId id);
