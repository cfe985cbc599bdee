#include "platform/device/HeadlessDevice.h"

#include <thread>

namespace engine {

float HeadlessDevice::frameDelta()
{
    if (paced_) {
        using Clock = std::chrono::steady_clock;
        const auto now = Clock::now();
        if (nextFrame_ == Clock::time_point{} || now > nextFrame_ + std::chrono::milliseconds(250))
            nextFrame_ = now; // first frame, or far behind: do not try to catch up
        std::this_thread::sleep_until(nextFrame_);
        nextFrame_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(frameSeconds_));
    }
    return frameSeconds_;
}

} // namespace engine
