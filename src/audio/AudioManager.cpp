/*
 * Plays effects and music on audio sources, with the on/off flags, volumes and clip cache held as
 * static state shared by all callers. Effects requested by name go through the cache in addClip
 * and end in playEffect, which sets their loudness; music requested by name is loaded afresh and
 * replaces the source's clip. While music is off, a named track meant for the default player is
 * only remembered, and enableMusic starts it later. Changing a volume field does not reach a
 * source until a method here applies it.
 */
#include "audio/AudioManager.h"

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const std::string audioFolder = "audios/";

// A volume field as it is used: 0 ... 1, not a number as the default 1.
float usable(float volume)
{
    // The NaN test comes first because std::clamp would hand a NaN back: its comparisons are all
    // false. So -0.2 gives 0, 1.7 gives 1 and NaN gives 1.
    return std::isnan(volume) ? 1.0f : std::clamp(volume, 0.0f, 1.0f);
}

} // namespace

std::map<std::string, AudioManager::Clip> AudioManager::mDicAudio;
AudioManager::Source AudioManager::m_defaultPlayer;
AudioManager::Source AudioManager::m_weatherPlayer;
bool AudioManager::m_musicEnable = true;
bool AudioManager::m_soundEnable = true;
float AudioManager::m_musicVolume = 1.0f;
float AudioManager::m_soundVolume = 1.0f;
std::string AudioManager::mSilencedMusic;
bool AudioManager::mSilencedMusicLoops = true;

AudioManager::Clip AudioManager::addClip(const std::string& audioName)
{
    auto found = mDicAudio.find(audioName);
    // An empty entry from a failed load counts as found, so that name is not tried again until
    // RemoveClip or removeAll drops it.
    if (found != mDicAudio.end())
        return found->second;
    Clip clip = engine::Resources::load<engine::AudioClip>(audioFolder + audioName);
    mDicAudio.emplace(audioName, clip);
    return clip;
}

void AudioManager::playEffect(engine::AudioSource& ads, const Clip& clip)
{
    // The jingles' source: the music makes room for them while they play.
    if (&ads == m_weatherPlayer.get() && clip) {
        // When both players are the same source there is no ducking, or the jingle would lower
        // itself.
        if (engine::AudioSource* music = m_defaultPlayer.get(); music && music != &ads)
            music->duck(jingleDuckDepth, static_cast<float>(clip->length()));
    }
    const float soundVolume = usable(m_soundVolume);
    // With the source at 0.5 and sound at 0.8 the scale is 1.6, and 1.6 * 0.5 gives 0.8 again. A
    // source at 0 gives infinity, or NaN if sound is 0 too, and takes the other branch.
    const float scale = soundVolume / ads.volume();
    if (std::isfinite(scale))
        ads.playOneShot(clip, scale);
    else
        // A silent source cannot scale an effect up to the sound volume; its
        // effect voice plays it at that loudness directly.
        ads.playOneShotAtLoudness(clip, soundVolume);
}

void AudioManager::playAudio(Source ads, const std::string& clipName)
{
    // Tested before anything else, so with sound off no clip is loaded and no error is logged.
    if (!m_soundEnable)
        return;
    engine::AudioSource* source = ads.get();
    if (!source) {
        engine::Log::error("没有获取到播放器");
        return;
    }
    playEffect(*source, addClip(clipName));
}

void AudioManager::playAudio(const std::string& clipName)
{
    // A missing default player returns quietly here instead of reaching the error log of the
    // overload below.
    if (!m_soundEnable || !m_defaultPlayer)
        return;
    playAudio(m_defaultPlayer, clipName);
}

void AudioManager::playAudio(Source ads, Clip clip)
{
    engine::AudioSource* source = ads.get();
    if (!m_soundEnable || !clip || !source)
        return;
    playEffect(*source, clip);
}

void AudioManager::playAudio(Source ads)
{
    engine::AudioSource* source = ads.get();
    if (!m_soundEnable || !source)
        return;
    source->setVolume(usable(m_musicVolume));
    source->play();
}

