/*
 * Mixes voices on one thread while another controls them, without locks. start() fills a slot's
 * control fields and publishes them by storing a new generation; render() notices the change,
 * copies the fields into its own voice state and mixes from there. When a voice ends or is
 * stopped, finish() reports its generation back, and collect() then frees the slot and releases
 * the clip. Generations thus tie together the handle, the owner record and both directions of the
 * exchange, so a value left over from an earlier voice in the same slot never matches.
 */
#include "platform/audio/AudioMixer.h"

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

// Serials start at 1, so the mixer number 0 of a default handle matches no mixer.
std::atomic<std::uint32_t> nextSerial{1};

// The headroom above the knee that limit() bends everything into.
constexpr float headroom = 1.0f - AudioMixer::knee;

} // namespace

AudioMixer::AudioMixer() : serial_(nextSerial.fetch_add(1)) {}

AudioMixer::~AudioMixer() = default;

// Resolves a handle or returns null. The range check must come before the slot is used as an
// index, and the generation check rejects a handle whose slot was reused: one from generation 5
// fails once the slot holds generation 6.
const AudioMixer::Owner* AudioMixer::owned(VoiceHandle voice) const
{
    if (!voice || voice.mixer != serial_ || voice.slot >= static_cast<std::uint32_t>(maxVoices))
        return nullptr;
    const Owner& owner = owners_[voice.slot];
    if (!owner.busy || owner.generation != voice.generation)
        return nullptr;
    return &owner;
}

VoiceHandle AudioMixer::start(std::shared_ptr<const ClipSamples> clip, float gain, bool loop)
{
    if (!clip || clip->frames == 0 || clip->channels < 1 || clip->channels > 2)
        return {};
    int slot = -1;
    // Finished voices are collected only if the first scan finds no free slot; the second scan
    // then sees what that released.
    for (int attempt = 0; attempt < 2 && slot < 0; ++attempt) {
        for (int i = 0; i < maxVoices; ++i) {
            // The search begins after the slot used last and wraps: with nextSlot_ at 127, the
            // second candidate is slot 0.
            const int candidate = (nextSlot_ + i) % maxVoices;
            if (!owners_[candidate].busy) {
                slot = candidate;
                break;
            }
        }
        if (slot < 0)
            collect();
    }
    if (slot < 0) {
        if (!warnedFull_)
            Log::warning("audio mixer: all " + std::to_string(maxVoices) + " voices are busy; sound dropped");
        warnedFull_ = true;
        return {};
    }
    nextSlot_ = (slot + 1) % maxVoices;

    Owner& owner = owners_[slot];
    // Generation 0 marks an empty handle, so the counter wraps from its maximum to 1.
    owner.generation = owner.generation == UINT32_MAX ? 1 : owner.generation + 1;
    owner.busy = true;
    owner.stopRequested = false;
    owner.clip = std::move(clip);

    // These plain fields may be written because a free slot's previous voice has been reported
    // ended, and render() does not read them again until the generation changes.
    Control& control = control_[slot];
    // A silent clip has frames but no samples: its voice adds nothing.
    control.samples = owner.clip->samples.empty() ? nullptr : owner.clip->samples.data();
    control.scale = owner.clip->scale;
    control.frames = owner.clip->frames;
    control.channels = owner.clip->channels;
    control.gain.store(std::isfinite(gain) ? std::max(gain, 0.0f) : 0.0f, std::memory_order_relaxed);
    control.loop.store(loop, std::memory_order_relaxed);
    control.paused.store(false, std::memory_order_relaxed);
    // This store must stay last. Its release pairs with the acquire in render(), so whoever sees
    // the new generation also sees the fields above.
    control.generation.store(owner.generation, std::memory_order_release);
    return VoiceHandle{serial_, static_cast<std::uint32_t>(slot), owner.generation};
}

// Stores only the target; the glide towards it happens in mixVoice(). A negative or non-finite
// gain counts as 0. Relaxed order is enough because no other data depends on this value.
void AudioMixer::setGain(VoiceHandle voice, float gain)
{
    if (const Owner* owner = owned(voice); owner && !owner->stopRequested)
        control_[voice.slot].gain.store(std::isfinite(gain) ? std::max(gain, 0.0f) : 0.0f, std::memory_order_relaxed);
}

