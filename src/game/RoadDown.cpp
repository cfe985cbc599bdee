/*
 * Announces the road section from its start hook, passing itself along.
 */
#include "game/RoadDown.h"

#include "game/MyEvent.h"

void RoadDown::onStart()
{
    MyEvent::Broadcast(EventId::BornRoadDown, this);
}
