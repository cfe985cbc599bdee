/*
 * Turns each entry into the end line's volume into a CheckEndPoint broadcast.
 */
#include "game/EndLineTrigger.h"

#include "game/MyEvent.h"

void EndLineTrigger::onTriggerEnter(engine::Collider& other)
{
    MyEvent::Broadcast(EventId::CheckEndPoint, &other);
}
