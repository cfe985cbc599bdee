#pragma once
#include <string>
#include <vector>

namespace synth {

// Writes mono 16-bit PCM; samples are clamped to -1..1 and rounded.
// Returns false if the file cannot be written.
bool writeWav(const std::string& path, const std::vector<double>& samples, int sampleRate);

} // namespace synth
