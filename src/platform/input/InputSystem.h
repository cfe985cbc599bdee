#pragma once
#include "platform/core/EngineSystem.h"

namespace engine {

class InputRecorder;
class InputScript;
class TouchSource;

// The loop's input step: applies the scripted events that are due, lets the
// touch source (if any) feed its touches, then settles everything the
// devices reported into this frame's touches and keys, which the recorder
// (if any) then writes down.
// After each physics step it tells Input that the step has seen the touches.
class InputSystem : public EngineSystem {
public:
    void setScript(InputScript* script) { script_ = script; }
    // nullptr for none; the system does not own it.
    void setTouchSource(TouchSource* source) { source_ = source; }
    // Sees each frame's settled input; nullptr for none; not owned.
    void setRecorder(InputRecorder* recorder) { recorder_ = recorder; }
    void readInput() override;
    void simulate(float fixedDeltaTime) override;

private:
    InputScript* script_ = nullptr;
    TouchSource* source_ = nullptr;
    InputRecorder* recorder_ = nullptr;
};

} // namespace engine
