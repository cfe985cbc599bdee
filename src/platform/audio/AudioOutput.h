#pragma once
#include <string>

namespace engine {

class AudioMixer;

// A sound device that plays what a mixer renders, pulling the samples on a
// thread of its own (AudioMixer::outputChannels float channels at
// AudioMixer::sampleRate). The window module makes the real one
// (SdlAudioOutput); headless runs have none.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts playing `mixer`, which must outlive the output or its close().
    // False when no device at all could be had; the output says why in the
    // log and stays closed.
    virtual bool open(AudioMixer& mixer) = 0;
    // Stops pulling; returns once the last buffer is done. Closing a closed
    // output does nothing.
    virtual void close() = 0;
    // The driver in use ("pulseaudio", "alsa", "dummy"), or "" when closed.
    virtual std::string driverName() const = 0;
};

} // namespace engine
