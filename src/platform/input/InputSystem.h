#pragma once
#include "platform/core/EngineSystem.h"

namespace engine {

class InputScript;

// The loop's input step: applies the scripted events that are due, then
// settles everything the devices reported into this frame's touches and keys.
class InputSystem : public EngineSystem {
public:
    void setScript(InputScript* script) { script_ = script; }
    void readInput() override;

private:
    InputScript* script_ = nullptr;
};

} // namespace engine
