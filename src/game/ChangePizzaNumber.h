#pragma once
#include "game/PropTrigger.h"

// A gate that adds mChangeNumber pizzas to the player's stack (or, when
// negative, takes that many off the top) and then goes: each acts once.
// Hooks: those of PropTrigger. The player reads mChangeNumber, and destroys
// the gate, when the game manager hands it the prop.
class ChangePizzaNumber final : public PropTrigger {
public:
    // The most pizzas one gate adds or takes: a template asking for more is
    // refused, and a gate set from code to more adds or takes this many.
    static constexpr int maxChange = 100;

    int mChangeNumber = 5; // stored in the template: pizzas added (> 0) or removed (< 0)

    ChangePizzaNumber() : PropTrigger(TriggerType::ChangePizzaNumber) {}

    int ChangeNumber() const { return mChangeNumber; }
    void setChangeNumber(int change) { mChangeNumber = change; }
};
