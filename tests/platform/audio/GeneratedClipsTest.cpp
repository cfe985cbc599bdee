// The clips the build's synthesiser writes for the game.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/Resampler.h"
#include "platform/audio/WavReader.h"
#include "platform/core/AtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

const std::filesystem::path kFolder = std::filesystem::path(CRUST_TEST_BINARY_DIR) / "generated/Resources/audios";

// All clips are in one tempo: 128 beats a minute, 4 beats a bar.
constexpr double kBar = 4 * 60.0 / 128.0;

// The mix, as RMS over the whole clip in dB of full scale: the music lowest,
// the effects a few dB over it.
constexpr double kMusicDb = -22.5;

struct Expected {
    const char* name;
    double minSeconds;
    double maxSeconds;
    bool loops;
    double quietestDb; // the loudness window
    double loudestDb;
};

// Music: exactly 8 bars at home, and 36 bars (67.5 s) in the run, longer
// than the longest level (60 s), so it does not come round within a ride.
// The start sting rings on until the game track enters 2.5 s after it.
// Effects: a length fitting their use.
const Expected kClips[] = {
    {"bgm_home", 8 * kBar, 8 * kBar, true, kMusicDb - 1.0, kMusicDb + 1.0},
    {"bgm_game", 36 * kBar, 36 * kBar, true, kMusicDb - 1.0, kMusicDb + 1.0},
    {"game_start", 2.5, 3.0, false, -21.0, -15.0},
    {"btn_click", 0.02, 0.15, false, -24.0, -17.0},
    {"get_pizza", 0.15, 0.8, false, -22.0, -16.0},
    {"lose_pizza", 0.3, 1.2, false, -22.0, -16.0},
    {"finish_line", 1.0, 3.5, false, -22.0, -15.0},
    {"victory", 1.5, 4.5, false, kMusicDb + 5.0, kMusicDb + 7.0},
    {"fail", 1.2, 4.0, false, -22.0, -15.0},
    {"gate_plus", 0.2, 0.9, false, -22.0, -16.0},
    {"gate_minus", 0.2, 0.9, false, -22.0, -16.0},
    {"speed_up", 0.3, 1.0, false, -22.0, -16.0},
    {"brake", 0.2, 0.9, false, -22.0, -16.0},
    {"fist_hit", 0.2, 0.9, false, -21.0, -14.0},
    {"road_down", 0.5, 1.5, false, -21.0, -15.0},
    {"slider_blip", 0.04, 0.25, false, -24.0, -17.0},
};

const Expected& clipNamed(const std::string& name)
{
    for (const Expected& e : kClips)
        if (name == e.name)
            return e;
    throw std::invalid_argument(name);
}

double rmsDb(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return to > from && sum > 0.0 ? 10.0 * std::log10(sum / static_cast<double>(to - from)) : -1e9;
}

engine::WavData decode(const char* name)
{
    std::string bytes;
    engine::WavData wav;
    std::string error;
    EXPECT_TRUE(engine::AtomicFile::read(kFolder / (std::string(name) + ".wav"), bytes)) << name;
    EXPECT_TRUE(engine::WavReader::decode(bytes, wav, error)) << name << ": " << error;
    return wav;
}

// The loop-point bound: the step from the last sample back to the first may
// be no larger than 0.05 of full scale, and no larger than the 99th
// percentile of the steps between neighbouring samples inside the track. A
// loop that does not join (a note cut off, a drum tail missing) jumps by far
// more than the music's ordinary steps.
void expectSeamless(const std::vector<float>& samples, const std::string& what)
{
    ASSERT_GT(samples.size(), 2u);
    std::vector<float> steps;
    for (std::size_t i = 1; i < samples.size(); ++i)
        steps.push_back(std::abs(samples[i] - samples[i - 1]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const float typical = steps[steps.size() * 99 / 100];
    const float seam = std::abs(samples.back() - samples.front());
    EXPECT_LE(seam, 0.05f) << what;
    EXPECT_LE(seam, typical) << what;
}

} // namespace

// Catches a clip missing from the build, written unreadably, of the wrong
// length (a loop that drifts off the beat), clipped, or silent.
TEST(GeneratedClipsTest, EveryClipIsAValidWavOfTheExpectedLength)
{
    for (const Expected& e : kClips) {
        SCOPED_TRACE(e.name);
        const engine::WavData wav = decode(e.name);
        ASSERT_GT(wav.sampleRate, 0);
        EXPECT_EQ(wav.channels, 1);
        const double seconds = static_cast<double>(wav.frames) / wav.sampleRate;
        if (e.loops) {
            EXPECT_EQ(wav.frames, static_cast<std::size_t>(std::llround(e.minSeconds * wav.sampleRate)));
        }
        EXPECT_GE(seconds, e.minSeconds - 1e-9);
        EXPECT_LE(seconds, e.maxSeconds + 1e-9);
        float peak = 0.0f;
        for (float v : wav.samples)
            peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.3f) << "too quiet";
        EXPECT_LT(peak, 0.99f) << "clipped";
    }
}