void AudioManager::RemoveClip(const std::string& clipName, bool destory)
{
    auto found = mDicAudio.find(clipName);
    if (found == mDicAudio.end())
        return;
    // This copy keeps the clip alive once its cache entry is erased, so it can still be unloaded.
    Clip clip = found->second;
    mDicAudio.erase(found);
    if (destory && clip)
        clip->unload();
}

void AudioManager::removeAll(bool destory)
{
    if (destory) {
        for (auto& [name, clip] : mDicAudio) {
            if (clip)
                clip->unload();
        }
    }
    mDicAudio.clear();
}

void AudioManager::playMusic(Source ads)
{
    engine::AudioSource* source = ads.get();
    // A source already playing is left as it is, its volume included.
    if (!m_musicEnable || !source || source->isPlaying())
        return;
    source->setLoop(true);
    source->play();
    source->setVolume(usable(m_musicVolume));
}

void AudioManager::playMusic(Source ads, Clip clip)
{
    engine::AudioSource* source = ads.get();
    if (!m_musicEnable || !source)
        return;
    if (source->isPlaying())
        source->stop();
    source->setClip(std::move(clip));
    source->play();
    source->setLoop(true);
    source->setVolume(usable(m_musicVolume));
}

void AudioManager::playMusic(Source ads, const std::string& str, bool loop)
{
    if (!m_musicEnable) {
        // Only the latest request for the default player is kept; those for other sources are
        // dropped.
        if (ads && ads == m_defaultPlayer) {
            mSilencedMusic = str;
            mSilencedMusicLoops = loop;
        }
        return;
    }
    engine::AudioSource* source = ads.get();
    if (!source)
        return;
    // Asking again for the running track does not restart it, and its loop setting stays
    // unchanged.
    if (source->clip() && source->clip()->name() == str && source->isPlaying())
        return;
    // Music is loaded on every change and never kept in the effect cache.
    Clip clip = engine::Resources::load<engine::AudioClip>(audioFolder + str);
    // The load is checked before the source is touched, so a failed one leaves the current track
    // playing.
    if (!clip) {
        engine::Log::error("audio clip:" + str + " is not exist!");
        return;
    }
    if (source->isPlaying())
        source->stop();
    source->setClip(std::move(clip));
    source->play();
    source->setLoop(loop);
    source->setVolume(usable(m_musicVolume));
}

void AudioManager::pauseMusic(Source ads)
{
    engine::AudioSource* source = ads.get();
    if (source && source->isPlaying())
        source->pause();
}

void AudioManager::resumeMusic(Source ads)
{
    engine::AudioSource* source = ads.get();
    if (!source || source->isPlaying())
        return;
    source->unpause();
    // The music volume may have changed during the pause, so it is applied again.
    source->setVolume(usable(m_musicVolume));
}

void AudioManager::stopMusic(Source ads)
{
    // Forgets the remembered track as well, or enableMusic would start music that has since been
    // stopped.
    if (ads && ads == m_defaultPlayer)
        mSilencedMusic.clear();
    if (engine::AudioSource* source = ads.get())
        source->stop();
}

void AudioManager::enableMusic()
{
    if (m_musicEnable)
        return;
    // Must be set before playMusic runs, which would otherwise just remember the track again.
    m_musicEnable = true;
    const std::string track = std::exchange(mSilencedMusic, std::string());
    if (!track.empty())
        playMusic(m_defaultPlayer, track, mSilencedMusicLoops);
}

void AudioManager::enableSound()
{
    // Nothing is replayed, since effects requested while sound was off were dropped, not
    // remembered.
    m_soundEnable = true;
}

void AudioManager::changeBGVal()
{
    if (engine::AudioSource* source = m_defaultPlayer.get())
        source->setVolume(usable(m_musicVolume));
}

void AudioManager::closeBG()
{
    isCloseAudio(m_musicEnable);
}

void AudioManager::isCloseAudio(bool val)
{
    engine::AudioSource* source = m_defaultPlayer.get();
    if (!source)
        return;
    // True starts the default player and false stops it, so closeBG makes it follow m_musicEnable.
    if (val)
        source->play();
    else
        source->stop();
}
