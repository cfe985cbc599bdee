/*
 * Decodes WAV bytes in two stages: a walk over the chunks that notes where the format and the data
 * lie, then checks of the format fields before any sample is read. decode() and decodeStart()
 * share decodePart(), which keeps apart the bytes at hand and the size of the whole file. When the
 * walk needs bytes beyond those at hand, it reports incomplete rather than an error. Samples end
 * up either as untouched 16-bit integers or as floats.
 */
#include "platform/audio/WavReader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

constexpr std::uint16_t formatPcm = 1;
constexpr std::uint16_t formatFloat = 3;
constexpr std::uint16_t formatExtensible = 0xFFFE;

// Built from single bytes, so the result does not depend on the machine's byte order or on the
// alignment of p.
std::uint16_t u16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t u32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Expects a format and bit count that decodePart() has accepted: a float that is not 32 bits is
// read as 64, and an integer size without a case of its own as 32.
float sampleAt(const unsigned char* p, int bits, bool isFloat)
{
    if (isFloat) {
        if (bits == 32) {
            float value;
            std::uint32_t raw = u32(p);
            std::memcpy(&value, &raw, sizeof value);
            return std::isfinite(value) ? value : 0.0f;
        }
        std::uint64_t raw = static_cast<std::uint64_t>(u32(p)) | (static_cast<std::uint64_t>(u32(p + 4)) << 32);
        double value;
        std::memcpy(&value, &raw, sizeof value);
        return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
    }
    switch (bits) {
    // Eight-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives
    // about 0.992.
    case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16: return static_cast<std::int16_t>(u16(p)) / 32768.0f;
    case 24: {
        std::int32_t v = static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
        // Extends the sign by hand: bytes FF FF FF read as 16777215, and taking away 16777216
        // leaves -1.
        if (v & 0x800000)
            v -= 0x1000000;
        return static_cast<float>(v) / 8388608.0f;
    }
    // Divided as double, because a float cannot hold every 32-bit integer exactly; rounding
    // happens once, at the end.
    default: return static_cast<float>(static_cast<std::int32_t>(u32(p)) / 2147483648.0);
    }
}

} // namespace

bool WavReader::decode(std::string_view bytes, WavData& out, std::string& error, bool keepPcm16, bool withSamples)
{
    bool incomplete = false;
    // With the whole file at hand the walk cannot run past the start, so `incomplete` stays false
    // and is dropped.
    return decodePart(bytes, bytes.size(), out, error, keepPcm16, withSamples, incomplete);
}

bool WavReader::decodeStart(std::string_view start, std::size_t fileSize, WavData& out, std::string& error,
                            bool& incomplete)
{
    incomplete = false;
    return decodePart(start, fileSize, out, error, false, false, incomplete);
}

