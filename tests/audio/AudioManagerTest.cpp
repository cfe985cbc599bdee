#include "audio/AudioManager.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <unistd.h>

using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioSource;

namespace {

constexpr float kLevel = 0.1f;

// A clip holding kLevel on every sample: the mixer's output level divided by
// kLevel is the loudness it plays at.
std::shared_ptr<AudioClip> flatClip(const std::string& name, double seconds = 1.0)
{
    const auto frames = static_cast<std::size_t>(seconds * AudioMixer::sampleRate);
    return AudioClip::fromSamples(name, std::vector<float>(frames, kLevel), 1, AudioMixer::sampleRate);
}

// A small valid WAV file of a quiet tone.
std::string wavFile()
{
    const int frames = 4800;
    std::string bytes = "RIFF";
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(36 + frames * 2, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(48000, 4);
    put(96000, 4);
    put(2, 2);
    put(16, 2);
    bytes += "data";
    put(frames * 2, 4);
    for (int i = 0; i < frames; ++i)
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(3000 * std::sin(i * 0.05))), 2);
    return bytes;
}

class AudioManagerTest : public ::testing::Test {
protected:
    AudioManagerTest()
    {
        engine::Resources::resetRoots();
        AudioManager::mDicAudio.clear();
        AudioManager::m_musicEnable = true;
        AudioManager::m_soundEnable = true;
        AudioManager::m_musicVolume = 1.0f;
        AudioManager::m_soundVolume = 1.0f;
        engine_.addSystem(audio_);
        camera_ = engine_.world().createObject("Main Camera").addComponent<AudioSource>();
        jingles_ = engine_.world().createObject("GameManager").addComponent<AudioSource>();
        AudioManager::m_defaultPlayer = camera_;
        AudioManager::m_weatherPlayer = jingles_;
        hook_ = engine::Log::subscribe([this](engine::LogLevel level, const std::string& message, const std::string&) {
            if (level == engine::LogLevel::Error)
                errors_.push_back(message);
        });
    }

    ~AudioManagerTest() override
    {
        engine::Log::unsubscribe(hook_);
        // As a new process has them, for the tests after (some turn them off).
        AudioManager::m_musicEnable = true;
        AudioManager::m_soundEnable = true;
        AudioManager::m_musicVolume = 1.0f;
        AudioManager::m_soundVolume = 1.0f;
        AudioManager::mDicAudio.clear();
        AudioManager::m_defaultPlayer.reset();
        AudioManager::m_weatherPlayer.reset();
        engine_.removeSystem(audio_);
        engine::Resources::resetRoots();
        if (!extraRoot_.empty())
            std::filesystem::remove_all(extraRoot_);
    }

    void runFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            engine_.runFrame(1.0f / 60.0f);
    }

    // Everything the mixer plays now, as a loudness.
    float loudness()
    {
        std::vector<float> out(2 * 256);
        audio_.mixer().render(out.data(), 256);
        return out[2 * 200] / kLevel;
    }

    // A resource root of this test's own, holding "audios/<name>.wav".
    void addClipFile(const std::string& name)
    {
        if (extraRoot_.empty()) {
            extraRoot_ = std::filesystem::temp_directory_path() / ("crust-audio-manager-" + std::to_string(::getpid()));
            std::filesystem::create_directories(extraRoot_ / "audios");
            engine::Resources::addRoot(extraRoot_);
        }
        std::string error;
        ASSERT_TRUE(engine::AtomicFile::write(extraRoot_ / "audios" / (name + ".wav"), wavFile(), error)) << error;
    }

    engine::Engine engine_;
    engine::AudioSystem audio_;
    AudioSource* camera_ = nullptr;
    AudioSource* jingles_ = nullptr;
    std::vector<std::string> errors_;
    std::size_t hook_ = 0;
    std::filesystem::path extraRoot_;
};

} // namespace

