#pragma once
#include "platform/core/EngineSystem.h"

namespace engine {

class InputScript;

// The loop's input step: applies the scripted events that are due, then
// settles everything the devices reported into this frame's touches and keys.
// After each physics step it tells Input that the step has seen the touches.
class InputSystem : public EngineSystem {
public:
    void setScript(InputScript* script) { script_ = script; }
    void readInput() override;
    void simulate(float fixedDeltaTime) override;

private:
    InputScript* script_ = nullptr;
};

} // namespace engine
