/*
 * Builds a RIFF/WAVE file in a string: format and encode make chunk bodies, chunk adds the id,
 * size and padding, and riff wraps the joined chunks. Every number passes through put, lowest byte
 * first. No argument is checked, so tests can also build malformed files.
 */
#pragma once
// Builds WAV files byte by byte for the audio tests.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wavbytes {

inline void put(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::string chunk(const char* id, const std::string& body)
{
    std::string out(id, 4);
    // The stored size leaves out the pad byte: the body "abc" gives size 3 but takes four bytes.
    put(out, body.size(), 4);
    out += body;
    if (body.size() & 1)
        out += '\0';
    return out;
}

// A "fmt " chunk body of 16 bytes (or 40 with the extensible layout).
inline std::string format(int tag, int channels, int rate, int bits, bool extensible = false)
{
    std::string body;
    put(body, extensible ? 0xFFFE : tag, 2);
    put(body, channels, 2);
    put(body, rate, 4);
    // Bytes per second, widened before multiplying: 44100 * 2 * 16 / 8 = 176400.
    put(body, static_cast<std::uint64_t>(rate) * channels * bits / 8, 4);
    put(body, channels * bits / 8, 2);
    put(body, bits, 2);
    if (extensible) {
        // 22 more bytes follow: 2 + 4 + 16, where the 16 are the real tag and a 14-byte tail. The
        // explicit length keeps the tail's zero bytes.
        put(body, 22, 2);
        put(body, bits, 2);
        put(body, channels == 2 ? 3 : 4, 4);
        put(body, tag, 2);
        body += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    return body;
}

inline std::string riff(const std::string& chunks)
{
    std::string out = "RIFF";
    put(out, 4 + chunks.size(), 4);
    out += "WAVE";
    out += chunks;
    return out;
}

// Encodes samples (-1..1) as `bits`-bit PCM, or float when isFloat.
inline std::string encode(const std::vector<double>& samples, int bits, bool isFloat)
{
    std::string out;
    for (double v : samples) {
        if (isFloat && bits == 32) {
            float f = static_cast<float>(v);
            std::uint32_t raw;
            std::memcpy(&raw, &f, 4);
            put(out, raw, 4);
        } else if (isFloat) {
            std::uint64_t raw;
            std::memcpy(&raw, &v, 8);
            put(out, raw, 8);
        } else if (bits == 8) {
            // Unsigned with silence at 128: -1.0 gives 0 and 0.5 gives 192.
            put(out, static_cast<std::uint64_t>(static_cast<int>(v * 128.0) + 128), 1);
        } else {
            const double scale = static_cast<double>(1LL << (bits - 1));
            // The signed step comes first because converting a negative double straight to
            // unsigned is undefined.
            put(out, static_cast<std::uint64_t>(static_cast<std::int64_t>(v * scale)), bits / 8);
        }
    }
    return out;
}

// A whole mono or stereo PCM file of the given samples.
inline std::string pcmFile(const std::vector<double>& samples, int channels, int rate, int bits = 16)
{
    return riff(chunk("fmt ", format(1, channels, rate, bits)) + chunk("data", encode(samples, bits, false)));
}

} // namespace wavbytes