void AudioMixer::setLoop(VoiceHandle voice, bool loop)
{
    if (const Owner* owner = owned(voice); owner && !owner->stopRequested)
        control_[voice.slot].loop.store(loop, std::memory_order_relaxed);
}

void AudioMixer::setPaused(VoiceHandle voice, bool paused)
{
    if (const Owner* owner = owned(voice); owner && !owner->stopRequested)
        control_[voice.slot].paused.store(paused, std::memory_order_relaxed);
}

// Only asks for the end. The slot stays busy and the clip alive until render() has seen the
// request and collect() has run.
void AudioMixer::stop(VoiceHandle voice)
{
    if (!owned(voice))
        return;
    owners_[voice.slot].stopRequested = true;
    control_[voice.slot].stopGeneration.store(voice.generation, std::memory_order_release);
}

// Turns false as soon as stop() is called, without waiting for the audio side to act on it.
bool AudioMixer::isActive(VoiceHandle voice) const
{
    const Owner* owner = owned(voice);
    return owner && !owner->stopRequested &&
           report_[voice.slot].endedGeneration.load(std::memory_order_acquire) != voice.generation;
}

std::uint64_t AudioMixer::position(VoiceHandle voice) const
{
    if (!owned(voice))
        return 0;
    const Report& report = report_[voice.slot];
    // Until render() has taken up this voice, the stored position may belong to the slot's
    // previous one, so 0 is returned.
    if (report.seenGeneration.load(std::memory_order_acquire) != voice.generation)
        return 0;
    return report.position.load(std::memory_order_relaxed);
}

void AudioMixer::collect()
{
    for (int slot = 0; slot < maxVoices; ++slot) {
        Owner& owner = owners_[slot];
        // The acquire pairs with the release in finish(): once the ended generation is seen, the
        // audio side has stopped reading the samples and the clip can be dropped.
        if (owner.busy && report_[slot].endedGeneration.load(std::memory_order_acquire) == owner.generation) {
            owner.busy = false;
            owner.clip.reset();
        }
    }
}

// Counts voices that were stopped or have ended as well, until collect() frees their slots.
int AudioMixer::busyVoices() const
{
    return static_cast<int>(std::count_if(owners_.begin(), owners_.end(), [](const Owner& o) { return o.busy; }));
}

float AudioMixer::limit(float x)
{
    // Below the knee: unchanged. Above: knee + over / (1 + over / headroom),
    // which leaves the knee with slope 1 and approaches 1 without reaching it.
    const float magnitude = std::fabs(x);
    // With the knee at 0.8 and headroom 0.2, an input of 1.0 is 0.2 over and comes out as 0.8 +
    // 0.2 / 2 = 0.9.
    const float over = std::max(magnitude - knee, 0.0f);
    const float bent = std::min(magnitude, knee) + over / (1.0f + over * (1.0f / headroom));
    return std::copysign(bent, x);
}

void AudioMixer::finish(int slot)
{
    Voice& voice = voices_[slot];
    voice.active = false;
    voice.samples = nullptr;
    report_[slot].position.store(voice.position, std::memory_order_relaxed);
    // Release: the samples are not touched after this; the main thread may free them.
    report_[slot].endedGeneration.store(voice.generation, std::memory_order_release);
}

