#pragma once
#include <cstdint>
#include <vector>

namespace engine {

// Sample-rate conversion done once, when a clip loads. A windowed-sinc filter
// (Blackman window, 32 taps at the lower of the two rates) with the band
// edge at 95% of the lower Nyquist frequency. The signal is treated as
// periodic, so a clip that loops joins as smoothly after conversion as
// before; a clip that starts and ends in silence is not affected by that.
class Resampler {
public:
    // `samples` is interleaved with `channels` channels. Returns
    // round(frames * toRate / fromRate) frames; the input itself when the
    // rates are equal.
    // Safe to call from several threads at once.
    static std::vector<float> convert(const std::vector<float>& samples, int channels, int fromRate, int toRate);
    // How many filter tables have been built since the program started. A
    // table is kept for each of the last few rate pairs used and reused by
    // later conversions between the same rates.
    static std::uint64_t tablesBuilt();
};

} // namespace engine
