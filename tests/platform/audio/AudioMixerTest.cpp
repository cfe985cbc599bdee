#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <memory>
#include <vector>

using engine::AudioMixer;
using engine::ClipSamples;
using engine::VoiceHandle;

namespace {

// Samples with a distinct, small value per frame, so a wrong offset or a
// wrong gain shows in the sum: frame i of channel c is (i % 97 + 1) / 1000
// (+0.0005 on the right channel), well below the limiter's knee, rounded to
// the clip's 16-bit steps.
std::shared_ptr<const ClipSamples> ramp(std::uint32_t frames, int channels = 1)
{
    std::vector<float> samples;
    for (std::uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<float>(i % 97 + 1) / 1000.0f + 0.0005f * c);
    return std::make_shared<ClipSamples>(ClipSamples::quantize(samples, channels));
}

// A clip of `frames` frames all at `value`.
std::shared_ptr<const ClipSamples> flat(std::uint32_t frames, float value)
{
    return std::make_shared<ClipSamples>(ClipSamples::quantize(std::vector<float>(frames, value), 1));
}

float sampleOf(const ClipSamples& clip, std::uint64_t frame, int channel)
{
    const int c = clip.channels == 1 ? 0 : channel;
    return clip.value(frame * clip.channels + c);
}

std::vector<float> render(AudioMixer& mixer, int frames)
{
    std::vector<float> out(static_cast<std::size_t>(frames) * 2, 99.0f);
    mixer.render(out.data(), frames);
    return out;
}

} // namespace

// Catches a wrong gain, a mono clip reaching only one channel, stereo
// channels swapped, and a voice that does not start at its first frame.
TEST(AudioMixerTest, SumsVoicesWithTheirGains)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> voices; // channels, gain
    };
    const std::vector<Case> cases = {
        {"one mono voice at full gain", {{1, 1.0f}}},
        {"one mono voice at a quarter", {{1, 0.25f}}},
        {"a stereo voice", {{2, 0.5f}}},
        {"mono and stereo together", {{1, 0.5f}, {2, 0.75f}}},
        {"a silent voice adds nothing", {{1, 0.0f}, {1, 0.3f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioMixer mixer;
        std::vector<std::shared_ptr<const ClipSamples>> clips;
        for (auto [channels, gain] : c.voices) {
            clips.push_back(ramp(500, channels));
            ASSERT_TRUE(mixer.start(clips.back(), gain, false));
        }
        const auto out = render(mixer, 300);
        for (int frame = 0; frame < 300; ++frame) {
            for (int channel = 0; channel < 2; ++channel) {
                float expected = 0.0f;
                for (std::size_t v = 0; v < clips.size(); ++v)
                    expected += sampleOf(*clips[v], frame, channel) * c.voices[v].second;
                ASSERT_NEAR(out[frame * 2 + channel], expected, 1e-6f) << "frame " << frame;
            }
        }
    }
}

// Catches a loop that restarts at the wrong frame or skips one, and a
// non-looping voice that goes on (or stops early) at its end.
TEST(AudioMixerTest, LoopWrapsAndOneShotEnds)
{
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "looping" : "not looping");
        AudioMixer mixer;
        const auto clip = ramp(100);
        const VoiceHandle voice = mixer.start(clip, 1.0f, loop);
        const auto out = render(mixer, 250);
        for (int frame = 0; frame < 250; ++frame) {
            const float expected = loop || frame < 100 ? sampleOf(*clip, frame % 100, 0) : 0.0f;
            ASSERT_NEAR(out[frame * 2], expected, 1e-6f) << "frame " << frame;
        }
        EXPECT_EQ(mixer.isActive(voice), loop);
        if (loop) {
            EXPECT_EQ(mixer.position(voice), 50u);
        }
    }
}

