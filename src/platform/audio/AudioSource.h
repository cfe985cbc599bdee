#pragma once
#include "platform/audio/AudioMixer.h"
#include "platform/core/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;

// Plays clips from a scene object: its own clip (play, pause, unpause,
// stop) and any number of one-shots on top of it.
//
// - Loudness: volume for the own clip, volume x scale for a one-shot, and
//   a set loudness for playOneShotAtLoudness. Volume changes apply at once
//   to everything the source plays. Mute silences it all while time runs on.
// - play() starts the own clip from the beginning; a one-shot never cuts the
//   own clip or earlier one-shots. pause() and unpause() concern the own
//   clip; stop() silences the own clip and every one-shot.
// - isPlaying() is about the own clip: false while paused, stopped, or once
//   a non-looping clip has played to its end.
// - duck() lowers the own clip for a while (music under a jingle); the
//   one-shots keep their loudness.
// - A clip that is absent, or has been unloaded, plays nothing. Without an
//   AudioSystem the settings are kept but nothing plays.
// - Every play, one-shot, clip change, stop, pause, unpause, mute and volume
//   change writes an "audio" trace line with the clip name and the source.
// Main thread only.
class AudioSource : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    float volume() const { return volume_; }
    // Clamped to 0..1; not a number counts as 0.
    void setVolume(float volume);
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    bool mute() const { return mute_; }
    void setMute(bool mute);

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // Assigning another clip stops the own clip if it plays.
    void setClip(std::shared_ptr<AudioClip> clip);
    // The clip "audios/" + name, as templates store it; "" clears it.
    void setClipName(const std::string& name);
    bool playOnCreate() const { return playOnCreate_; }
    void setPlayOnCreate(bool play) { playOnCreate_ = play; }

    void play();
    void pause();
    void unpause();
    void stop();
    bool isPlaying() const;
    bool isPaused() const;
    // Seconds into the own clip; 0 when stopped.
    double time() const;

    // Plays `clip` once over whatever plays, at volume x volumeScale. A
    // negative or non-finite scale counts as 0.
    void playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    // Plays `clip` once at `loudness` whatever this source's volume is (so
    // also on a source at volume 0); mute still silences it.
    void playOneShotAtLoudness(std::shared_ptr<AudioClip> clip, float loudness);
    // One-shots of this source still sounding.
    int playingOneShots() const;

    // Lowers the own clip to `depth` (0..1) of its loudness for `seconds`,
    // gliding down over duckAttack and back up over duckRelease after, in
    // unscaled time (a paused game does not hold the music down). A duck
    // while one runs keeps the deeper depth and the later end. Does not
    // touch volume(), so the settings dialog still reads the music volume.
    void duck(float depth, float seconds);
    // The own clip's current duck factor: 1 when not ducked.
    float duckGain() const { return duckGain_; }
    static constexpr float duckAttack = 0.12f;
    static constexpr float duckRelease = 0.5f;

    void onCreate() override;
    void onFrame() override;
    void onDestroy() override;

private:
    enum class State { Stopped, Playing, Paused };
    struct OneShot {
        VoiceHandle voice;
        float scale = 1.0f;
        bool absolute = false;
    };

    static AudioMixer* mixer();
    float oneShotGain(const OneShot& shot) const;
    void startOneShot(std::shared_ptr<AudioClip> clip, float scale, bool absolute, const char* op);
    void applyGains();
    float ownGain() const;
    void stopAll();
    void pruneOneShots();
    std::string traceSource() const;

    std::shared_ptr<AudioClip> clip_;
    VoiceHandle voice_;
    std::vector<OneShot> oneShots_;
    State state_ = State::Stopped;
    float volume_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnCreate_ = false;
    float duckDepth_ = 1.0f;
    float duckHold_ = 0.0f;  // seconds of the duck still to come before its release
    float duckAge_ = 0.0f;   // seconds into the current glide (down, or back up)
    float glideFrom_ = 1.0f; // the duck factor the current glide started from
    float duckGain_ = 1.0f;
    bool ducking_ = false;
};

} // namespace engine
