/*
 * Turns an event id into text through a table indexed by the enum's value, so the names must stay
 * in enum order without gaps.
 */
#include "game/EventId.h"

#include <array>
#include <string>

const char* eventIdName(EventId id)
{
    static constexpr std::array<const char*, 17> names{
        "Unknown",        "CheckEdge",     "CheckPickUp",  "CheckBlock",     "CheckEndPoint", "DropPizzaToTable",
        "CheckEnterProp", "CheckExitProp", "BornRoadDown", "HideStartGroup", "GameVictory",   "GameFailed",
        "Restart",        "Contiune",      "NextLevel",    "DestroyView",    "ShowBlast",
    };
    const auto index = static_cast<std::int32_t>(id);
    if (index >= 0 && index < static_cast<std::int32_t>(names.size()))
        return names[static_cast<std::size_t>(index)];
    // Holds the built text after the return; the pointer is good until this thread next asks for
    // an unnamed value.
    thread_local std::string unnamed;
    unnamed = "EventId(" + std::to_string(index) + ")";
    return unnamed.c_str();
}
