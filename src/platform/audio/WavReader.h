#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The samples of a WAV file as float, at the file's own rate.
struct WavData {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    bool isFloat = false;
    std::size_t frames = 0;
    // Interleaved, nominally -1..1; non-finite float samples read as 0.
    // Empty when `pcm16` holds the samples instead.
    std::vector<float> samples;
    // The samples of a 16-bit PCM file as stored, interleaved; filled
    // instead of `samples` when decode() is asked to keep them.
    std::vector<std::int16_t> pcm16;
};

// Reads RIFF/WAVE data: PCM of 8 (unsigned), 16, 24 or 32 bits, or IEEE
// float of 32 or 64 bits, plain or in the extensible format; 1 or 2
// channels; 1,000 to 384,000 frames per second. Unknown chunks are skipped.
// A data chunk that claims more bytes than the file holds is read up to the
// last whole frame (streaming writers leave such sizes). Anything else that
// does not fit returns false with the reason in `error`; it never throws.
class WavReader {
public:
    // keepPcm16: a 16-bit PCM file fills `pcm16` instead of `samples`.
    // Without `withSamples` the file is checked as fully, and `out` told its
    // format and length, but neither `samples` nor `pcm16` is filled.
    static bool decode(std::string_view bytes, WavData& out, std::string& error, bool keepPcm16 = false,
                       bool withSamples = true);
    // The format and length, without samples, from the first bytes of a
    // file of `fileSize` bytes, checked as decode() checks the whole file.
    // False with `incomplete` set (and no error) when the chunks that tell
    // them do not all lie in `start`: decode() the whole file then.
    static bool decodeStart(std::string_view start, std::size_t fileSize, WavData& out, std::string& error,
                            bool& incomplete);
    // Longest clip accepted, in frames at the file's rate per second of
    // sound: ten minutes.
    static constexpr double maxSeconds = 600.0;

private:
    static bool decodePart(std::string_view bytes, std::size_t fileSize, WavData& out, std::string& error,
                           bool keepPcm16, bool withSamples, bool& incomplete);
};

} // namespace engine