// Catches effects played at the source's own volume, or at the scale alone,
// instead of at the sound volume; and effects on a source at volume 0 going
// silent or misbehaving (they sound at the sound volume: our choice for a
// scale that would be a division by zero).
TEST_F(AudioManagerTest, EffectsSoundAtTheSoundVolumeWhateverTheSourceVolume)
{
    enum class Entry { ByName, OnSourceByName, OnSourceWithClip };
    struct Case {
        float sourceVolume;
        float soundVolume;
        Entry entry;
    };
    const Case cases[] = {
        {1.0f, 1.0f, Entry::ByName},           {0.5f, 1.0f, Entry::ByName},
        {0.25f, 0.5f, Entry::OnSourceByName},  {1.0f, 0.25f, Entry::OnSourceWithClip},
        {0.1f, 0.8f, Entry::OnSourceWithClip}, {0.0f, 0.6f, Entry::ByName},
        {0.0f, 1.0f, Entry::OnSourceByName},   {0.0f, 0.3f, Entry::OnSourceWithClip},
    };
    const auto effect = flatClip("fx");
    AudioManager::mDicAudio["fx"] = effect;
    for (const Case& c : cases) {
        SCOPED_TRACE("source volume " + std::to_string(c.sourceVolume) + ", sound volume " +
                     std::to_string(c.soundVolume) + ", entry " + std::to_string(static_cast<int>(c.entry)));
        camera_->stop();
        camera_->setVolume(c.sourceVolume);
        AudioManager::m_soundVolume = c.soundVolume;
        switch (c.entry) {
        case Entry::ByName: AudioManager::playAudio("fx"); break;
        case Entry::OnSourceByName: AudioManager::playAudio(AudioManager::m_defaultPlayer, "fx"); break;
        case Entry::OnSourceWithClip: AudioManager::playAudio(AudioManager::m_defaultPlayer, effect); break;
        }
        EXPECT_NEAR(loudness(), c.soundVolume, 1e-4f);
    }
}

// Catches the music slider moving effects along with the music, and
// changeBGVal not reaching the default player at once.
TEST_F(AudioManagerTest, MusicVolumeFollowsTheSliderAndEffectsKeepTheirLoudness)
{
    AudioManager::mDicAudio["fx"] = flatClip("fx");
    AudioManager::playMusic(AudioManager::m_defaultPlayer, flatClip("music", 5.0));
    EXPECT_NEAR(loudness(), 1.0f, 1e-4f);
    AudioManager::m_musicVolume = 0.3f;
    AudioManager::changeBGVal();
    EXPECT_FLOAT_EQ(camera_->volume(), 0.3f);
    EXPECT_NEAR(loudness(), 0.3f, 1e-4f);
    AudioManager::m_soundVolume = 0.5f;
    AudioManager::playAudio("fx");
    EXPECT_NEAR(loudness(), 0.3f + 0.5f, 1e-4f);
}

// Catches the sound volume being read only when a clip is first cached, and
// a zero sound volume disabling effects for good.
TEST_F(AudioManagerTest, SoundSliderAtZeroSilencesEffectsUntilMovedUp)
{
    AudioManager::mDicAudio["fx"] = flatClip("fx", 0.1);
    AudioManager::m_soundVolume = 0.0f;
    AudioManager::playAudio("fx");
    EXPECT_TRUE(AudioManager::m_soundEnable);
    EXPECT_NEAR(loudness(), 0.0f, 1e-6f);
    AudioManager::m_soundVolume = 0.6f;
    AudioManager::playAudio("fx");
    EXPECT_NEAR(loudness(), 0.6f, 1e-4f);
}

// Catches volumes set from code outside 0 ... 1 taken as they are (an
// effect a billion times too loud, or silenced by a negative scale), and a
// volume that is not a number silencing instead of counting as the default.
TEST_F(AudioManagerTest, VolumesOutsideTheRangeAreTakenAsTheNearerEnd)
{
    struct Case {
        float set;
        float used;
    };
    const Case cases[] = {
        {-5.0f, 0.0f}, {1e30f, 1.0f}, {std::nanf(""), 1.0f}, {INFINITY, 1.0f}, {-INFINITY, 0.0f}, {0.4f, 0.4f},
    };
    AudioManager::mDicAudio["fx"] = flatClip("fx");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        for (const float sourceVolume : {0.5f, 0.0f}) {
            SCOPED_TRACE(sourceVolume);
            camera_->stop();
            camera_->setVolume(sourceVolume);
            AudioManager::m_soundVolume = c.set;
            AudioManager::playAudio("fx");
            EXPECT_NEAR(loudness(), c.used, 1e-4f);
        }
        camera_->stop();
        AudioManager::m_musicVolume = c.set;
        AudioManager::changeBGVal();
        EXPECT_FLOAT_EQ(camera_->volume(), c.used);
        camera_->setVolume(0.2f);
        AudioManager::playMusic(AudioManager::m_defaultPlayer, flatClip("music", 5.0));
        EXPECT_FLOAT_EQ(camera_->volume(), c.used);
        EXPECT_NEAR(loudness(), c.used, 1e-4f);
    }
}

