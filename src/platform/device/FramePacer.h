#pragma once

namespace engine {

// Keeps a windowed loop from drawing faster than the display shows frames.
// A swap that waits for the display paces the loop by itself; where the swap
// returns at once (no vsync: Xvfb, some virtual machines, drivers that ignore
// the swap interval) the pacer makes up the rest of the frame by waiting.
//
// Frames are due on a fixed grid of `1 / refreshHz` seconds. A frame that
// ends early waits for its slot; a frame that ends late starts a new grid
// from now, so a stall is never followed by a burst of catch-up frames.
// GL- and clock-free: the caller hands in the time and does the waiting.
class FramePacer {
public:
    // Refresh rates outside this range (0 from a display that does not say,
    // or nonsense) fall back to defaultHz.
    static constexpr double defaultHz = 60.0;
    static constexpr double minHz = 24.0;
    static constexpr double maxHz = 360.0;

    explicit FramePacer(double refreshHz = defaultHz);

    // Seconds between frames.
    double period() const { return period_; }
    void setRefreshRate(double refreshHz);

    // Called when a frame has been shown, at `now` seconds of a monotonic
    // clock. Returns how long to wait before the next frame starts (0 when
    // the frame is already late or on time).
    double waitAfterFrame(double now);

private:
    double period_;
    double nextDue_ = 0.0;
    bool started_ = false;
};

} // namespace engine
