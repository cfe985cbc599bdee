#pragma once

namespace engine {

// What the loop needs of the machine it runs on: events in, time, a frame
// out. The headless device and the window device share everything above it.
class Device {
public:
    virtual ~Device() = default;
    // Handles pending window and OS events and feeds Input. Returns false
    // when the user asked to close the program.
    virtual bool pollEvents() = 0;
    // Unscaled seconds to advance this frame (headless: a fixed step).
    virtual float frameDelta() = 0;
    // While true (minimised, lost focus), the loop runs no frames.
    virtual bool isSuspended() const { return false; }
    // Called after each frame has rendered.
    virtual void present() {}
    // Called after present(): waits, if the device paces the loop, until the
    // next frame is due. The loop does not count this wait as frame time.
    virtual void pace() {}
    // GL draw calls of the last frame; 0 where nothing is drawn.
    virtual int drawCallsLastFrame() const { return 0; }
    // The device's own reason to end the run (for example, a screenshot taken).
    virtual bool finished() const { return false; }
    virtual bool isHeadless() const = 0;
};

} // namespace engine
