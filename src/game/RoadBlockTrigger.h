#pragma once
#include "platform/core/Component.h"

// A road block's trigger volume. The game manager passes every collider
// that enters it to the player, which knocks off the pizzas at and above a
// pizza that hit it.
//
// - trigger-enter hook: broadcasts CheckBlock with the collider that entered (any
//   collider: the player's body, its edge-check point, a pizza).
class RoadBlockTrigger final : public engine::Component {
public:
    void onTriggerEnter(engine::Collider& other) override;
};
