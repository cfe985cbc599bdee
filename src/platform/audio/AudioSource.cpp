/*
 * Controls one main voice and any number of overlapping one-shots on the current AudioSystem's
 * mixer. The source keeps only voice handles and its own settings; changes to volume or mute are
 * turned into gains and sent to the mixer by applyGains(). The state records what was asked for,
 * while the mixer is asked whether a voice is still running, so a sound that ends by itself needs
 * no callback. Ducking is a further factor on the main voice, advanced by onFrame(). Without an
 * AudioSystem the settings still change but nothing plays.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Turns negative and non-finite values into 0 but sets no upper limit, so a one-shot may be scaled
// above 1.
float sanitise(float value)
{
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

// Returns a reference, so the empty name has to be a static that outlives the call.
const std::string& clipName(const std::shared_ptr<AudioClip>& clip)
{
    static const std::string none;
    return clip ? clip->name() : none;
}

} // namespace

AudioSource::~AudioSource()
{
    stopAll();
}

// Looked up on each use and not stored; the result can be null, which callers must check.
AudioMixer* AudioSource::mixer()
{
    AudioSystem* system = AudioSystem::current();
    return system ? &system->mixer() : nullptr;
}

std::string AudioSource::traceSource() const
{
    return sceneObject().name();
}

void AudioSource::setVolume(float volume)
{
    const float clamped = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    // Compared after clamping, so asking for 1.5 when the volume is already 1 neither touches the
    // mixer nor writes a trace.
    if (clamped == volume_)
        return;
    volume_ = clamped;
    applyGains();
    Trace::record("audio")
        .field("op", "volume")
        .field("source", traceSource())
        .field("id", id())
        .field("clip", clipName(clip_))
        .field("volume", volume_)
        .write();
}

// Affects the main voice only, as one-shots are started without looping.
void AudioSource::setLoop(bool loop)
{
    loop_ = loop;
    if (AudioMixer* m = mixer())
        m->setLoop(voice_, loop);
}

// Muting sends a gain of 0 but leaves the voices running, so unmuting resumes the sound further
// on, not where it was muted.
void AudioSource::setMute(bool mute)
{
    if (mute == mute_)
        return;
    mute_ = mute;
    applyGains();
    Trace::record("audio")
        .field("op", "mute")
        .field("source", traceSource())
        .field("id", id())
        .field("clip", clipName(clip_))
        .field("mute", mute_)
        .write();
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip)
{
    if (clip == clip_)
        return;
    // The old voice must be stopped while its handle is still known. One-shots play on, and the
    // new clip waits for play().
    if (state_ != State::Stopped) {
        if (AudioMixer* m = mixer())
            m->stop(voice_);
        voice_ = {};
        state_ = State::Stopped;
    }
    clip_ = std::move(clip);
    Trace::record("audio")
        .field("op", "clip")
        .field("source", traceSource())
        .field("id", id())
        .field("clip", clipName(clip_))
        .write();
}

// "bgm_home" loads "audios/bgm_home". An empty name, or a load that gives null, leaves the source
// without a clip and stops the main voice.
void AudioSource::setClipName(const std::string& name)
{
    setClip(name.empty() ? nullptr : Resources::load<AudioClip>("audios/" + name));
}

// Starts from the beginning even when the source is playing or paused, because the old voice is
// stopped first.
void AudioSource::play()
{
    AudioMixer* m = mixer();
    if (m)
        m->stop(voice_);
    voice_ = {};
    state_ = State::Stopped;
    if (m && clip_) {
        voice_ = m->start(clip_->samples(), ownGain(), loop_);
        // An unloaded clip or a full mixer gives an empty handle, and the source then stays
        // stopped. A muted source does count as playing, at gain 0.
        if (voice_)
            state_ = State::Playing;
    }
    Trace::record("audio")
        .field("op", "play")
        .field("source", traceSource())
        .field("id", id())
        .field("clip", clipName(clip_))
        .field("volume", volume_)
        .field("loop", loop_)
        .field("heard", state_ == State::Playing)
        .write();
}

void AudioSource::pause()
{
    // Asks isPlaying() and not just the state, so a voice that has already run out cannot become
    // paused.
    if (!isPlaying())
        return;
    if (AudioMixer* m = mixer())
        m->setPaused(voice_, true);
    state_ = State::Paused;
    Trace::record("audio")
        .field("op", "pause")
        .field("source", traceSource())
        .field("id", id())
        .field("clip", clipName(clip_))
        .field("time", time())
        .write();
}

void AudioSource::unpause()
{
    if (state_ != State::Paused)
        return;
    if (AudioMixer* m = mixer())
        m->setPaused(voice_, false);
    state_ = State::Playing;
    Trace::record("audio")
        .field("op", "unpause")
        .field("source", traceSource())
        .field("id", id())
        .field("clip", clipName(clip_))
        .field("time", time())
        .write();
}

// Ends the one-shots too, unlike setClip(), and writes a trace even if nothing was playing.
void AudioSource::stop()
{
    stopAll();
    Trace::record("audio")
        .field("op", "stop")
        .field("source", traceSource())
        .field("id", id())
        .field("clip", clipName(clip_))
        .write();
}

// The state stays Playing after a clip runs out, so the mixer has the final word.
bool AudioSource::isPlaying() const
{
    if (state_ != State::Playing)
        return false;
    AudioMixer* m = mixer();
    return m && m->isActive(voice_);
}

bool AudioSource::isPaused() const
{
    if (state_ != State::Paused)
        return false;
    AudioMixer* m = mixer();
    return m && m->isActive(voice_);
}

double AudioSource::time() const
{
    AudioMixer* m = mixer();
    if (state_ == State::Stopped || !m || !m->isActive(voice_))
        return 0.0;
    // 24000 frames played give 0.5 seconds. The value restarts with each loop, and holds still
    // while paused.
    return static_cast<double>(m->position(voice_)) / AudioMixer::sampleRate;
}

// With volume 0.5 and scale 0.8 the gain is 0.4, or 0.8 if absolute. Mute silences both kinds, and
// ducking touches neither.
float AudioSource::oneShotGain(const OneShot& shot) const
{
    if (mute_)
        return 0.0f;
    return shot.absolute ? shot.scale : volume_ * shot.scale;
}

void AudioSource::startOneShot(std::shared_ptr<AudioClip> clip, float scale, bool absolute, const char* op)
{
    // Dropping ended one-shots at each new start keeps the list from growing over the life of the
    // source.
    pruneOneShots();
    OneShot shot{{}, sanitise(scale), absolute};
    AudioMixer* m = mixer();
    if (m && clip) {
        shot.voice = m->start(clip->samples(), oneShotGain(shot), false);
        // Only the handle is kept; the mixer holds the samples, so the caller may let go of the
        // clip at once.
        if (shot.voice)
            oneShots_.push_back(shot);
    }
    Trace::record("audio")
        .field("op", op)
        .field("source", traceSource())
        .field("id", id())
        .field("clip", clipName(clip))
        .field(absolute ? "loudness" : "scale", shot.scale)
        .field("volume", volume_)
        .field("heard", static_cast<bool>(shot.voice))
        .write();
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale)
{
    startOneShot(std::move(clip), volumeScale, false, "oneshot");
}

void AudioSource::playOneShotAtLoudness(std::shared_ptr<AudioClip> clip, float loudness)
{
    startOneShot(std::move(clip), loudness, true, "oneshot");
}

int AudioSource::playingOneShots() const
{
    AudioMixer* m = mixer();
    if (!m)
        return 0;
    return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(),
                                          [m](const OneShot& shot) { return m->isActive(shot.voice); }));
}

void AudioSource::pruneOneShots()
{
    AudioMixer* m = mixer();
    // Without a mixer no handle can still refer to a running voice, so all are dropped.
    std::erase_if(oneShots_, [m](const OneShot& shot) { return !m || !m->isActive(shot.voice); });
}

void AudioSource::applyGains()
{
    AudioMixer* m = mixer();
    if (!m)
        return;
    m->setGain(voice_, ownGain());
    pruneOneShots();
    for (const OneShot& shot : oneShots_)
        m->setGain(shot.voice, oneShotGain(shot));
}

// Clears the handles and state even without a mixer. Running it twice, from onDestroy() and then
// the destructor, does no harm because the second call finds nothing left to stop.
void AudioSource::stopAll()
{
    if (AudioMixer* m = mixer()) {
        m->stop(voice_);
        for (const OneShot& shot : oneShots_)
            m->stop(shot.voice);
    }
    voice_ = {};
    oneShots_.clear();
    state_ = State::Stopped;
}

float AudioSource::ownGain() const
{
    return mute_ ? 0.0f : volume_ * duckGain_;
}

// The depth is the gain to reach, so 0 is silence and 1 no ducking, which a non-finite depth also
// means.
void AudioSource::duck(float depth, float seconds)
{
    const float wanted = std::isfinite(depth) ? std::clamp(depth, 0.0f, 1.0f) : 1.0f;
    const float hold = sanitise(seconds);
    const bool holding = ducking_ && duckHold_ > 0.0f;
    if (holding) {
        // Overlapping ducks merge into the deeper level and the longer hold: depth 0.3 with 0.5
        // seconds left, joined by depth 0.6 for 2 seconds, becomes 0.3 for 2 seconds.
        duckDepth_ = std::min(duckDepth_, wanted);
        duckHold_ = std::max(duckHold_, hold);
    } else {
        // From silence, or from partway up a release: glide down from here.
        duckDepth_ = wanted;
        duckHold_ = hold;
        duckAge_ = 0.0f;
        glideFrom_ = duckGain_;
        ducking_ = true;
    }
    Trace::record("audio")
        .field("op", "duck")
        .field("source", traceSource())
        .field("id", id())
        .field("clip", clipName(clip_))
        .field("depth", duckDepth_)
        .field("seconds", duckHold_)
        .write();
}

void AudioSource::onFrame()
{
    if (!ducking_)
        return;
    const float step = Time::unscaledDeltaTime();
    duckAge_ += step;
    float gain = 1.0f;
    if (duckHold_ > 0.0f) {
        // The attack runs inside the hold time, so a hold shorter than duckAttack ends before the
        // full depth is reached.
        gain = glideFrom_ + (duckDepth_ - glideFrom_) * std::min(duckAge_ / duckAttack, 1.0f);
        duckHold_ = std::max(0.0f, duckHold_ - step);
        // The release starts from the gain actually reached: a duck from 1.0 towards 0.2 that got
        // halfway climbs back from 0.6. A hold of 0 seconds skips the lowering and goes straight
        // to the release.
        if (duckHold_ == 0.0f) {
            duckAge_ = 0.0f;
            glideFrom_ = gain;
        }
    } else {
        const float released = std::min(duckAge_ / duckRelease, 1.0f);
        // From 0.2, halfway through the release gives 0.2 + 0.8 * 0.5 = 0.6.
        gain = glideFrom_ + (1.0f - glideFrom_) * released;
        if (released >= 1.0f)
            ducking_ = false;
    }
    // The mixer is told only when the gain moved, so a steady hold costs no calls.
    if (gain != duckGain_) {
        duckGain_ = gain;
        if (AudioMixer* m = mixer())
            m->setGain(voice_, ownGain());
    }
}

void AudioSource::onCreate()
{
    if (playOnCreate_)
        play();
}

void AudioSource::onDestroy()
{
    stopAll();
}

} // namespace engine
