#pragma once
#include "platform/core/Component.h"

// The end line's trigger volume. The game manager scores the run and starts
// the finale when the player's body crosses it.
//
// - trigger-enter hook: broadcasts CheckEndPoint with the collider that entered (any
//   collider: the player's body, its edge-check point, a pizza).
class EndLineTrigger final : public engine::Component {
public:
    void onTriggerEnter(engine::Collider& other) override;
};
