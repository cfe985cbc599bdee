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

    void onCreate() override;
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
};

} // namespace engine
