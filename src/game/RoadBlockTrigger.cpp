/*
 * Passes entering colliders on through CheckBlock; exits are not reported.
 */
#include "game/RoadBlockTrigger.h"

#include "game/MyEvent.h"

void RoadBlockTrigger::onTriggerEnter(engine::Collider& other)
{
    MyEvent::Broadcast(EventId::CheckBlock, &other);
}
