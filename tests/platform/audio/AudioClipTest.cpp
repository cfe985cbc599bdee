#include "WavBytes.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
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

// Catches a needless conversion (and its filtering) of samples already at
// the mixer's rate.
TEST_F(AudioClipTest, SamplesAtTheMixerRateAreKeptExactly)
{
    const std::vector<float> samples = {0.1f, -0.2f, 0.3f, -0.4f};
    const auto clip = AudioClip::fromSamples("exact", samples, 2, engine::AudioMixer::sampleRate);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frames(), 2u);
    EXPECT_EQ(clip->samples()->samples, samples);
}
