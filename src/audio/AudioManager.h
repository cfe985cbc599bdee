#pragma once
#include "platform/audio/AudioSource.h"
#include "platform/core/Ref.h"

#include <map>
#include <memory>
#include <string>

namespace engine {
class AudioClip;
}

// Every sound of the game goes through here: looping music and one-shot
// effects. Clips are the resources "audios/" + name. Main thread only.
//
// Audio sources are held and passed as engine::Ref, so a source destroyed
// with its scene reads as absent instead of dangling; every operation that
// is given an absent source does nothing (playAudio(ads, clipName) also
// logs its error).
//
// One-shot loudness: an effect is played one-shot with scale
// m_soundVolume / (the source's volume), so it sounds at m_soundVolume
// whatever volume the source carries its music at. When that scale is not a
// finite number (a source at volume 0: the music slider at 0, or a saved
// music volume of 0), the effect is played on the source's effect voice at
// loudness m_soundVolume instead; it still sounds at m_soundVolume, and the
// source's mute still silences it.
//
// An effect played on m_weatherPlayer (the victory and failure jingles)
// ducks the music of m_defaultPlayer to jingleDuckDepth for the clip's
// length, so the jingle stands clear of it.
//
// The two volume fields are set from outside (the boot, the settings
// dialog); wherever they are used, a value outside 0 ... 1 counts as the
// nearer end and one that is not a number as the default 1.
class AudioManager {
public:
    using Source = engine::Ref<engine::AudioSource>;
    using Clip = std::shared_ptr<engine::AudioClip>;

    // Effect clips by clip name; a failed load is kept as an empty entry.
    static std::map<std::string, Clip> mDicAudio;
    static Source m_defaultPlayer;
    static Source m_weatherPlayer;
    static bool m_musicEnable;
    static bool m_soundEnable;
    static float m_musicVolume;
    static float m_soundVolume;
    // The music's share of its loudness while a jingle plays (about -10 dB).
    static constexpr float jingleDuckDepth = 0.3f;

    // The cached clip of that name; loads and caches it (also when the
    // load gives nothing) on first use.
    static Clip addClip(const std::string& audioName);

    static void playAudio(Source ads, const std::string& clipName);
    static void playAudio(const std::string& clipName);
    static void playAudio(Source ads, Clip clip);
    // Starts the clip already assigned to `ads`, at the music volume.
    static void playAudio(Source ads);

    static void RemoveClip(const std::string& clipName, bool destory = true);
    static void removeAll(bool destory = true);

    static void playMusic(Source ads);
    static void playMusic(Source ads, Clip clip);
    static void playMusic(Source ads, const std::string& str, bool loop = true);
    static void pauseMusic(Source ads);
    static void resumeMusic(Source ads);
    static void stopMusic(Source ads);
    static void changeBGVal();
    static void closeBG();
    static void isCloseAudio(bool val);

    // Turns music back on after a saved volume of 0 turned it off for the
    // process (the settings dialog, when its music slider is raised): the
    // track last asked of the default player while music was off starts at
    // once. Nothing when music is on.
    static void enableMusic();
    // The same for effects: they play again from the next one.
    static void enableSound();

private:
    static void playEffect(engine::AudioSource& ads, const Clip& clip);

    // The track playMusic was last asked to start on the default player
    // while music was off ("" for none, or once it was stopped), and its loop.
    static std::string mSilencedMusic;
    static bool mSilencedMusicLoops;
};
