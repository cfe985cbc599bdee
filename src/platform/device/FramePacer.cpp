#include "platform/device/FramePacer.h"

#include <cmath>

namespace engine {

FramePacer::FramePacer(double refreshHz) : period_(1.0 / defaultHz)
{
    setRefreshRate(refreshHz);
}

void FramePacer::setRefreshRate(double refreshHz)
{
    const bool sensible = std::isfinite(refreshHz) && refreshHz >= minHz && refreshHz <= maxHz;
    period_ = 1.0 / (sensible ? refreshHz : defaultHz);
}

double FramePacer::waitAfterFrame(double now)
{
    if (!started_ || now >= nextDue_) {
        // First frame, or late: the next slot is a whole period from now.
        started_ = true;
        nextDue_ = now + period_;
        return 0.0;
    }
    const double wait = nextDue_ - now;
    nextDue_ += period_;
    return wait;
}

} // namespace engine
