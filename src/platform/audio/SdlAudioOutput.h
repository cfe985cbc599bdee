#pragma once
#include "platform/audio/AudioOutput.h"

#include <cstdint>

namespace engine {

// The default SDL audio device (48 kHz float stereo; SDL converts if the
// card wants another format). With no usable sound card (CI, Xvfb) it falls
// back to SDL's "dummy" driver with one warning; open() is false, with an
// error in the log, only when even that fails.
class SdlAudioOutput : public AudioOutput {
public:
    SdlAudioOutput() = default;
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool open(AudioMixer& mixer) override;
    void close() override;
    std::string driverName() const override { return driver_; }

private:
    bool tryOpen(AudioMixer& mixer, std::string& error);

    std::uint32_t device_ = 0;
    bool subsystemStarted_ = false;
    std::string driver_;
};

} // namespace engine