// Catches music whose loop point clicks, in the file and after the clip's
// conversion to the mixer's rate.
TEST(GeneratedClipsTest, MusicLoopsWithoutADiscontinuity)
{
    for (const Expected& e : kClips) {
        if (!e.loops)
            continue;
        SCOPED_TRACE(e.name);
        engine::WavData wav = decode(e.name);
        expectSeamless(wav.samples, "as written");
        const auto clip = engine::AudioClip::fromSamples(e.name, wav.samples, wav.channels, wav.sampleRate);
        ASSERT_TRUE(clip);
        const engine::ClipSamples& kept = *clip->samples();
        std::vector<float> values(kept.samples.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = kept.value(i);
        expectSeamless(values, "at the mixer's rate");
    }
}

// Catches a game clip that plays differently from its float conversion at
// the mixer's rate by more than 16-bit rounding (a wrong scale, a frame
// lost or added, a grid widened for clips that fit it).
TEST(GeneratedClipsTest, EveryClipLoadsWithinSixteenBitsOfItsFloatConversion)
{
    for (const Expected& e : kClips) {
        SCOPED_TRACE(e.name);
        std::string bytes;
        std::string error;
        ASSERT_TRUE(engine::AtomicFile::read(kFolder / (std::string(e.name) + ".wav"), bytes));
        const engine::WavData wav = decode(e.name);
        const std::vector<float> old =
            engine::Resampler::convert(wav.samples, wav.channels, wav.sampleRate, engine::AudioMixer::sampleRate);
        const auto clip = engine::AudioClip::fromWav(bytes, e.name, error);
        ASSERT_TRUE(clip) << error;
        const engine::ClipSamples& kept = *clip->samples();
        ASSERT_EQ(kept.samples.size(), old.size());
        EXPECT_EQ(kept.scale, 1.0f / 32768);
        float worst = 0.0f;
        for (std::size_t i = 0; i < old.size(); ++i)
            worst = std::max(worst, std::abs(kept.value(i) - old[i]));
        EXPECT_LE(worst, 0.5f / 32768 + 1e-6f);
    }
}

// Catches a clip written at another rate than the mixer's, which costs a
// rate conversion at its first play, in the middle of a ride. Every clip in
// the folder counts, not only the ones listed here.
TEST(GeneratedClipsTest, EveryClipOnDiskIsAtTheMixersRate)
{
    int clips = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kFolder)) {
        if (entry.path().extension() != ".wav")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const engine::WavData wav = decode(entry.path().stem().string().c_str());
        EXPECT_EQ(wav.sampleRate, engine::AudioMixer::sampleRate);
        ++clips;
    }
    EXPECT_GE(clips, static_cast<int>(std::size(kClips)));
}

// Catches effects that start or end on a non-zero sample, which clicks
// every time they play.
TEST(GeneratedClipsTest, EffectsStartAndEndInSilence)
{
    for (const Expected& e : kClips) {
        if (e.loops)
            continue;
        SCOPED_TRACE(e.name);
        const engine::WavData wav = decode(e.name);
        ASSERT_FALSE(wav.samples.empty());
        EXPECT_LE(std::abs(wav.samples.front()), 1e-3f);
        EXPECT_LE(std::abs(wav.samples.back()), 1e-3f);
    }
}

// Catches the set growing past what the game ships. The game track alone is
// 67.5 s of 16-bit mono at 48 kHz, 6.5 MB.
TEST(GeneratedClipsTest, TheWholeSetStaysUnderTenMegabytes)
{
    std::uintmax_t total = 0;
    for (const Expected& e : kClips)
        total += std::filesystem::file_size(kFolder / (std::string(e.name) + ".wav"));
    EXPECT_LT(total, 10u * 1000u * 1000u);
}

// Catches a clip off centre (an uneven pulse wave left a DC offset of -0.17
// in the pickup once: it thumps on every play and eats headroom), or one
// too loud or too quiet for its place in the mix.
TEST(GeneratedClipsTest, EveryClipIsCentredAndWithinItsLoudnessWindow)
{
    for (const Expected& e : kClips) {
        SCOPED_TRACE(e.name);
        const engine::WavData wav = decode(e.name);
        ASSERT_FALSE(wav.samples.empty());
        double mean = 0.0;
        for (float v : wav.samples)
            mean += v;
        mean /= static_cast<double>(wav.samples.size());
        EXPECT_LT(std::abs(mean), 0.002);
        const double loudness = rmsDb(wav.samples, 0, wav.samples.size());
        EXPECT_GE(loudness, e.quietestDb);
        EXPECT_LE(loudness, e.loudestDb);
    }
}

// Catches a failure jingle that sounds bigger than the victory, or a
// victory that does not stand clear of the music it plays over.
TEST(GeneratedClipsTest, VictoryIsAtLeastAsLoudAsFailureAndAboutSixDecibelsOverTheMusic)
{
    const auto loudness = [](const char* name) {
        const engine::WavData wav = decode(name);
        return rmsDb(wav.samples, 0, wav.samples.size());
    };
    const double victory = loudness("victory");
    EXPECT_GE(victory, loudness("fail"));
    for (const char* music : {"bgm_home", "bgm_game"}) {
        SCOPED_TRACE(music);
        EXPECT_NEAR(victory - loudness(music), 6.0, 1.0);
    }
}

// Catches silence between the start sting and the game track, which enters
// 2.5 s after the sting starts: no 50 ms stretch of the sting before then
// may fall under -45 dB of full scale.
TEST(GeneratedClipsTest, TheStartStingRingsUntilTheGameTrackEnters)
{
    const engine::WavData wav = decode("game_start");
    const std::size_t window = static_cast<std::size_t>(wav.sampleRate) / 20;
    const std::size_t entry = static_cast<std::size_t>(2.5 * wav.sampleRate);
    ASSERT_GE(wav.samples.size(), entry);
    EXPECT_GE(static_cast<double>(wav.frames) / wav.sampleRate, clipNamed("game_start").minSeconds);
    double quietest = 0.0;
    for (std::size_t at = 0; at + window <= entry; at += window / 2)
        quietest = std::min(quietest, rmsDb(wav.samples, at, at + window));
    EXPECT_GT(quietest, -45.0);
}
