#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioSource;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLevel = 0.125f;

// A clip holding kLevel on every sample, so the mixer's output level is the
// loudness it played the clip at. kLevel lies on the clips' 16-bit grid, so
// it is kept exactly.
std::shared_ptr<AudioClip> flatClip(const std::string& name, double seconds)
{
    const auto frames = static_cast<std::size_t>(std::llround(seconds * AudioMixer::sampleRate));
    return AudioClip::fromSamples(name, std::vector<float>(frames, kLevel), 1, AudioMixer::sampleRate);
}

class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest()
    {
        engine_.addSystem(audio_);
        source_ = engine_.world().createObject("Speaker").addComponent<AudioSource>();
    }
    ~AudioSourceTest() override { engine_.removeSystem(audio_); }

    void runFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            engine_.runFrame(kFrame);
    }

    // The loudness the mixer plays everything at, after any gain glide.
    float loudness()
    {
        std::vector<float> out(2 * 256);
        audio_.mixer().render(out.data(), 256);
        return out[2 * 200] / kLevel;
    }

    engine::Engine engine_;
    engine::AudioSystem audio_;
    AudioSource* source_ = nullptr;
};

} // namespace

// Catches one-shots played at their scale alone (ignoring the source's
// volume), the own clip ignoring the volume, and mute not reaching one-shots.
TEST_F(AudioSourceTest, LoudnessIsVolumeForTheClipAndVolumeTimesScaleForOneShots)
{
    struct Case {
        const char* name;
        float volume;
        bool mute;
        bool ownClip;
        float scale; // < 0: no one-shot
        bool absolute;
        float expected;
    };
    const Case cases[] = {
        {"own clip at full volume", 1.0f, false, true, -1.0f, false, 1.0f},
        {"own clip at half volume", 0.5f, false, true, -1.0f, false, 0.5f},
        {"one-shot scaled", 0.5f, false, false, 0.5f, false, 0.25f},
        {"one-shot scaled up to full", 0.25f, false, false, 4.0f, false, 1.0f},
        {"clip and one-shot together", 0.5f, false, true, 1.0f, false, 1.0f},
        {"one-shot at a set loudness on a silent source", 0.0f, false, false, 0.7f, true, 0.7f},
        {"mute silences the clip and the one-shot", 1.0f, true, true, 1.0f, false, 0.0f},
        {"mute silences a set loudness too", 0.0f, true, false, 0.7f, true, 0.0f},
        {"a non-finite scale is silence", 0.0f, false, false, INFINITY, false, 0.0f},
    };
    const auto clip = flatClip("flat", 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source_->stop();
        source_->setClip(clip);
        source_->setVolume(c.volume);
        source_->setMute(c.mute);
        if (c.ownClip)
            source_->play();
        if (c.scale >= 0.0f) {
            if (c.absolute)
                source_->playOneShotAtLoudness(clip, c.scale);
            else
                source_->playOneShot(clip, c.scale);
        }
        EXPECT_NEAR(loudness(), c.expected, 1e-5f);
    }
}

// Catches volume or mute changes reaching only voices started afterwards.
TEST_F(AudioSourceTest, VolumeAndMuteApplyToWhatIsAlreadyPlaying)
{
    const auto clip = flatClip("flat", 1.0);
    source_->setClip(clip);
    source_->play();
    source_->playOneShot(clip, 0.5f);
    EXPECT_NEAR(loudness(), 1.5f, 1e-5f);
    source_->setVolume(0.5f);
    EXPECT_NEAR(loudness(), 0.75f, 1e-5f);
    source_->setMute(true);
    EXPECT_NEAR(loudness(), 0.0f, 1e-6f);
    source_->setMute(false);
    EXPECT_NEAR(loudness(), 0.75f, 1e-5f);
}

// Catches a one-shot that cuts the own clip or an earlier one-shot, and a
// play() that cuts one-shots.
TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheClip)
{
    const auto clip = flatClip("flat", 1.0);
    source_->setClip(clip);
    source_->setVolume(0.25f);
    source_->play();
    source_->playOneShot(clip);
    source_->playOneShot(clip);
    EXPECT_EQ(source_->playingOneShots(), 2);
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_NEAR(loudness(), 0.75f, 1e-5f);
    source_->play();
    EXPECT_EQ(source_->playingOneShots(), 2);
    EXPECT_NEAR(loudness(), 0.75f, 1e-5f);
}

