/*
 * Turns samples in -1..1 into a complete WAV image in memory, then saves it with a single write.
 * The helpers append fields to one growing byte vector, so the order of the calls is the file's
 * layout. Multi-byte numbers go in low byte first, whatever the host's byte order.
 */
#include "WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace synth {
namespace {

void put16(std::vector<unsigned char>& out, std::uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Copies four characters without the terminating zero, so "fmt " needs its trailing space.
void putTag(std::vector<unsigned char>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

bool writeWav(const std::string& path, const std::vector<double>& samples, int sampleRate)
{
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<unsigned char> bytes;
    bytes.reserve(44 + dataBytes);
    putTag(bytes, "RIFF");
    // Counts what follows this field: 36 more header bytes plus the samples.
    put32(bytes, 36 + dataBytes);
    putTag(bytes, "WAVE");
    putTag(bytes, "fmt ");
    put32(bytes, 16);
    put16(bytes, 1); // PCM
    put16(bytes, 1); // mono
    put32(bytes, static_cast<std::uint32_t>(sampleRate));
    // Bytes per second: 48000 Hz gives 96000.
    put32(bytes, static_cast<std::uint32_t>(sampleRate) * 2);
    put16(bytes, 2);
    put16(bytes, 16);
    putTag(bytes, "data");
    put32(bytes, dataBytes);
    for (double v : samples) {
        // Clamping first keeps the result within -32767..32767, so it fits 16 bits; -1.0 is stored
        // as 01 80.
        const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        put16(bytes, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(q))));
    }

    // Written beside the target and renamed, so an interrupted build never
    // leaves a half-written clip with a fresh time stamp.
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered bytes, so a write error may surface only here.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace synth