void AudioMixer::mixVoice(Voice& voice, float target, bool loop, float* out, int frames)
{
    float gain = voice.gain;
    float step = 0.0f;
    int rampLeft = 0;
    if (gain != target) {
        // Fitting the glide into the block lets it finish within this call: a 32-frame block moves
        // by 1/32 of the difference per frame instead of 1/64. The divisor is not 0 because
        // render() returns early for no frames.
        rampLeft = std::min(rampFrames, frames);
        step = (target - gain) / static_cast<float>(rampLeft);
    }
    const int channels = voice.channels;
    const float scale = voice.scale;
    int done = 0;
    while (done < frames) {
        if (voice.position >= voice.frames) {
            if (!loop) {
                voice.active = false;
                break;
            }
            voice.position = 0;
        }
        // Each pass runs to the end of the block or of the clip, whichever is nearer. A looping
        // 200-frame clip at position 150 fills 512 frames in runs of 50, 200, 200 and 62. start()
        // refuses clips without frames, which would make every run 0 and loop forever.
        const int run = static_cast<int>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(frames - done), voice.frames - voice.position));
        const int ramped = std::min(run, rampLeft);
        if (out && voice.samples) {
            float* o = out + static_cast<std::size_t>(done) * outputChannels;
            const std::int16_t* s = voice.samples + voice.position * static_cast<std::uint64_t>(channels);
            // For mono this is 0, so both outputs read the same sample; for stereo it is 1.
            const int right = channels - 1;
            for (int i = 0; i < ramped; ++i) {
                gain += step;
                const float g = gain * scale;
                o[2 * i] += static_cast<float>(s[i * channels]) * g;
                o[2 * i + 1] += static_cast<float>(s[i * channels + right]) * g;
            }
            // Landing exactly on the target removes the rounding error that the added steps build
            // up.
            if (ramped == rampLeft)
                gain = target;
            const float g = gain * scale;
            if (channels == 1) {
                for (int i = ramped; i < run; ++i) {
                    const float v = static_cast<float>(s[i]) * g;
                    o[2 * i] += v;
                    o[2 * i + 1] += v;
                }
            } else {
                for (int i = 2 * ramped; i < 2 * run; ++i)
                    o[i] += static_cast<float>(s[i]) * g;
            }
        } else {
            // Without output or samples the gain still moves as if mixed, so the voice's state
            // does not depend on whether it makes sound.
            gain = ramped == rampLeft ? target : gain + step * static_cast<float>(ramped);
        }
        rampLeft -= ramped;
        voice.position += static_cast<std::uint64_t>(run);
        done += run;
    }
    // A non-looping voice that reached its end is over now, not a block later.
    if (!loop && voice.position >= voice.frames)
        voice.active = false;
    // Wrapping now keeps the reported position of a looping voice below its frame count.
    if (loop && voice.position >= voice.frames)
        voice.position = 0;
    voice.gain = rampLeft > 0 ? gain : target;
}

void AudioMixer::render(float* out, int frames)
{
    if (frames <= 0)
        return;
    // Voices add to the buffer, so it has to start at zero.
    if (out)
        std::memset(out, 0, sizeof(float) * static_cast<std::size_t>(frames) * outputChannels);
    for (int slot = 0; slot < maxVoices; ++slot) {
        Control& control = control_[slot];
        Voice& voice = voices_[slot];
        const std::uint32_t generation = control.generation.load(std::memory_order_acquire);
        if (generation != voice.generation) {
            voice.generation = generation;
            voice.samples = control.samples;
            voice.scale = control.scale;
            voice.frames = control.frames;
            voice.channels = control.channels;
            voice.position = 0;
            // Taking the gain over directly makes the first frame start at it, with no glide from
            // the slot's last voice.
            voice.gain = control.gain.load(std::memory_order_relaxed);
            voice.active = true;
            report_[slot].position.store(0, std::memory_order_relaxed);
            // Published after the position is reset, so position() cannot pair the new generation
            // with the old voice's count.
            report_[slot].seenGeneration.store(generation, std::memory_order_release);
        }
        if (!voice.active)
            continue;
        // Tested before the pause so that a paused voice can be stopped. A voice started and
        // stopped between two renders is taken up and finished here, which lets its slot be freed.
        if (control.stopGeneration.load(std::memory_order_acquire) == generation) {
            finish(slot);
            continue;
        }
        if (control.paused.load(std::memory_order_relaxed))
            continue;
        mixVoice(voice, control.gain.load(std::memory_order_relaxed), control.loop.load(std::memory_order_relaxed), out,
                 frames);
        if (voice.active)
            report_[slot].position.store(voice.position, std::memory_order_relaxed);
        else
            finish(slot);
    }
    // The limiter runs on the finished sum, since voices that are quiet alone can exceed the knee
    // together.
    if (out) {
        const int count = frames * outputChannels;
        for (int i = 0; i < count; ++i)
            out[i] = limit(out[i]);
    }
}

} // namespace engine
