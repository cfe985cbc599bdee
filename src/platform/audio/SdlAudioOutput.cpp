/*
 * Connects the mixer to an SDL audio device whose callback asks for sound. open() tries the
 * default driver first and SDL's dummy driver second, both through tryOpen(), which undoes its own
 * subsystem start on failure. close() releases the device before the subsystem and may be called
 * repeatedly, as the destructor relies on.
 */
#include "platform/audio/SdlAudioOutput.h"

#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/device/LibraryMessages.h"

#include <SDL.h>

namespace engine {
namespace {

void SDLCALL fillBuffer(void* user, Uint8* stream, int length)
{
    auto* mixer = static_cast<AudioMixer*>(user);
    // SDL gives the length in bytes, the mixer wants frames: 4096 bytes of float stereo are 512
    // frames.
    mixer->render(reinterpret_cast<float*>(stream),
                  length / static_cast<int>(sizeof(float) * AudioMixer::outputChannels));
}

} // namespace

SdlAudioOutput::~SdlAudioOutput()
{
    close();
}

bool SdlAudioOutput::tryOpen(AudioMixer& mixer, std::string& error)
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
    wanted.userdata = &mixer;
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
    // SDL opens a device paused, so the callback gets going only from here.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool SdlAudioOutput::open(AudioMixer& mixer)
{
    if (device_ != 0)
        return true;
    std::string error;
    if (tryOpen(mixer, error))
        return true;
    Log::warning("no sound device (" + error + "); audio plays to SDL's dummy driver");
    // Override priority wins even over an SDL_AUDIODRIVER environment variable. The hint is reset
    // after the attempt, so a later open() looks for a real device again.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::string dummyError;
    const bool opened = tryOpen(mixer, dummyError);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!opened)
        Log::error("audio: even the dummy driver failed (" + dummyError + "); running without a device");
    return opened;
}

void SdlAudioOutput::close()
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

} // namespace engine