bool WavReader::decodePart(std::string_view bytes, std::size_t fileSize, WavData& out, std::string& error,
                           bool keepPcm16, bool withSamples, bool& incomplete)
{
    // Cleared first and filled only after the last check, so a failed call leaves default values,
    // not those of an earlier file.
    out = WavData{};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    // The chunks run to the end of the file; only the first `size` bytes of
    // it are at hand (all of them when the samples are wanted).
    const std::size_t total = withSamples ? size : std::max(fileSize, size);
    const auto pastTheStart = [&] {
        incomplete = true;
        return false;
    };
    // Too few bytes for the header is an error only if the file itself is that short.
    if (size < 12 && total > size)
        return pastTheStart();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }

    const unsigned char* fmt = nullptr;
    std::size_t fmtSize = 0;
    bool hasData = false;
    std::size_t dataAt = 0;
    std::size_t dataSize = 0;
    // The RIFF size is not trusted; the chunks run to the end of the file.
    std::size_t at = 12;
    while (at + 8 <= total) {
        // The walk goes on after the data chunk, so a prefix is also incomplete when further chunk
        // headers follow the samples beyond it. If a chunk kind occurs twice, the later one
        // counts.
        if (at + 8 > size)
            return pastTheStart();
        const unsigned char* id = data + at;
        const std::size_t chunkSize = u32(data + at + 4);
        const std::size_t body = at + 8;
        const std::size_t available = total - body;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (chunkSize > available) {
                error = "format chunk runs past the end of the file";
                return false;
            }
            // The format fields are read after the walk, so the whole chunk must be at hand. A
            // data chunk needs only its header here.
            if (chunkSize > size - body)
                return pastTheStart();
            fmt = data + body;
            fmtSize = chunkSize;
        } else if (std::memcmp(id, "data", 4) == 0) {
            hasData = true;
            dataAt = body;
            // Cut to what the file holds: a claimed 4294967295 bytes with 1000 left becomes 1000.
            dataSize = chunkSize > available ? available : chunkSize;
            if (chunkSize > available)
                break;
        }
        if (chunkSize > available)
            break;
        // Chunks start at even offsets, and the pad byte is not in the size: a 5-byte body at 20
        // puts the next header at 26.
        at = body + chunkSize + (chunkSize & 1);
    }

    if (!fmt) {
        error = "no format chunk";
        return false;
    }
    if (fmtSize < 16) {
        error = "format chunk too short";
        return false;
    }
    std::uint16_t format = u16(fmt);
    const int channels = u16(fmt + 2);
    const std::uint32_t rate = u32(fmt + 4);
    const int blockAlign = u16(fmt + 12);
    const int bits = u16(fmt + 14);
    if (format == formatExtensible) {
        if (fmtSize < 40) {
            error = "extensible format chunk too short";
            return false;
        }
        // In the extensible form the real format code is the first two bytes of the sub-format
        // GUID, at offset 24.
        format = u16(fmt + 24);
    }
    bool isFloat = false;
    if (format == formatPcm) {
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
            error = "unsupported PCM sample size of " + std::to_string(bits) + " bits";
            return false;
        }
    } else if (format == formatFloat) {
        if (bits != 32 && bits != 64) {
            error = "unsupported float sample size of " + std::to_string(bits) + " bits";
            return false;
        }
        isFloat = true;
    } else {
        error = "unsupported sample format " + std::to_string(format);
        return false;
    }
    if (channels < 1 || channels > 2) {
        error = "unsupported channel count " + std::to_string(channels);
        return false;
    }
    if (rate < 1000 || rate > 384000) {
        error = "unsupported sample rate " + std::to_string(rate);
        return false;
    }
    // Samples must be packed without padding: 16-bit stereo needs 4. This also rules out zero
    // before the division below.
    if (blockAlign != channels * bits / 8) {
        error = "block size " + std::to_string(blockAlign) + " does not match the sample format";
        return false;
    }
    if (!hasData) {
        error = "no data chunk";
        return false;
    }
    // The division drops an incomplete last frame: 10 bytes at 4 per frame are 2 frames.
    const std::size_t frames = dataSize / static_cast<std::size_t>(blockAlign);
    if (static_cast<double>(frames) > maxSeconds * rate) {
        error = "longer than " + std::to_string(static_cast<int>(maxSeconds)) + " seconds";
        return false;
    }

    out.sampleRate = static_cast<int>(rate);
    out.channels = channels;
    out.bitsPerSample = bits;
    out.isFloat = isFloat;
    out.frames = frames;
    if (!withSamples)
        return true;
    // With samples wanted, `total` equals `size`, so the clipped data range lies within `bytes`.
    const unsigned char* samples = data + dataAt;
    const std::size_t count = frames * static_cast<std::size_t>(channels);
    if (keepPcm16 && bits == 16 && !isFloat) {
        out.pcm16.resize(count);
        if constexpr (std::endian::native == std::endian::little) {
            // The file's byte order is the machine's: the samples as they lie.
            // With no whole frame the vector holds no memory to copy to.
            if (count > 0)
                std::memcpy(out.pcm16.data(), samples, count * sizeof(std::int16_t));
        } else {
            for (std::size_t i = 0; i < count; ++i)
                out.pcm16[i] = static_cast<std::int16_t>(u16(samples + 2 * i));
        }
        return true;
    }
    out.samples.resize(count);
    const int bytesPerSample = bits / 8;
    // Gives the same values as sampleAt(), without choosing the format anew for each sample.
    if (bits == 16 && !isFloat) {
        for (std::size_t i = 0; i < out.samples.size(); ++i)
            out.samples[i] = static_cast<std::int16_t>(u16(samples + 2 * i)) / 32768.0f;
        return true;
    }
    for (std::size_t i = 0; i < out.samples.size(); ++i)
        out.samples[i] = sampleAt(samples + i * static_cast<std::size_t>(bytesPerSample), bits, isFloat);
    return true;
}

} // namespace engine
