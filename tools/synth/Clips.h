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

struct Clip {
    std::string name;
    Buffer buffer;
};

std::vector<Clip> makeClips();

} // namespace synth
