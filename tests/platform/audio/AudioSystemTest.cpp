#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SdlAudioOutput.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <cstdlib>
#include <optional>
#include <thread>

using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioSource;
using engine::AudioSystem;

namespace {

std::shared_ptr<AudioClip> silence(double seconds)
{
    const auto frames = static_cast<std::size_t>(seconds * AudioMixer::sampleRate);
    return AudioClip::fromSamples("quiet", std::vector<float>(frames, 0.0f), 1, AudioMixer::sampleRate);
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A sound device that cannot be had: open() refuses.
class RefusingOutput : public engine::AudioOutput {
public:
    bool open(AudioMixer&) override { return false; }
    void close() override {}
    std::string driverName() const override { return "refusing"; }
};

} // namespace

// Catches audio that stops with the game's time scale: pausing the game
// must not pause sources, headless as with a device.
TEST(AudioSystemTest, HeadlessSourcesAdvanceWithUnscaledTime)
{
    engine::Engine engine;
    AudioSystem audio;
    engine.addSystem(audio);
    auto* source = engine.world().createObject("Music").addComponent<AudioSource>();
    source->setClip(silence(2.0));
    source->play();
    engine::Time::setTimeScale(0.0f);
    for (int i = 0; i < 30; ++i)
        engine.runFrame(1.0f / 60.0f);
    engine::Time::setTimeScale(1.0f);
    EXPECT_NEAR(source->time(), 0.5, 1e-3);
    EXPECT_FALSE(audio.hasDevice());
    engine.removeSystem(audio);
}

// Catches the newest system not being the one sources use, and a destroyed
// system staying current.
TEST(AudioSystemTest, TheNewestLiveSystemIsCurrent)
{
    AudioSystem outer;
    {
        AudioSystem inner;
        EXPECT_EQ(AudioSystem::current(), &inner);
    }
    EXPECT_EQ(AudioSystem::current(), &outer);
}

// Catches a machine without a sound card failing to start audio (or
// warning more than once), and a device whose callback never mixes.
TEST(AudioSystemTest, WithoutASoundCardFallsBackToTheDummyDriver)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-sound-card");
    int warnings = 0;
    const std::size_t hook =
        engine::Log::subscribe([&](engine::LogLevel level, const std::string&, const std::string&) {
            if (level == engine::LogLevel::Warning)
                ++warnings;
        });
    {
        engine::Engine engine;
        AudioSystem audio;
        engine.addSystem(audio);
        ASSERT_TRUE(audio.openDevice(std::make_unique<engine::SdlAudioOutput>()));
        EXPECT_TRUE(audio.hasDevice());
        EXPECT_EQ(audio.driverName(), "dummy");
        EXPECT_EQ(warnings, 1);

        // The dummy driver pulls buffers in real time: a short clip ends
        // without any frame being run.
        auto* source = engine.world().createObject("Beep").addComponent<AudioSource>();
        source->setClip(silence(0.05));
        source->play();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (source->isPlaying() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(source->isPlaying());
        engine.removeSystem(audio);
    }
    engine::Log::unsubscribe(hook);
}

// Catches a system that counts a refused or absent device as open: its
// sources would stop advancing by frame time and never end.
TEST(AudioSystemTest, ARefusedOrAbsentDeviceLeavesTheSystemHeadless)
{
    engine::Engine engine;
    AudioSystem audio;
    engine.addSystem(audio);
    EXPECT_FALSE(audio.openDevice(nullptr));
    EXPECT_FALSE(audio.openDevice(std::make_unique<RefusingOutput>()));
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_EQ(audio.driverName(), "");
    auto* source = engine.world().createObject("Beep").addComponent<AudioSource>();
    source->setClip(silence(0.05));
    source->play();
    for (int i = 0; i < 6 && source->isPlaying(); ++i)
        engine.runFrame(1.0f / 60.0f);
    EXPECT_FALSE(source->isPlaying());
    engine.removeSystem(audio);
}
