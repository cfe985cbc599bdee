#pragma once
#include "Dsp.h"

#include <string>
#include <vector>

namespace synth {

// Every clip is in C major at 128 beats a minute. Every clip is rendered at
// the mixer's 48 kHz, so that loading one (a music change, an effect's first
// play) needs no rate conversion; one beat is then exactly 22,500 samples and
// a loop of whole bars a whole number of samples.
constexpr double kBpm = 128.0;
constexpr int kClipRate = 48000;
constexpr int kMusicRate = kClipRate;
constexpr int kEffectRate = kClipRate;
constexpr double kBeat = 60.0 / kBpm;
constexpr double kSixteenth = kBeat / 4.0;

// The mix, as RMS levels in dB of full scale over each clip: the music sits
// lowest; the effects a few dB over it; the victory jingle 6 dB over the
// music and the failure jingle a dB under the victory.
constexpr double kMusicDb = -22.5;
constexpr double kVictoryDb = kMusicDb + 6.0;
constexpr double kFailDb = kVictoryDb - 1.0;

// Seconds from the start of a run to the entry of the game track; the
// start sting rings until then (the main screen waits as long before it
// starts "bgm_game").
constexpr double kGameMusicEntry = 2.5;

struct Clip {
    std::string name;
    Buffer buffer;
};

std::vector<Clip> makeClips();

} // namespace synth
