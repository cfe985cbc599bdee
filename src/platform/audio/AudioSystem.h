#pragma once
#include "platform/core/EngineSystem.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class AudioMixer;

// Drives the mixer. Audio sources find the newest live system through
// current(); without one they keep their settings but play nothing.
//
// Headless (the default): no device is opened, and animate() advances every
// voice by the frame's unscaled time, so "is playing" turns false when a
// clip has ended, the same way as with a device. With a device the SDL audio
// callback renders in real time and animate() only frees finished voices.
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

    // Opens the default SDL audio device (48 kHz float stereo; SDL converts
    // if the card wants another format). With no usable sound card (CI,
    // Xvfb) it falls back to SDL's "dummy" driver with one warning. Returns
    // false, with an error, only when even that fails; the system then stays
    // headless.
    bool openDevice();
    void closeDevice();
    bool hasDevice() const { return device_ != 0; }
    // The SDL driver in use ("pulseaudio", "alsa", "dummy"), or "" headless.
    const std::string& driverName() const { return driver_; }

    void animate(float deltaTime, float unscaledDeltaTime) override;

private:
    bool tryOpen(std::string& error);

    std::unique_ptr<AudioMixer> mixer_;
    std::uint32_t device_ = 0;
    bool subsystemStarted_ = false;
    std::string driver_;
    double pendingFrames_ = 0.0;
};

} // namespace engine
