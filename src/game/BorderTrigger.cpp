/*
 * Passes each collider that enters the border on as a CheckEdge broadcast.
 */
#include "game/BorderTrigger.h"

#include "game/MyEvent.h"

void BorderTrigger::onTriggerEnter(engine::Collider& other)
{
    MyEvent::Broadcast(EventId::CheckEdge, &other);
}
