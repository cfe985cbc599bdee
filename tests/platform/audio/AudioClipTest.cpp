#include "WavBytes.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/Resampler.h"
#include "platform/audio/WavReader.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <unistd.h>

using engine::AudioClip;
using engine::Resources;

namespace {

class AudioClipTest : public ::testing::Test {
protected:
    AudioClipTest()
    {
        root_ = std::filesystem::temp_directory_path() / ("crust-clip-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "audios");
        Resources::resetRoots();
        Resources::addRoot(root_);
        hook_ = engine::Log::subscribe([this](engine::LogLevel level, const std::string& message, const std::string&) {
            if (level == engine::LogLevel::Warning)
                warnings_.push_back(message);
        });
    }
    ~AudioClipTest() override
    {
        AudioClip::setHeard(true);
        engine::Log::unsubscribe(hook_);
        Resources::resetRoots();
        std::filesystem::remove_all(root_);
    }

    std::filesystem::path write(const std::string& name, const std::string& bytes)
    {
        const auto path = root_ / "audios" / (name + ".wav");
        std::string error;
        EXPECT_TRUE(engine::AtomicFile::write(path, bytes, error)) << error;
        return path;
    }

    std::filesystem::path root_;
    std::vector<std::string> warnings_;
    std::size_t hook_ = 0;
};

std::vector<double> tone(int frames, int channels)
{
    std::vector<double> samples;
    for (int i = 0; i < frames * channels; ++i)
        samples.push_back(0.25 * std::sin(i * 0.01));
    return samples;
}

} // namespace

// Catches the clip name keeping the folder (playMusic compares bare names),
// and a conversion that leaves a clip at its file's rate.
TEST_F(AudioClipTest, LoadsByResourcePathAndConvertsToTheMixerRate)
{
    write("tone", wavbytes::pcmFile(tone(2400, 2), 2, 24000));
    const auto clip = Resources::load<AudioClip>("audios/tone");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "tone");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->sourceSampleRate(), 24000);
    EXPECT_EQ(clip->frames(), 2400u * engine::AudioMixer::sampleRate / 24000);
    EXPECT_DOUBLE_EQ(clip->length(), 0.1);
    EXPECT_TRUE(warnings_.empty());
}

// Catches a malformed file crashing, loading as a clip, or logging nothing
// (or a message that does not say which file).
TEST_F(AudioClipTest, MalformedFileLoadsAsAbsentWithOneWarningNamingIt)
{
    const auto path = write("broken", wavbytes::riff(wavbytes::chunk("fmt ", "too short")));
    EXPECT_FALSE(Resources::load<AudioClip>("audios/broken"));
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(path.string()), std::string::npos) << warnings_[0];
}

// Catches a missing clip producing a warning: missing clips are normal
// (the caller decides) and must stay quiet.
TEST_F(AudioClipTest, MissingFileLoadsAsAbsentQuietly)
{
    EXPECT_FALSE(Resources::load<AudioClip>("audios/nothing_here"));
    EXPECT_TRUE(warnings_.empty());
}

// Catches unload leaving the samples in memory, or the resource cache
// handing the emptied clip out again.
TEST_F(AudioClipTest, UnloadFreesTheSamplesAndTheNextLoadReadsTheFile)
{
    write("tone", wavbytes::pcmFile(tone(480, 1), 1, 48000));
    const auto clip = Resources::load<AudioClip>("audios/tone");
    ASSERT_TRUE(clip);
    std::weak_ptr<const engine::ClipSamples> samples = clip->samples();
    clip->unload();
    EXPECT_FALSE(clip->isLoaded());
    EXPECT_FALSE(clip->samples());
    EXPECT_TRUE(samples.expired());
    EXPECT_EQ(clip->frames(), 480u);

    const auto again = Resources::load<AudioClip>("audios/tone");
    ASSERT_TRUE(again);
    EXPECT_NE(again, clip);
    EXPECT_TRUE(again->isLoaded());
}

