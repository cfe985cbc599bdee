#include "framework/util/FileMD5Helper.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using qvo::FileMD5Helper;

// Catches lower-case or unpadded digits, and bytes out of order.
TEST(FileMD5HelperTest, ByteArrayToStringIsUpperCaseHexInOrder)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* text;
    };
    const Case cases[] = {
        {{}, ""},
        {{0x00}, "00"},
        {{0x0A, 0xB0}, "0AB0"},
        {{0xFF, 0x01, 0x7F, 0x80}, "FF017F80"},
        {{0xde, 0xad, 0xbe, 0xef}, "DEADBEEF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileMD5Helper::byteArrayToString(c.bytes), c.text);
}

// Catches a missing file, a folder or an empty path faulting or giving a
// digest, and an empty file giving "" instead of the MD5 of zero bytes.
TEST(FileMD5HelperTest, FileDigests)
{
    const auto folder = std::filesystem::temp_directory_path() / ("md5helpertest-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream(folder / "empty.bin", std::ios::binary);
        std::ofstream(folder / "abc.txt", std::ios::binary) << "abc";
        std::ofstream(folder / "zeros.bin", std::ios::binary) << std::string(3, '\0');
    }
    struct Case {
        std::string path;
        const char* digest;
    };
    const Case cases[] = {
        {(folder / "empty.bin").string(), "D41D8CD98F00B204E9800998ECF8427E"},
        {(folder / "abc.txt").string(), "900150983CD24FB0D6963F7D28E17F72"},
        // Zero bytes inside a file are part of it (the MD5 of three zero bytes).
        {(folder / "zeros.bin").string(), "693E9AF84D3DFCC71E640E005BDC5E2E"},
        {(folder / "missing.bin").string(), ""},
        {folder.string(), ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileMD5Helper::GenerateFileMD5Upper(c.path), c.digest) << c.path;
    std::filesystem::remove_all(folder);
}

} // namespace