// Catches a voice reported active after its last frame was rendered (the
// source would report "playing" one buffer too long).
TEST(AudioMixerTest, VoiceEndsInTheBufferThatPlaysItsLastFrame)
{
    AudioMixer mixer;
    const VoiceHandle voice = mixer.start(ramp(128), 1.0f, false);
    mixer.render(nullptr, 127);
    EXPECT_TRUE(mixer.isActive(voice));
    mixer.render(nullptr, 1);
    EXPECT_FALSE(mixer.isActive(voice));
}

// Catches a silent clip's voice (frames but no samples) reading samples it
// has not got, adding to the output, or ending at another frame than a clip
// of the same length with sound, looping or not.
TEST(AudioMixerTest, SilentClipPlaysItsLengthAndAddsNothing)
{
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "not looping");
        AudioMixer mixer;
        auto silence = std::make_shared<ClipSamples>();
        silence->frames = 100;
        silence->channels = 2;
        const VoiceHandle quiet = mixer.start(silence, 1.0f, loop);
        const VoiceHandle heard = mixer.start(ramp(100, 2), 0.0f, loop);
        const auto out = render(mixer, 99);
        for (const float sample : out)
            ASSERT_EQ(sample, 0.0f);
        EXPECT_TRUE(mixer.isActive(quiet));
        EXPECT_EQ(mixer.position(quiet), mixer.position(heard));
        render(mixer, 31);
        EXPECT_EQ(mixer.isActive(quiet), loop);
        EXPECT_EQ(mixer.isActive(quiet), mixer.isActive(heard));
        if (loop) {
            EXPECT_EQ(mixer.position(quiet), 30u);
        }
    }
}

// Catches pause losing the position (or advancing while paused) and stop
// leaving the voice audible.
TEST(AudioMixerTest, PauseKeepsThePositionAndStopSilences)
{
    AudioMixer mixer;
    const auto clip = ramp(1000);
    const VoiceHandle voice = mixer.start(clip, 1.0f, false);
    render(mixer, 200);
    mixer.setPaused(voice, true);
    const auto paused = render(mixer, 100);
    for (float sample : paused)
        ASSERT_EQ(sample, 0.0f);
    EXPECT_EQ(mixer.position(voice), 200u);
    EXPECT_TRUE(mixer.isActive(voice));

    mixer.setPaused(voice, false);
    const auto resumed = render(mixer, 10);
    for (int frame = 0; frame < 10; ++frame)
        ASSERT_NEAR(resumed[frame * 2], sampleOf(*clip, 200 + frame, 0), 1e-6f);

    mixer.stop(voice);
    EXPECT_FALSE(mixer.isActive(voice));
    for (float sample : render(mixer, 50))
        ASSERT_EQ(sample, 0.0f);
}

// Catches a gain change that jumps (a click) or that never arrives.
TEST(AudioMixerTest, GainChangesGlideOverTheRamp)
{
    AudioMixer mixer;
    const VoiceHandle voice = mixer.start(flat(1000, 0.5f), 1.0f, true);
    render(mixer, 10);
    mixer.setGain(voice, 0.0f);
    const auto out = render(mixer, 200);
    float previous = 0.5f;
    for (int frame = 0; frame < AudioMixer::rampFrames; ++frame) {
        const float sample = out[frame * 2];
        EXPECT_LE(sample, previous) << "frame " << frame;
        EXPECT_LE(previous - sample, 0.5f / AudioMixer::rampFrames + 1e-6f) << "frame " << frame;
        previous = sample;
    }
    for (int frame = AudioMixer::rampFrames; frame < 200; ++frame)
        ASSERT_NEAR(out[frame * 2], 0.0f, 1e-6f);
}

// Catches a limiter that changes quiet material, lets a loud sum past full
// scale, or folds louder input into quieter output.
TEST(AudioMixerTest, LimiterIsExactBelowTheKneeAndBoundedAbove)
{
    for (float x : {0.0f, 0.1f, -0.5f, AudioMixer::knee, -AudioMixer::knee})
        EXPECT_EQ(AudioMixer::limit(x), x);
    float previous = AudioMixer::limit(AudioMixer::knee);
    for (float x = AudioMixer::knee + 0.01f; x < 40.0f; x *= 1.05f) {
        const float y = AudioMixer::limit(x);
        EXPECT_LT(y, 1.0f);
        EXPECT_GT(y, previous);
        EXPECT_EQ(AudioMixer::limit(-x), -y);
        previous = y;
    }
}

