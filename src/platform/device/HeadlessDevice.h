#pragma once
#include "platform/device/Device.h"

#include <chrono>

namespace engine {

// No window and no sound device: frames advance by a fixed time so that a
// run with the same input and seed is the same, byte for byte. Unpaced
// (tests, replays) it runs as fast as it can; paced, each frame also waits
// for its share of real time, for a game that had to do without a window.
class HeadlessDevice : public Device {
public:
    explicit HeadlessDevice(float frameSeconds = 1.0f / 60.0f, bool paced = false)
        : frameSeconds_(frameSeconds), paced_(paced)
    {}
    bool pollEvents() override { return true; }
    float frameDelta() override;
    bool isHeadless() const override { return true; }

private:
    float frameSeconds_;
    bool paced_;
    std::chrono::steady_clock::time_point nextFrame_{};
};

} // namespace engine