// Catches a clip loaded while nothing hears it that differs from the heard
// one in what the sources see (frames, channels, length, name), that still
// holds its samples, a file at another rate taken as silence (its length
// would then be counted at the wrong rate), or one whose chunks before the
// samples are long read wrong.
TEST_F(AudioClipTest, NotHeardAClipAtTheMixerRateLoadsAsSilenceOfItsLength)
{
    const int rate = engine::AudioMixer::sampleRate;
    struct Case {
        const char* name;
        std::string bytes;
        bool silent;
    };
    const Case cases[] = {
        {"mono16", wavbytes::pcmFile(tone(4800, 1), 1, rate), true},
        {"stereo16", wavbytes::pcmFile(tone(2400, 2), 2, rate), true},
        {"mono24", wavbytes::pcmFile(tone(480, 1), 1, rate, 24), true},
        {"stereo8", wavbytes::pcmFile(tone(480, 2), 2, rate, 8), true},
        {"other_rate", wavbytes::pcmFile(tone(2400, 2), 2, 24000), false},
        // Chunks before the samples longer than the start that is read first.
        {"long_list",
         wavbytes::riff(wavbytes::chunk("LIST", std::string(9000, 'l')) +
                        wavbytes::chunk("fmt ", wavbytes::format(1, 1, rate, 16)) +
                        wavbytes::chunk("data", wavbytes::encode(tone(480, 1), 16, false))),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.name, c.bytes);
        const std::string path = std::string("audios/") + c.name;
        const auto heard = Resources::load<AudioClip>(path);
        ASSERT_TRUE(heard);
        Resources::unload(path);
        AudioClip::setHeard(false);
        const auto clip = Resources::load<AudioClip>(path);
        AudioClip::setHeard(true);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->isSilent(), c.silent);
        EXPECT_FALSE(heard->isSilent());
        EXPECT_EQ(clip->name(), heard->name());
        EXPECT_EQ(clip->frames(), heard->frames());
        EXPECT_EQ(clip->channels(), heard->channels());
        EXPECT_EQ(clip->length(), heard->length());
        EXPECT_TRUE(clip->isLoaded());
        ASSERT_TRUE(clip->samples());
        EXPECT_EQ(clip->samples()->frames, heard->frames());
        EXPECT_EQ(clip->samples()->samples.empty(), c.silent);
    }
    EXPECT_TRUE(warnings_.empty());
}

// Catches a bad file let through because its samples are not read, or
// refused without the one warning naming it; and a data chunk cut short
// counted at another length than when heard.
TEST_F(AudioClipTest, NotHeardABadFileIsRefusedAsWhenHeard)
{
    AudioClip::setHeard(false);
    const std::string body = wavbytes::chunk("fmt ", wavbytes::format(1, 1, engine::AudioMixer::sampleRate, 16));
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"short_format", wavbytes::riff(wavbytes::chunk("fmt ", "too short"))},
        {"no_data", wavbytes::riff(body)},
        {"not_riff", std::string(64, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        warnings_.clear();
        const auto path = write(c.name, c.bytes);
        EXPECT_FALSE(Resources::load<AudioClip>(std::string("audios/") + c.name));
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_NE(warnings_[0].find(path.string()), std::string::npos) << warnings_[0];
    }
    // A data chunk that claims more than the file holds is read to its last
    // whole frame, silent or not.
    std::string cut = wavbytes::pcmFile(tone(1000, 1), 1, engine::AudioMixer::sampleRate);
    cut.resize(cut.size() - 101);
    write("cut", cut);
    const auto silent = Resources::load<AudioClip>("audios/cut");
    AudioClip::setHeard(true);
    const auto heard = Resources::load<AudioClip>("audios/cut");
    ASSERT_TRUE(silent);
    ASSERT_TRUE(heard);
    EXPECT_TRUE(silent->isSilent());
    EXPECT_FALSE(heard->isSilent());
    EXPECT_EQ(silent->frames(), heard->frames());
    EXPECT_EQ(heard->frames(), 949u);
}

// Catches silent clips kept in the resource cache once clips are heard
// again: a run that follows a headless one in the same process would play
// nothing.
TEST_F(AudioClipTest, HeardAgainTheNextLoadReadsTheSamples)
{
    write("tone", wavbytes::pcmFile(tone(480, 1), 1, engine::AudioMixer::sampleRate));
    AudioClip::setHeard(false);
    const auto silent = Resources::load<AudioClip>("audios/tone");
    ASSERT_TRUE(silent);
    EXPECT_TRUE(silent->isSilent());
    EXPECT_EQ(Resources::load<AudioClip>("audios/tone"), silent) << "cached like any clip while not heard";
    AudioClip::setHeard(true);
    const auto heard = Resources::load<AudioClip>("audios/tone");
    ASSERT_TRUE(heard);
    EXPECT_NE(heard, silent);
    EXPECT_FALSE(heard->isSilent());
    EXPECT_EQ(heard->samples()->samples.size(), 480u);
    EXPECT_TRUE(silent->isSilent()) << "a silent clip in use stays as it was";
}

