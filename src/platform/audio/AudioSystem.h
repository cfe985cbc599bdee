#pragma once
#include "platform/core/EngineSystem.h"

#include <memory>
#include <string>

namespace engine {

class AudioMixer;
class AudioOutput;

// Drives the mixer. Audio sources find the newest live system through
// current(); without one they keep their settings but play nothing.
//
// Headless (the default): no device is opened, and animate() advances every
// voice by the frame's unscaled time, so "is playing" turns false when a
// clip has ended, the same way as with a device. With a device (an
// AudioOutput) the device's thread renders in real time and animate() only
// frees finished voices.
// Neither way looks at the time scale: pausing the game does not pause
// audio, only the sources do.
class AudioSystem : public EngineSystem {
public:
    AudioSystem();
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The newest system still alive, whatever order systems die in;
    // nullptr when none is.
    static AudioSystem* current();

    AudioMixer& mixer() { return *mixer_; }

    // Plays through `output` from now on, the system owning it. False when
    // the output is null or could not be opened; the system then stays
    // headless. With a device already open it keeps that one and is true.
    bool openDevice(std::unique_ptr<AudioOutput> output);
    void closeDevice();
    bool hasDevice() const { return output_ != nullptr; }
    // The device's driver ("pulseaudio", "alsa", "dummy"), or "" headless.
    const std::string& driverName() const { return driver_; }

    void animate(float deltaTime, float unscaledDeltaTime) override;

private:
    std::unique_ptr<AudioMixer> mixer_;
    std::unique_ptr<AudioOutput> output_;
    std::string driver_;
    double pendingFrames_ = 0.0;
};

} // namespace engine
