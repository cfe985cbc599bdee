#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace engine {

struct ClipSamples;

// One sound being played by the mixer. Handles from another mixer, or of a
// voice that has ended, are harmless: every operation on them does nothing.
struct VoiceHandle {
    std::uint32_t mixer = 0;
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
};

// Sums the playing voices into interleaved stereo float at sampleRate. The
// clips' 16-bit samples are scaled to float as they are read.
//
// Two sides, each used by one thread:
// - the main thread starts voices and changes their gain, loop and pause
//   state, and stops them (start ... collect);
// - the audio thread (the device callback, or the main thread itself when
//   headless) calls render().
// The hand-over is lock-free: per-voice atomics written by one side and read
// by the other. render() never allocates, locks or waits. A clip's samples
// stay alive until the audio side has let go of the voice, then collect()
// releases them on the main thread.
//
// Gain changes glide over rampFrames frames so that volume moves and mute
// do not click. The sum goes through limit(), which is exact below knee
// and bends everything above it smoothly into (-1, 1).
class AudioMixer {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int outputChannels = 2;
    static constexpr int maxVoices = 128;
    static constexpr int rampFrames = 64;
    static constexpr float knee = 0.8f;

    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Main thread. A voice starts at the beginning of the next render(),
    // at `gain` with no glide. An empty clip, or no free voice, gives an
    // empty handle (a full mixer warns once).
    VoiceHandle start(std::shared_ptr<const ClipSamples> clip, float gain, bool loop);
    void setGain(VoiceHandle voice, float gain);
    void setLoop(VoiceHandle voice, bool loop);
    // A paused voice keeps its position and does not advance.
    void setPaused(VoiceHandle voice, bool paused);
    void stop(VoiceHandle voice);
    // False once stopped, or once a non-looping voice has played to its end.
    bool isActive(VoiceHandle voice) const;
    // Frames of the clip played so far (wraps with the loop).
    std::uint64_t position(VoiceHandle voice) const;
    // Frees the voices that the audio side has finished with.
    void collect();
    int busyVoices() const;

    // Audio side. Writes `frames` stereo frames to `out` (overwriting it), or
    // only advances the voices when `out` is null.
    void render(float* out, int frames);

    // Clipping protection for one summed sample.
    static float limit(float x);

private:
    // Written by the main thread, read by the audio side. The clip fields are
    // written only while the slot is free and published by `generation`.
    struct Control {
        std::atomic<std::uint32_t> generation{0};
        std::atomic<std::uint32_t> stopGeneration{0};
        std::atomic<float> gain{0.0f};
        std::atomic<bool> loop{false};
        std::atomic<bool> paused{false};
        const std::int16_t* samples = nullptr;
        float scale = 0.0f;
        std::uint32_t frames = 0;
        int channels = 1;
    };
    // Written by the audio side, read by the main thread.
    struct Report {
        std::atomic<std::uint32_t> seenGeneration{0};
        std::atomic<std::uint32_t> endedGeneration{0};
        std::atomic<std::uint64_t> position{0};
    };
    // The audio side's own state of a voice.
    struct Voice {
        std::uint32_t generation = 0;
        const std::int16_t* samples = nullptr;
        float scale = 0.0f;
        std::uint32_t frames = 0;
        int channels = 1;
        std::uint64_t position = 0;
        float gain = 0.0f;
        bool active = false;
    };
    // The main thread's bookkeeping of a slot.
    struct Owner {
        std::shared_ptr<const ClipSamples> clip;
        std::uint32_t generation = 0;
        bool busy = false;
        bool stopRequested = false;
    };

    const Owner* owned(VoiceHandle voice) const;
    void mixVoice(Voice& voice, float target, bool loop, float* out, int frames);
    void finish(int slot);

    std::uint32_t serial_;
    std::array<Control, maxVoices> control_;
    std::array<Report, maxVoices> report_;
    std::array<Voice, maxVoices> voices_;
    std::array<Owner, maxVoices> owners_;
    int nextSlot_ = 0;
    bool warnedFull_ = false;
};

} // namespace engine
