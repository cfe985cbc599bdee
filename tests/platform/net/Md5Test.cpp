#include "platform/net/Md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using engine::Md5;

std::string hex(const std::optional<Md5::Digest>& digest)
{
    if (!digest)
        return "<none>";
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t byte : *digest) {
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
    return out;
}

// The test vectors of RFC 1321, appendix A.5.
struct Vector {
    std::string input;
    const char* digest;
};
const Vector rfcVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// Catches a wrong digest (wrong algorithm, lost bytes) on the standard vectors.
TEST(Md5Test, DigestsMatchTheStandardVectors)
{
    for (const Vector& v : rfcVectors)
        EXPECT_EQ(hex(Md5::of(v.input)), v.digest) << '"' << v.input << '"';
}

// Catches state carried across pieces or across finish(): feeding a text
// in uneven pieces gives its digest, and the next digest starts afresh.
TEST(Md5Test, PiecesAndRestartGiveTheSameDigests)
{
    Md5 md5;
    for (const Vector& v : rfcVectors) {
        for (std::size_t at = 0; at < v.input.size(); at += 7)
            md5.update(v.input.data() + at, std::min<std::size_t>(7, v.input.size() - at));
        EXPECT_EQ(hex(md5.finish()), v.digest) << '"' << v.input << '"';
    }
}

// Catches a file read only partly (a file bigger than one read buffer, or
// holding zero bytes), and missing files or folders digested as empty.
TEST(Md5Test, FilesAreDigestedWholeAndMissingOnesGiveNothing)
{
    const auto folder = std::filesystem::temp_directory_path() / ("md5test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string big;
    for (int i = 0; i < 200000; ++i)
        big += static_cast<char>(i * 31 % 256);
    {
        std::ofstream(folder / "big.bin", std::ios::binary) << big;
        std::ofstream(folder / "empty.bin", std::ios::binary);
    }
    EXPECT_EQ(hex(Md5::ofFile(folder / "big.bin")), hex(Md5::of(big)));
    EXPECT_EQ(hex(Md5::ofFile(folder / "empty.bin")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_FALSE(Md5::ofFile(folder / "missing.bin").has_value());
    EXPECT_FALSE(Md5::ofFile(folder).has_value());
    std::filesystem::remove_all(folder);
}

} // namespace
