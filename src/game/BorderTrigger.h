#pragma once
#include "platform/core/Component.h"

// A trigger volume along an edge of the road. The game manager fails the run
// when the player's edge-check point enters it before the end line.
//
// - trigger-enter hook: broadcasts CheckEdge with the collider that entered (any
//   collider: the player's body, its edge-check point, a pizza).
class BorderTrigger final : public engine::Component {
public:
    void onTriggerEnter(engine::Collider& other) override;
};