// Catches music starting although a saved volume of 0 disabled it, and
// jingles and effects going silent with it.
TEST_F(AudioManagerTest, SavedMusicVolumeZeroDisablesMusicButNotTheJingles)
{
    AudioManager::m_musicEnable = false;
    AudioManager::m_musicVolume = 1.0f;
    camera_->setVolume(0.0f);
    AudioManager::mDicAudio["victory_fx"] = flatClip("victory_fx");
    for (const char* track : {"bgm_home", "bgm_game"}) {
        AudioManager::playMusic(AudioManager::m_defaultPlayer, track, true);
        EXPECT_FALSE(camera_->isPlaying()) << track;
        EXPECT_FALSE(camera_->clip()) << track;
    }
    AudioManager::m_soundVolume = 0.7f;
    AudioManager::playAudio(AudioManager::m_weatherPlayer, "victory_fx");
    EXPECT_NEAR(loudness(), 0.7f, 1e-4f);
    jingles_->stop();
    AudioManager::playAudio("victory_fx");
    EXPECT_NEAR(loudness(), 0.7f, 1e-4f);
    EXPECT_TRUE(errors_.empty());
}

// Catches playMusic restarting (or reloading) a track that already plays,
// and failing to restart it once stopped.
TEST_F(AudioManagerTest, TheSameTrackIsNotRestartedUntilStopped)
{
    AudioManager::playMusic(AudioManager::m_defaultPlayer, "bgm_home", true);
    ASSERT_TRUE(camera_->isPlaying());
    EXPECT_EQ(camera_->clip()->name(), "bgm_home");
    EXPECT_TRUE(camera_->loop());
    runFrames(30);
    AudioManager::playMusic(AudioManager::m_defaultPlayer, "bgm_home", true);
    EXPECT_NEAR(camera_->time(), 0.5, 1e-3);

    AudioManager::stopMusic(AudioManager::m_defaultPlayer);
    EXPECT_FALSE(camera_->isPlaying());
    AudioManager::playMusic(AudioManager::m_defaultPlayer, "bgm_home", true);
    EXPECT_TRUE(camera_->isPlaying());
    EXPECT_NEAR(camera_->time(), 0.0, 1e-3);
    EXPECT_TRUE(AudioManager::mDicAudio.empty()) << "music never enters the effect cache";
}

// Catches a missing track stopping the current music, or logging anything
// but the fixed text.
TEST_F(AudioManagerTest, AMissingTrackLogsAndLeavesTheMusicPlaying)
{
    AudioManager::playMusic(AudioManager::m_defaultPlayer, "bgm_home", true);
    runFrames(6);
    AudioManager::playMusic(AudioManager::m_defaultPlayer, "no_such_track", true);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], "audio clip:no_such_track is not exist!");
    EXPECT_TRUE(camera_->isPlaying());
    EXPECT_EQ(camera_->clip()->name(), "bgm_home");
    EXPECT_NEAR(camera_->time(), 0.1, 1e-3);
}

// Catches a track change that keeps the old clip, ignores the loop flag, or
// starts at the source's old volume instead of the music volume.
TEST_F(AudioManagerTest, ChangingTrackStartsTheNewOneAtTheMusicVolume)
{
    for (bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        AudioManager::playMusic(AudioManager::m_defaultPlayer, "bgm_home", true);
        runFrames(3);
        camera_->setVolume(0.9f);
        AudioManager::m_musicVolume = 0.4f;
        AudioManager::playMusic(AudioManager::m_defaultPlayer, "bgm_game", loop);
        EXPECT_TRUE(camera_->isPlaying());
        EXPECT_EQ(camera_->clip()->name(), "bgm_game");
        EXPECT_EQ(camera_->loop(), loop);
        EXPECT_FLOAT_EQ(camera_->volume(), 0.4f);
        EXPECT_NEAR(camera_->time(), 0.0, 1e-3);
    }
}

