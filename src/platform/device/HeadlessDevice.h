#pragma once
#include "platform/device/Device.h"

namespace engine {

// No window and no sound device: frames advance by a fixed time so that a
// run with the same input and seed is the same, byte for byte.
class HeadlessDevice : public Device {
public:
    explicit HeadlessDevice(float frameSeconds = 1.0f / 60.0f) : frameSeconds_(frameSeconds) {}
    bool pollEvents() override { return true; }
    float frameDelta() override { return frameSeconds_; }
    bool isHeadless() const override { return true; }

private:
    float frameSeconds_;
};

} // namespace engine