// Catches "is playing" staying true after a non-looping clip has ended,
// turning false early, or a looping clip ending at all (headless, where
// sources advance with the frames).
TEST_F(AudioSourceTest, IsPlayingFollowsTheClipLengthHeadless)
{
    struct Case {
        const char* name;
        double seconds;
        bool loop;
        int framesUntilEnd; // -1: never ends
    };
    const Case cases[] = {
        {"half a second", 0.5, false, 30},
        {"a quarter second", 0.25, false, 15},
        {"ending between two frames", 0.11, false, 7},
        {"looping", 0.25, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source_->setClip(flatClip(c.name, c.seconds));
        source_->setLoop(c.loop);
        source_->play();
        EXPECT_TRUE(source_->isPlaying());
        const int watched = c.framesUntilEnd < 0 ? 90 : c.framesUntilEnd;
        runFrames(watched - 1);
        EXPECT_TRUE(source_->isPlaying()) << "one frame before the end";
        runFrames(1);
        EXPECT_EQ(source_->isPlaying(), c.framesUntilEnd < 0);
        source_->stop();
    }
}

// Catches play() resuming instead of restarting, pause losing (or
// advancing) the position, and unpause starting over.
TEST_F(AudioSourceTest, PlayRestartsAndPauseKeepsThePosition)
{
    source_->setClip(flatClip("long", 5.0));
    source_->play();
    runFrames(30);
    EXPECT_NEAR(source_->time(), 0.5, 1e-3);
    source_->play();
    EXPECT_NEAR(source_->time(), 0.0, 1e-3);
    runFrames(12);
    source_->pause();
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_TRUE(source_->isPaused());
    runFrames(30);
    EXPECT_NEAR(source_->time(), 0.2, 1e-3);
    source_->unpause();
    EXPECT_TRUE(source_->isPlaying());
    runFrames(6);
    EXPECT_NEAR(source_->time(), 0.3, 1e-3);
}

// Catches stop leaving one-shots sounding, unpause reviving a stopped clip,
// and mute stopping time.
TEST_F(AudioSourceTest, StopSilencesEverythingAndMuteKeepsTimeRunning)
{
    const auto clip = flatClip("long", 5.0);
    source_->setClip(clip);
    source_->play();
    source_->setMute(true);
    runFrames(30);
    EXPECT_TRUE(source_->isPlaying());
    EXPECT_NEAR(source_->time(), 0.5, 1e-3);
    source_->setMute(false);

    source_->playOneShot(clip);
    source_->stop();
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_EQ(source_->playingOneShots(), 0);
    EXPECT_EQ(source_->time(), 0.0);
    source_->unpause();
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_NEAR(loudness(), 0.0f, 1e-6f);
}

// Catches an unloaded clip still playing, and unloading a clip that is
// playing freeing samples under the mixer.
TEST_F(AudioSourceTest, AnUnloadedClipPlaysNothing)
{
    const auto clip = flatClip("gone", 1.0);
    source_->setClip(clip);
    source_->play();
    clip->unload();
    EXPECT_NEAR(loudness(), 1.0f, 1e-5f) << "a voice already playing finishes";
    source_->play();
    source_->playOneShot(clip);
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_EQ(source_->playingOneShots(), 0);
    EXPECT_NEAR(loudness(), 0.0f, 1e-6f);
}

// Catches a new clip being assigned while the old one keeps playing, and
// destroyed sources leaving their voices in the mixer.
TEST_F(AudioSourceTest, ChangingTheClipStopsItAndDestructionFreesTheVoices)
{
    source_->setClip(flatClip("first", 1.0));
    source_->play();
    source_->setClip(flatClip("second", 1.0));
    EXPECT_FALSE(source_->isPlaying());

    source_->play();
    source_->playOneShot(source_->clip());
    runFrames(1);
    EXPECT_EQ(audio_.mixer().busyVoices(), 2) << "the first clip's voice is freed, the new clip and the one-shot play";
    engine_.world().destroy(source_->sceneObject());
    runFrames(2);
    EXPECT_EQ(audio_.mixer().busyVoices(), 0);
}

// Catches a source that needs an audio system to keep its settings, and
// one that reports playing when nothing can play.
TEST(AudioSourceWithoutSystemTest, KeepsSettingsAndPlaysNothing)
{
    engine::Engine engine;
    auto* source = engine.world().createObject("Lonely").addComponent<AudioSource>();
    source->setClip(flatClip("flat", 1.0));
    source->setVolume(0.3f);
    source->play();
    source->playOneShot(source->clip());
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->playingOneShots(), 0);
    EXPECT_FLOAT_EQ(source->volume(), 0.3f);
}

