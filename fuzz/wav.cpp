// WAV files as the mixer meets them, both ways of keeping the samples; a
// file accepted has a whole number of frames of a supported shape. Also the
// start of the file (its first half, as a silent clip reads a start): it
// tells what the whole file does, or that it is too short to tell.
#include "support/FuzzWorkspace.h"

#include "platform/audio/WavReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const bool keepPcm16 : {false, true}) {
        engine::WavData wav;
        std::string error;
        if (!engine::WavReader::decode(FuzzWorkspace::text(data, size), wav, error, keepPcm16)) {
            if (error.empty())
                __builtin_trap();
            continue;
        }
        const std::size_t held = wav.pcm16.empty() ? wav.samples.size() : wav.pcm16.size();
        if (wav.channels < 1 || wav.channels > 2 || wav.sampleRate < 1000 || wav.sampleRate > 384000 ||
            held != wav.frames * static_cast<std::size_t>(wav.channels))
            __builtin_trap();
    }
    const std::string_view whole = FuzzWorkspace::text(data, size);
    engine::WavData all;
    std::string allError;
    const bool usable = engine::WavReader::decode(whole, all, allError, true, false);
    engine::WavData start;
    std::string error;
    bool incomplete = false;
    const bool startUsable = engine::WavReader::decodeStart(whole.substr(0, size / 2), size, start, error, incomplete);
    if (incomplete ? startUsable || !error.empty()
                   : startUsable != usable || error != allError || start.frames != all.frames ||
                         start.channels != all.channels || start.sampleRate != all.sampleRate)
        __builtin_trap();
    return 0;
}
