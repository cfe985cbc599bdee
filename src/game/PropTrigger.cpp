/*
 * Turns both trigger hooks into broadcasts without filtering, so telling the player's body from
 * other colliders falls to the listeners.
 */
#include "game/PropTrigger.h"

#include "game/MyEvent.h"

void PropTrigger::onTriggerEnter(engine::Collider& other)
{
    MyEvent::Broadcast(EventId::CheckEnterProp, this, &other, mTriggerType);
}

void PropTrigger::onTriggerExit(engine::Collider& other)
{
    MyEvent::Broadcast(EventId::CheckExitProp, this, &other, mTriggerType);
}