// Catches a failed effect load being retried on every play (the cache must
// hold the absence too), and a cached success being loaded again.
TEST_F(AudioManagerTest, TheEffectCacheKeepsFailedLoadsToo)
{
    EXPECT_FALSE(AudioManager::addClip("late_clip"));
    ASSERT_EQ(AudioManager::mDicAudio.count("late_clip"), 1u);
    addClipFile("late_clip");
    AudioManager::playAudio("late_clip");
    EXPECT_EQ(camera_->playingOneShots(), 0) << "the resources are not asked a second time";
    EXPECT_FALSE(AudioManager::addClip("late_clip"));

    AudioManager::RemoveClip("late_clip");
    AudioManager::playAudio("late_clip");
    EXPECT_EQ(camera_->playingOneShots(), 1);
    const auto cached = AudioManager::addClip("late_clip");
    ASSERT_TRUE(cached);
    engine::Resources::unloadAll();
    EXPECT_EQ(AudioManager::addClip("late_clip"), cached);
    EXPECT_TRUE(errors_.empty()) << "a missing effect logs nothing";
}

// Catches RemoveClip and removeAll unloading when asked not to, keeping the
// entries, or failing on names that are not cached.
TEST_F(AudioManagerTest, RemovingClipsUnloadsOnlyWhenAsked)
{
    for (bool destory : {true, false}) {
        SCOPED_TRACE(destory ? "unloading" : "keeping");
        const auto one = flatClip("one");
        const auto two = flatClip("two");
        const auto three = flatClip("three");
        AudioManager::mDicAudio = {{"one", one}, {"two", two}, {"three", three}, {"absent", nullptr}};
        AudioManager::RemoveClip("one", destory);
        AudioManager::RemoveClip("not_cached", destory);
        EXPECT_EQ(AudioManager::mDicAudio.count("one"), 0u);
        EXPECT_EQ(one->isLoaded(), !destory);
        EXPECT_TRUE(two->isLoaded());
        AudioManager::removeAll(destory);
        EXPECT_TRUE(AudioManager::mDicAudio.empty());
        EXPECT_EQ(two->isLoaded(), !destory);
        EXPECT_EQ(three->isLoaded(), !destory);
    }
}

