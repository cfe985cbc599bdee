/*
 * Advances one mixer in one of two ways: an open output renders it, and without one animate()
 * renders into nothing so that voices still progress. Finished voices are collected in animate()
 * either way.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/LiveInstances.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioSystem::AudioSystem() : mixer_(std::make_unique<AudioMixer>())
{
    LiveInstances<AudioSystem>::add(this);
}

AudioSystem::~AudioSystem()
{
    closeDevice();
    LiveInstances<AudioSystem>::remove(this);
}

AudioSystem* AudioSystem::current()
{
    return LiveInstances<AudioSystem>::newest();
}

bool AudioSystem::openDevice(std::unique_ptr<AudioOutput> output)
{
    if (output_)
        return true;
    if (!output || !output->open(*mixer_))
        return false;
    output_ = std::move(output);
    driver_ = output_->driverName();
    return true;
}

void AudioSystem::closeDevice()
{
    if (output_) {
        output_->close();
        output_.reset();
    }
    driver_.clear();
}

void AudioSystem::animate(float, float unscaledDeltaTime)
{
    if (!output_) {
        // The fraction of a frame is carried over: at 48000 per second, 0.0167 s is 801.6 frames,
        // so 801 are rendered and 0.6 waits. The 1e-6 counts a sum just short of a whole frame as
        // whole.
        pendingFrames_ += std::max(0.0, static_cast<double>(unscaledDeltaTime)) * AudioMixer::sampleRate;
        double whole = std::floor(pendingFrames_ + 1e-6);
        pendingFrames_ = std::max(0.0, pendingFrames_ - whole);
        while (whole >= 1.0) {
            const double chunk = std::min(whole, 1048576.0);
            mixer_->render(nullptr, static_cast<int>(chunk));
            whole -= chunk;
        }
    }
    mixer_->collect();
}

} // namespace engine
