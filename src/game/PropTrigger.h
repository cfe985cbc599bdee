#pragma once
#include "game/TriggerType.h"
#include "platform/core/Component.h"

// Base of the track props (BrakeRoad, SpeedUpRoad, ChangePizzaNumber,
// FlyFist, RoadDown). It reports every collider that enters or leaves the
// trigger collider on its own object, whatever the collider belongs to; the
// game manager keeps the contacts of the player's body and hands the prop to
// the player, which dispatches on mTriggerType and reads the fields of the
// class that value names.
//
// - trigger-enter hook: broadcasts CheckEnterProp (this prop, the collider, mTriggerType).
// - trigger-exit hook: broadcasts CheckExitProp (this prop, the collider, mTriggerType).
class PropTrigger : public engine::Component {
public:
    // Stored in the template. Each prop class starts with its own kind, and
    // a template that stores another is refused when it is read.
    TriggerType mTriggerType = TriggerType::BrakeRoad;

    PropTrigger() = default;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

protected:
    explicit PropTrigger(TriggerType kind) : mTriggerType(kind) {}
};
