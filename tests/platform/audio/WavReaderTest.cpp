#include "WavBytes.h"

#include "platform/audio/WavReader.h"

#include <gtest/gtest.h>

#include <limits>

using engine::WavData;
using engine::WavReader;
using namespace wavbytes;

namespace {

// Values every sample size can hold exactly.
const std::vector<double> kValues = {0.0, 0.5, -0.5, 0.25, -1.0, 0.75};

} // namespace

// Catches a wrong scale or sign for one of the sample encodings, a stereo
// file read as mono, and the extensible layout being refused.
TEST(WavReaderTest, DecodesEverySupportedEncoding)
{
    struct Case {
        const char* name;
        int tag;
        int bits;
        int channels;
        bool extensible;
    };
    const Case cases[] = {
        {"8-bit unsigned", 1, 8, 1, false},    {"16-bit", 1, 16, 1, false},          {"24-bit", 1, 24, 2, false},
        {"32-bit integer", 1, 32, 1, false},   {"32-bit float", 3, 32, 2, false},    {"64-bit float", 3, 64, 1, false},
        {"16-bit extensible", 1, 16, 2, true}, {"float extensible", 3, 32, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = riff(chunk("fmt ", format(c.tag, c.channels, 22050, c.bits, c.extensible)) +
                                       chunk("data", encode(kValues, c.bits, c.tag == 3)));
        WavData wav;
        std::string error;
        ASSERT_TRUE(WavReader::decode(bytes, wav, error)) << error;
        EXPECT_EQ(wav.sampleRate, 22050);
        EXPECT_EQ(wav.channels, c.channels);
        EXPECT_EQ(wav.frames, kValues.size() / c.channels);
        ASSERT_EQ(wav.samples.size(), kValues.size());
        for (std::size_t i = 0; i < kValues.size(); ++i)
            EXPECT_FLOAT_EQ(wav.samples[i], static_cast<float>(kValues[i])) << "sample " << i;
    }
}

// Catches unknown chunks (and their pad byte) derailing the chunk walk, and
// a data chunk before the format chunk being refused.
TEST(WavReaderTest, SkipsForeignChunksInAnyOrder)
{
    const std::string data = chunk("data", encode(kValues, 16, false));
    const std::string fmt = chunk("fmt ", format(1, 1, 8000, 16));
    const std::string odd = chunk("LIST", "abc"); // odd size: one pad byte follows
    for (const std::string& body : {odd + fmt + odd + data, data + odd + fmt}) {
        WavData wav;
        std::string error;
        ASSERT_TRUE(WavReader::decode(riff(body), wav, error)) << error;
        EXPECT_EQ(wav.frames, kValues.size());
        EXPECT_FLOAT_EQ(wav.samples[1], 0.5f);
    }
}

// Catches a streamed file (data size larger than the file) being refused or
// read past its end, and a half frame at the end being read as a frame.
TEST(WavReaderTest, ReadsAnOverlongDataChunkUpToTheLastWholeFrame)
{
    std::string bytes = riff(chunk("fmt ", format(1, 2, 8000, 16)) + "data");
    put(bytes, 0xFFFFFFFFu, 4);
    bytes += encode(kValues, 16, false);
    bytes += '\x01'; // half a sample
    WavData wav;
    std::string error;
    ASSERT_TRUE(WavReader::decode(bytes, wav, error)) << error;
    EXPECT_EQ(wav.frames, kValues.size() / 2);
}

// Catches a malformed file being accepted (and later played as noise or
// crashing) instead of being refused with a reason.
TEST(WavReaderTest, RefusesMalformedFiles)
{
    const std::string samples = encode(kValues, 16, false);
    std::string shortFmt = format(1, 1, 8000, 16).substr(0, 14);
    std::string fmtPastEnd = riff("fmt ");
    put(fmtPastEnd, 16, 4);
    fmtPastEnd += "abcd";
    std::string badAlign = format(1, 1, 8000, 16);
    badAlign[12] = 3;
    std::string shortExtensible = format(1, 1, 8000, 16) + std::string(4, '\0');
    shortExtensible[0] = '\xFE';
    shortExtensible[1] = '\xFF';
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not RIFF", "RIFX" + riff("").substr(4)},
        {"not WAVE", std::string("RIFF\x04\x00\x00\x00"
                                 "AVI ",
                                 12)},
        {"no format chunk", riff(chunk("data", samples))},
        {"no data chunk", riff(chunk("fmt ", format(1, 1, 8000, 16)))},
        {"format chunk too short", riff(chunk("fmt ", shortFmt) + chunk("data", samples))},
        {"format chunk past the end", fmtPastEnd},
        {"compressed format", riff(chunk("fmt ", format(2, 1, 8000, 16)) + chunk("data", samples))},
        {"12-bit samples", riff(chunk("fmt ", format(1, 1, 8000, 12)) + chunk("data", samples))},
        {"16-bit float", riff(chunk("fmt ", format(3, 1, 8000, 16)) + chunk("data", samples))},
        {"no channels", riff(chunk("fmt ", format(1, 0, 8000, 16)) + chunk("data", samples))},
        {"six channels", riff(chunk("fmt ", format(1, 6, 8000, 16)) + chunk("data", samples))},
        {"rate 0", riff(chunk("fmt ", format(1, 1, 0, 16)) + chunk("data", samples))},
        {"rate 10 MHz", riff(chunk("fmt ", format(1, 1, 10000000, 16)) + chunk("data", samples))},
        {"block size mismatch", riff(chunk("fmt ", badAlign) + chunk("data", samples))},
        {"short extensible", riff(chunk("fmt ", shortExtensible) + chunk("data", samples))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavData wav;
        std::string error;
        EXPECT_FALSE(WavReader::decode(c.bytes, wav, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(wav.samples.empty());
    }
}

// Catches the reading of a file's start telling another format, length or
// verdict than the whole file does: a chunk walk that stops at the end of
// what it was given instead of the file's, a data chunk counted by the
// start's bytes, a format chunk read past them, a chunk after the samples
// (a second format, a second data chunk) missed, or a start that is too
// short taken as a whole answer. Every file, cut after every byte.
TEST(WavReaderTest, TheStartOfAFileTellsWhatTheWholeFileDoes)
{
    const std::string samples = encode(kValues, 16, false);
    const std::string fmt = chunk("fmt ", format(1, 2, 48000, 16));
    std::string streamed = riff(fmt) + "data";
    put(streamed, 0xFFFFFFF0u, 4);
    streamed += samples + "x";
    std::string fmtPastEnd = riff("fmt ");
    put(fmtPastEnd, 16, 4);
    fmtPastEnd += "abcd";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"plain", riff(fmt + chunk("data", samples))},
        {"extensible 24-bit",
         riff(chunk("fmt ", format(1, 1, 44100, 24, true)) + chunk("data", encode(kValues, 24, false)))},
        {"foreign chunks first",
         riff(chunk("LIST", std::string(301, 'l')) + fmt + chunk("junk", "j") + chunk("data", samples))},
        {"a chunk after the samples", riff(fmt + chunk("data", samples) + chunk("LIST", "after"))},
        {"a second format after the samples",
         riff(fmt + chunk("data", samples) + chunk("fmt ", format(1, 1, 22050, 16)))},
        {"a second data chunk", riff(fmt + chunk("data", samples) + chunk("data", samples.substr(0, 4)))},
        {"streamed: data longer than the file", streamed},
        {"no data chunk", riff(fmt)},
        {"format chunk past the end", fmtPastEnd},
        {"not WAVE", std::string("RIFF\x04\x00\x00\x00AVI ", 12)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavData whole;
        std::string wholeError;
        const bool wholeUsable = WavReader::decode(c.bytes, whole, wholeError, true, false);
        bool answered = false;
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            WavData wav;
            std::string error;
            bool incomplete = false;
            const bool usable = WavReader::decodeStart(std::string_view(c.bytes).substr(0, cut), c.bytes.size(), wav,
                                                       error, incomplete);
            if (incomplete) {
                ASSERT_FALSE(usable);
                ASSERT_TRUE(error.empty()) << error;
                ASSERT_FALSE(answered) << "a longer start knew less than a shorter one";
                continue;
            }
            answered = true;
            ASSERT_EQ(usable, wholeUsable) << error;
            ASSERT_EQ(error, wholeError);
            ASSERT_EQ(wav.sampleRate, whole.sampleRate);
            ASSERT_EQ(wav.channels, whole.channels);
            ASSERT_EQ(wav.bitsPerSample, whole.bitsPerSample);
            ASSERT_EQ(wav.frames, whole.frames);
            ASSERT_TRUE(wav.samples.empty());
            ASSERT_TRUE(wav.pcm16.empty());
        }
        EXPECT_TRUE(answered) << "the whole file, given as its start, must be answered";
    }
}

// Catches NaN or infinite float samples reaching the mixer, where one would
// silence (or blow up) the whole mix.
TEST(WavReaderTest, NonFiniteFloatSamplesReadAsSilence)
{
    const std::vector<double> values = {0.5, std::numeric_limits<double>::quiet_NaN(),
                                        std::numeric_limits<double>::infinity(), -0.25};
    WavData wav;
    std::string error;
    ASSERT_TRUE(WavReader::decode(riff(chunk("fmt ", format(3, 1, 8000, 32)) + chunk("data", encode(values, 32, true))),
                                  wav, error));
    EXPECT_EQ(wav.samples, (std::vector<float>{0.5f, 0.0f, 0.0f, -0.25f}));
}

// Catches the 16-bit path taking other encodings (8-bit or float read as
// raw 16-bit words), a wrong sign or byte order in the kept words, and a
// streamed file's short data chunk reading past its last whole frame.
TEST(WavReaderTest, KeepsSixteenBitSamplesAsStoredWhenAsked)
{
    for (const std::string extra : {"", "\x01"}) {
        SCOPED_TRACE(extra.empty() ? "whole frames" : "a stray byte after the last frame");
        WavData wav;
        std::string error;
        ASSERT_TRUE(WavReader::decode(
            riff(chunk("fmt ", format(1, 2, 44100, 16)) + chunk("data", encode(kValues, 16, false) + extra)), wav,
            error, true))
            << error;
        EXPECT_TRUE(wav.samples.empty());
        ASSERT_EQ(wav.pcm16.size(), kValues.size());
        EXPECT_EQ(wav.frames, kValues.size() / 2);
        for (std::size_t i = 0; i < kValues.size(); ++i)
            EXPECT_EQ(wav.pcm16[i], static_cast<std::int16_t>(kValues[i] * 32768.0)) << "sample " << i;
    }
    {
        // A data chunk that claims samples and holds none (found by fuzzing:
        // the copy of no samples went to no memory, which the sanitizer
        // build reports).
        SCOPED_TRACE("no whole frame");
        std::string bytes = riff(chunk("fmt ", format(1, 2, 44100, 16)) + "data");
        put(bytes, 0x2F0u, 4);
        WavData wav;
        std::string error;
        ASSERT_TRUE(WavReader::decode(bytes, wav, error, true)) << error;
        EXPECT_EQ(wav.frames, 0u);
        EXPECT_TRUE(wav.pcm16.empty());
    }
    for (const auto& [tag, bits] : {std::pair{1, 8}, std::pair{1, 24}, std::pair{3, 32}}) {
        SCOPED_TRACE(std::to_string(bits) + (tag == 3 ? "-bit float" : "-bit"));
        WavData wav;
        std::string error;
        ASSERT_TRUE(WavReader::decode(
            riff(chunk("fmt ", format(tag, 1, 44100, bits)) + chunk("data", encode(kValues, bits, tag == 3))), wav,
            error, true))
            << error;
        EXPECT_TRUE(wav.pcm16.empty());
        EXPECT_EQ(wav.samples.size(), kValues.size());
    }
}
