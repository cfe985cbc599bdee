#pragma once
#include "platform/core/EngineSystem.h"

namespace engine {

class InputScript;
class TouchSource;

// The loop's input step: applies the scripted events that are due, lets the
// touch source (if any) feed its touches, then settles everything the
// devices reported into this frame's touches and keys.
// After each physics step it tells Input that the step has seen the touches.
class InputSystem : public EngineSystem {
public:
    void setScript(InputScript* script) { script_ = script; }
    // nullptr for none; the system does not own it.
    void setTouchSource(TouchSource* source) { source_ = source; }
    void readInput() override;
    void simulate(float fixedDeltaTime) override;

private:
    InputScript* script_ = nullptr;
    TouchSource* source_ = nullptr;
};

} // namespace engine
