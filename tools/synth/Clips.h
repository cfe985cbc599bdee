#pragma once
#include "Dsp.h"

#include <string>
#include <vector>

namespace synth {

// Every clip is in C major at 128 beats a minute. The music is rendered at
// 32 kHz (one beat is exactly 15,000 samples, so a loop of whole bars is a
// whole number of samples); the effects at 44.1 kHz.
constexpr double kBpm = 128.0;
constexpr int kMusicRate = 32000;
constexpr int kEffectRate = 44100;
constexpr double kBeat = 60.0 / kBpm;
constexpr double kSixteenth = kBeat / 4.0;

struct Clip {
    std::string name;
    Buffer buffer;
};

std::vector<Clip> makeClips();

} // namespace synth
