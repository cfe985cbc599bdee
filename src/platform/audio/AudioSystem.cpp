#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioMixer.h"
#include "platform/core/LiveInstances.h"
#include "platform/core/Log.h"
#include "platform/device/LibraryMessages.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

void SDLCALL fillBuffer(void* user, Uint8* stream, int length)
{
    auto* mixer = static_cast<AudioMixer*>(user);
    mixer->render(reinterpret_cast<float*>(stream),
                  length / static_cast<int>(sizeof(float) * AudioMixer::outputChannels));
}

} // namespace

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

bool AudioSystem::tryOpen(std::string& error)
{
    LibraryMessages::routeToLog();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    subsystemStarted_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = AudioMixer::sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = AudioMixer::outputChannels;
    wanted.samples = 512;
    wanted.callback = fillBuffer;
    wanted.userdata = mixer_.get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the card really takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted_ = false;
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    driver_ = driver ? driver : "";
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool AudioSystem::openDevice()
{
    if (device_ != 0)
        return true;
    std::string error;
    if (tryOpen(error))
        return true;
    Log::warning("no sound device (" + error + "); audio plays to SDL's dummy driver");
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::string dummyError;
    const bool opened = tryOpen(dummyError);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!opened)
        Log::error("audio: even the dummy driver failed (" + dummyError + "); running without a device");
    return opened;
}

void AudioSystem::closeDevice()
{
    if (device_ != 0) {
        // Returns after the callback has finished its last buffer.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystemStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted_ = false;
    }
    driver_.clear();
}

void AudioSystem::animate(float, float unscaledDeltaTime)
{
    if (device_ == 0) {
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