// Catches a needless conversion (and its filtering) of samples already at
// the mixer's rate: values on the 16-bit grid come back exactly.
TEST_F(AudioClipTest, SamplesAtTheMixerRateAreKeptExactly)
{
    const std::vector<float> samples = {3277.0f / 32768, -6554.0f / 32768, -1.0f, 32767.0f / 32768};
    const auto clip = AudioClip::fromSamples("exact", samples, 2, engine::AudioMixer::sampleRate);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frames(), 2u);
    const engine::ClipSamples& kept = *clip->samples();
    ASSERT_EQ(kept.samples.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(kept.value(i), samples[i]) << "sample " << i;
}

// Catches the compact samples drifting from the float conversion the mixer
// used to play (a wrong scale, an off-by-one frame, the resampler skipped or
// run twice), or a 16-bit file at the mixer's rate losing its exact values.
TEST_F(AudioClipTest, DecodedSamplesMatchTheFloatConversionWithinSixteenBits)
{
    struct Case {
        const char* name;
        int tag;
        int bits;
        int channels;
        int rate;
        double amplitude;
    };
    const Case cases[] = {
        {"16-bit mono at 44.1 kHz", 1, 16, 1, 44100, 0.8},
        {"16-bit stereo at the mixer's rate", 1, 16, 2, 48000, 0.99},
        {"24-bit stereo at 24 kHz", 1, 24, 2, 24000, 0.5},
        {"8-bit mono at 22.05 kHz", 1, 8, 1, 22050, 0.7},
        {"float louder than full scale", 3, 32, 1, 48000, 1.7},
        {"float at 96 kHz", 3, 32, 2, 96000, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> signal;
        for (int i = 0; i < 3000 * c.channels; ++i)
            signal.push_back(c.amplitude * std::sin(i * 0.037) * std::cos(i * 0.0011));
        const std::string bytes =
            wavbytes::riff(wavbytes::chunk("fmt ", wavbytes::format(c.tag, c.channels, c.rate, c.bits)) +
                           wavbytes::chunk("data", wavbytes::encode(signal, c.bits, c.tag == 3)));
        engine::WavData wav;
        std::string error;
        ASSERT_TRUE(engine::WavReader::decode(bytes, wav, error)) << error;
        const std::vector<float> old =
            engine::Resampler::convert(wav.samples, wav.channels, wav.sampleRate, engine::AudioMixer::sampleRate);

        const auto clip = AudioClip::fromWav(bytes, "clip", error);
        ASSERT_TRUE(clip) << error;
        const engine::ClipSamples& kept = *clip->samples();
        ASSERT_EQ(kept.samples.size(), old.size());
        EXPECT_EQ(clip->frames() * static_cast<std::size_t>(c.channels), old.size());
        // Full scale fits the 16-bit grid, so only the louder case may widen it.
        if (c.amplitude < 1.0) {
            EXPECT_EQ(kept.scale, 1.0f / 32768);
        }
        const bool exact = c.bits == 16 && c.rate == engine::AudioMixer::sampleRate;
        const float tolerance = exact ? 0.0f : kept.scale * 0.5f + 1e-6f;
        float worst = 0.0f;
        for (std::size_t i = 0; i < old.size(); ++i)
            worst = std::max(worst, std::abs(kept.value(i) - old[i]));
        EXPECT_LE(worst, tolerance);
    }
}

// Catches rounding that wraps a loud sample round to the other sign (a
// click at full volume), non-finite samples reaching the mixer, and a grid
// widened for material that fits 16 bits.
TEST(ClipSamplesTest, QuantizeKeepsEverySampleOnItsSideAndInRange)
{
    struct Case {
        const char* name;
        std::vector<float> samples;
        float scale;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"16-bit extremes", {-1.0f, 32767.0f / 32768, 0.0f}, 1.0f / 32768},
        {"exactly one", {1.0f, -0.5f}, 1.0f / 32767},
        {"far louder than full scale", {1000.0f, -3.0f, 0.25f}, 1000.0f / 32767},
        {"below minus one", {-2.0f, 0.5f}, 2.0f / 32768},
        {"not numbers", {nan, inf, -inf, 0.5f}, 1.0f / 32768},
        {"silence", {0.0f, 0.0f}, 1.0f / 32768},
        {"nothing", {}, 1.0f / 32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::ClipSamples q = engine::ClipSamples::quantize(c.samples, 1);
        EXPECT_FLOAT_EQ(q.scale, c.scale);
        ASSERT_EQ(q.samples.size(), c.samples.size());
        EXPECT_EQ(q.frames, c.samples.size());
        for (std::size_t i = 0; i < c.samples.size(); ++i) {
            const float x = std::isfinite(c.samples[i]) ? c.samples[i] : 0.0f;
            EXPECT_NEAR(q.value(i), x, q.scale * 0.5f + std::abs(x) * 1e-6f) << "sample " << i;
        }
    }
}