// Catches a missing or destroyed source crashing an operation, and the
// error text of playAudio(ads, name) missing or appearing elsewhere.
TEST_F(AudioManagerTest, AbsentSourcesDoNothing)
{
    AudioManager::mDicAudio["fx"] = flatClip("fx");
    const AudioManager::Source absent;
    struct Case {
        const char* name;
        std::function<void()> call;
        bool logs;
    };
    const std::vector<Case> cases = {
        {"playAudio(ads, name)", [&] { AudioManager::playAudio(absent, "fx"); }, true},
        {"playAudio(ads, clip)", [&] { AudioManager::playAudio(absent, AudioManager::mDicAudio["fx"]); }, false},
        {"playAudio(ads)", [&] { AudioManager::playAudio(absent); }, false},
        {"playMusic(ads)", [&] { AudioManager::playMusic(absent); }, false},
        {"playMusic(ads, clip)", [&] { AudioManager::playMusic(absent, flatClip("m")); }, false},
        {"playMusic(ads, name)", [&] { AudioManager::playMusic(absent, "bgm_home", true); }, false},
        {"pauseMusic", [&] { AudioManager::pauseMusic(absent); }, false},
        {"resumeMusic", [&] { AudioManager::resumeMusic(absent); }, false},
        {"stopMusic", [&] { AudioManager::stopMusic(absent); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors_.clear();
        c.call();
        if (c.logs) {
            ASSERT_EQ(errors_.size(), 1u);
            EXPECT_EQ(errors_[0], "没有获取到播放器");
        } else {
            EXPECT_TRUE(errors_.empty());
        }
    }

    // The default player destroyed with its scene reads as absent.
    engine_.world().destroy(camera_->sceneObject());
    runFrames(1);
    errors_.clear();
    AudioManager::playAudio("fx");
    AudioManager::changeBGVal();
    AudioManager::closeBG();
    AudioManager::isCloseAudio(false);
    EXPECT_TRUE(errors_.empty());
    EXPECT_NEAR(loudness(), 0.0f, 1e-6f);
}

// Catches a disabled sound still playing effects, or the enable flag
// blocking the operations that must still act.
TEST_F(AudioManagerTest, DisabledSoundPlaysNoEffects)
{
    AudioManager::m_soundEnable = false;
    const auto effect = flatClip("fx");
    AudioManager::mDicAudio["fx"] = effect;
    camera_->setClip(flatClip("assigned"));
    AudioManager::playAudio("fx");
    AudioManager::playAudio(AudioManager::m_defaultPlayer, "fx");
    AudioManager::playAudio(AudioManager::m_defaultPlayer, effect);
    AudioManager::playAudio(AudioManager::m_defaultPlayer);
    EXPECT_EQ(camera_->playingOneShots(), 0);
    EXPECT_FALSE(camera_->isPlaying());
    AudioManager::isCloseAudio(true);
    EXPECT_TRUE(camera_->isPlaying());
}

// Catches playAudio(ads) using the sound volume, and effects cutting each
// other or the music.
TEST_F(AudioManagerTest, EffectsOverlapEachOtherAndTheMusic)
{
    AudioManager::m_musicVolume = 0.5f;
    camera_->setClip(flatClip("music", 5.0));
    AudioManager::playAudio(AudioManager::m_defaultPlayer);
    EXPECT_TRUE(camera_->isPlaying());
    EXPECT_FLOAT_EQ(camera_->volume(), 0.5f);
    AudioManager::mDicAudio["fx"] = flatClip("fx");
    AudioManager::m_soundVolume = 0.2f;
    AudioManager::playAudio("fx");
    AudioManager::playAudio("fx");
    EXPECT_EQ(camera_->playingOneShots(), 2);
    EXPECT_TRUE(camera_->isPlaying());
    EXPECT_NEAR(loudness(), 0.5f + 0.2f + 0.2f, 1e-4f);
}

// Catches pause losing the position, resume restarting, resume skipping
// the music volume, and playMusic(ads) restarting a playing source.
TEST_F(AudioManagerTest, PauseResumeAndCloseKeepTheirContract)
{
    camera_->setClip(flatClip("music", 5.0));
    AudioManager::playMusic(AudioManager::m_defaultPlayer);
    EXPECT_TRUE(camera_->loop());
    runFrames(12);
    AudioManager::playMusic(AudioManager::m_defaultPlayer);
    EXPECT_NEAR(camera_->time(), 0.2, 1e-3);
    AudioManager::pauseMusic(AudioManager::m_defaultPlayer);
    runFrames(12);
    EXPECT_FALSE(camera_->isPlaying());
    camera_->setVolume(0.1f);
    AudioManager::m_musicVolume = 0.8f;
    AudioManager::resumeMusic(AudioManager::m_defaultPlayer);
    EXPECT_TRUE(camera_->isPlaying());
    EXPECT_NEAR(camera_->time(), 0.2, 1e-3);
    EXPECT_FLOAT_EQ(camera_->volume(), 0.8f);

    AudioManager::m_musicEnable = false;
    AudioManager::closeBG();
    EXPECT_FALSE(camera_->isPlaying());
    AudioManager::m_musicEnable = true;
    AudioManager::closeBG();
    EXPECT_TRUE(camera_->isPlaying());
    EXPECT_NEAR(camera_->time(), 0.0, 1e-3);
}

// Catches music that plays on at full loudness under the victory and
// failure jingles, that stays down after them, or effects on the music's
// own source ducking it (only the jingles' source does).
TEST_F(AudioManagerTest, MusicDucksUnderAJingleAndComesBackAfterIt)
{
    camera_->setClip(flatClip("bgm_game", 10.0));
    camera_->setLoop(true);
    camera_->play();
    AudioManager::mDicAudio["btn_click"] = flatClip("btn_click", 0.05);
    AudioManager::playAudio("btn_click");
    runFrames(12);
    EXPECT_FLOAT_EQ(camera_->duckGain(), 1.0f);

    AudioManager::mDicAudio["victory"] = flatClip("victory", 1.0);
    AudioManager::playAudio(AudioManager::m_weatherPlayer, "victory");
    runFrames(30); // 0.5 s into the jingle
    EXPECT_NEAR(camera_->duckGain(), AudioManager::jingleDuckDepth, 1e-5f);
    EXPECT_NEAR(loudness(), AudioManager::jingleDuckDepth + 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(camera_->volume(), 1.0f);

    runFrames(75); // the jingle's 1 s, then the glide back up
    EXPECT_FLOAT_EQ(camera_->duckGain(), 1.0f);
    EXPECT_NEAR(loudness(), 1.0f, 1e-3f);
}