// Catches overflow of the summed output when many loud voices overlap.
TEST(AudioMixerTest, LoudVoicesNeverLeaveFullScale)
{
    AudioMixer mixer;
    const auto loud = flat(256, 0.9f);
    for (int i = 0; i < 16; ++i)
        mixer.start(loud, 1.0f, false);
    for (float sample : render(mixer, 256)) {
        ASSERT_LT(sample, 1.0f);
        ASSERT_GT(sample, AudioMixer::knee);
    }
}

// Catches handles that reach into another mixer's voices or a reused slot,
// and empty clips taking a voice.
TEST(AudioMixerTest, ForeignStaleAndEmptyHandlesDoNothing)
{
    AudioMixer mixer;
    AudioMixer other;
    EXPECT_FALSE(mixer.start(nullptr, 1.0f, false));
    EXPECT_FALSE(mixer.start(std::make_shared<ClipSamples>(), 1.0f, false));

    const VoiceHandle first = mixer.start(ramp(10), 1.0f, false);
    mixer.render(nullptr, 20);
    mixer.collect();
    EXPECT_FALSE(mixer.isActive(first));
    const VoiceHandle second = mixer.start(ramp(1000), 1.0f, false);
    // The stale handle may share the slot; stopping through it must not
    // touch the new voice.
    mixer.stop(first);
    other.stop(second);
    EXPECT_TRUE(mixer.isActive(second));
}

// Catches voices leaking (never returned to the pool) and a full pool
// failing loudly instead of dropping the extra sound.
TEST(AudioMixerTest, FinishedVoicesReturnToThePool)
{
    AudioMixer mixer;
    const auto clip = ramp(10);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < AudioMixer::maxVoices; ++i)
            ASSERT_TRUE(mixer.start(clip, 1.0f, false)) << "round " << round << " voice " << i;
        EXPECT_FALSE(mixer.start(clip, 1.0f, false));
        mixer.render(nullptr, 10);
        mixer.collect();
        EXPECT_EQ(mixer.busyVoices(), 0);
    }
}

// Catches a hand-over that loses voices (never freed), frees samples the
// audio side still reads (a crash here, or a report under ThreadSanitizer),
// or lets garbage into the output while the main thread starts, changes and
// stops voices during rendering on another thread.
TEST(AudioMixerTest, MainThreadControlWhileAnotherThreadRenders)
{
    AudioMixer mixer;
    std::atomic<bool> running{true};
    std::atomic<bool> clean{true};
    std::thread audio([&] {
        std::vector<float> out(2 * 256);
        while (running.load()) {
            mixer.render(out.data(), 256);
            for (float sample : out)
                if (!(std::abs(sample) < 1.0f))
                    clean = false;
        }
    });
    std::vector<VoiceHandle> voices;
    for (int round = 0; round < 3000; ++round) {
        voices.push_back(mixer.start(ramp(100 + round % 300, 1 + round % 2), 0.5f, round % 3 == 0));
        mixer.setGain(voices[round / 2], 0.25f);
        if (round % 7 == 0)
            mixer.setPaused(voices[round / 3], true);
        if (round % 4 == 0)
            mixer.stop(voices[round / 2]);
        mixer.collect();
    }
    for (VoiceHandle voice : voices)
        mixer.stop(voice);
    for (int wait = 0; wait < 10000 && mixer.busyVoices() > 0; ++wait) {
        mixer.collect();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    running = false;
    audio.join();
    EXPECT_EQ(mixer.busyVoices(), 0);
    EXPECT_TRUE(clean.load());
}
