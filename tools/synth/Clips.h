#pragma once
#include "Dsp.h"

#include <string>
#include <vector>

namespace synth {

// Every clip is in C major at 128 beats a minute. The music is rendered at
// the mixer's 48 kHz, so that loading a track (on every music change) needs
// no rate conversion; one beat is then exactly 22,500 samples and a loop of
// whole bars a whole number of samples. The effects are at 44.1 kHz; they are
// converted once, when first played, and cached.
constexpr double kBpm = 128.0;
constexpr int kMusicRate = 48000;
constexpr int kEffectRate = 44100;
constexpr double kBeat = 60.0 / kBpm;
constexpr double kSixteenth = kBeat / 4.0;

struct Clip {
    std::string name;
    Buffer buffer;
};

std::vector<Clip> makeClips();

} // namespace synth