// Catches any of the traced operations missing from the trace, or lines
// without the clip and the source.
TEST_F(AudioSourceTest, EveryOperationIsTraced)
{
    const auto path = std::filesystem::temp_directory_path() / ("crust-audio-trace-" + std::to_string(::getpid()));
    ASSERT_TRUE(engine::Trace::open(path.string()));
    const auto clip = flatClip("jingle", 1.0);
    source_->setClip(clip);
    source_->play();
    source_->playOneShot(clip, 0.5f);
    source_->pause();
    source_->unpause();
    source_->setMute(true);
    source_->setVolume(0.5f);
    source_->stop();
    engine::Trace::close();

    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::filesystem::remove(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    for (const char* op : {"clip", "play", "oneshot", "pause", "unpause", "mute", "volume", "stop"}) {
        SCOPED_TRACE(op);
        const std::string wanted = std::string("\"op\":\"") + op + "\"";
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const std::string& l) { return l.find(wanted) != std::string::npos; });
        ASSERT_NE(line, lines.end());
        EXPECT_NE(line->find("\"kind\":\"audio\""), std::string::npos);
        EXPECT_NE(line->find("\"clip\":\"jingle\""), std::string::npos);
        EXPECT_NE(line->find("\"source\":\"Speaker\""), std::string::npos);
    }
}

// Catches a registered field that does not reach the component, and a
// stored clip name not resolving under "audios/".
TEST_F(AudioSourceTest, TemplatesCreateSourcesThroughTheRegistry)
{
    engine::registerAudioComponents();
    const auto* type = engine::ComponentRegistry::find("AudioSource");
    ASSERT_TRUE(type);
    auto* created = dynamic_cast<AudioSource*>(engine_.world().createObject("Jukebox").addComponent("AudioSource"));
    ASSERT_TRUE(created);
    struct NoReferences : engine::ReferenceResolver {
        engine::SceneObject* object(int) const override { return nullptr; }
    } resolver;
    type->field("volume")->apply(*created, 0.25f, resolver);
    type->field("loop")->apply(*created, true, resolver);
    type->field("mute")->apply(*created, true, resolver);
    type->field("clip")->apply(*created, std::string("btn_click"), resolver);
    ASSERT_TRUE(type->field("playOnCreate"));
    EXPECT_FLOAT_EQ(created->volume(), 0.25f);
    EXPECT_TRUE(created->loop());
    EXPECT_TRUE(created->mute());
    ASSERT_TRUE(created->clip());
    EXPECT_EQ(created->clip()->name(), "btn_click");
}

// Catches a duck that also lowers the one-shots (the jingle it makes room
// for), that does not come back up, that changes volume() (the settings
// dialog reads the music volume from it), or a second duck that lifts a
// deeper one early.
TEST_F(AudioSourceTest, DuckLowersOnlyTheOwnClipForAWhileAndComesBack)
{
    const auto music = flatClip("music", 5.0);
    source_->setClip(music);
    source_->setLoop(true);
    source_->setVolume(0.8f);
    source_->play();
    source_->duck(0.25f, 0.5f);
    runFrames(12); // 0.2 s: past the glide down
    EXPECT_NEAR(source_->duckGain(), 0.25f, 1e-5f);
    EXPECT_NEAR(loudness(), 0.8f * 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(source_->volume(), 0.8f);

    const auto jingle = flatClip("jingle", 2.0);
    source_->playOneShot(jingle, 1.0f);
    EXPECT_NEAR(loudness(), 0.8f * 0.25f + 0.8f, 1e-4f);
    source_->stop();
    source_->play();

    // A shallower, shorter duck on top keeps the deeper depth.
    source_->duck(0.5f, 0.1f);
    runFrames(6);
    EXPECT_NEAR(source_->duckGain(), 0.25f, 1e-5f);

    // 0.5 s of hold from the start, then 0.5 s back up: full again by 1.2 s.
    runFrames(60);
    EXPECT_FLOAT_EQ(source_->duckGain(), 1.0f);
    EXPECT_NEAR(loudness(), 0.8f, 1e-4f);
}
