#include "framework/util/FileUtils.h"

#include "framework/util/BinaryReader.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qvo::FileUtils;

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("fileutils-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string path(const std::string& name) const { return (folder / name).string(); }
    static std::string contents(const std::string& file)
    {
        std::string bytes;
        engine::AtomicFile::read(file, bytes);
        return bytes;
    }

    fs::path folder;
};

// Catches: getFileStream creating the file it was asked to open.
TEST_F(FileUtilsTest, GetFileStreamOnAMissingFileGivesNoneAndCreatesNothing)
{
    EXPECT_EQ(FileUtils::getFileStream(path("missing")), nullptr);
    EXPECT_FALSE(fs::exists(path("missing")));
    EXPECT_EQ(FileUtils::getFileStream(folder.string()), nullptr);
}

// Catches: blank paths or folders reported as existing files, or the other
// way round.
TEST_F(FileUtilsTest, ExistsTellsFilesFromFoldersAndBlanks)
{
    std::ofstream(path("file")) << "x";
    struct Case {
        std::string path;
        bool file;
        bool dir;
    };
    const std::vector<Case> cases{
        {path("file"), true, false}, {folder.string(), false, true}, {path("none"), false, false},
        {"", false, false},          {"   ", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileUtils::fileExists(c.path), c.file) << "'" << c.path << "'";
        EXPECT_EQ(FileUtils::dirExists(c.path), c.dir) << "'" << c.path << "'";
    }
    FileUtils::createDir(path("a/b/c"));
    EXPECT_TRUE(FileUtils::dirExists(path("a/b/c")));
}

// Catches: a replaced file keeping old bytes past the new end, a writer that
// touches the file before it is closed, or a wrong integer byte order or
// string prefix.
TEST_F(FileUtilsTest, ABinaryWriterReplacesTheWholeFileOnClose)
{
    const std::string file = path("data.bin");
    std::ofstream(file, std::ios::binary) << std::string(100, 'z');
    qvo::BinaryWriter writer = FileUtils::CreateFileWithBinary(file);
    writer.writeString("ab");
    writer.writeBool(true);
    writer.writeInt32(-2);
    writer.writeInt64(0x0102030405060708);
    EXPECT_EQ(contents(file), std::string(100, 'z'));
    ASSERT_TRUE(writer.close()) << writer.error();
    const std::string expected{"\x02"
                               "ab"
                               "\x01"
                               "\xfe\xff\xff\xff"
                               "\x08\x07\x06\x05\x04\x03\x02\x01",
                               16};
    EXPECT_EQ(contents(file), expected);
}

// Catches: string counts of 128 bytes and more written in one byte, or read
// back wrongly.
TEST_F(FileUtilsTest, LongStringsTakeAMultiByteLengthPrefix)
{
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    const std::vector<Case> cases{
        {0, std::string(1, '\0')},
        {127, "\x7f"},
        {128, "\x80\x01"},
        {200, "\xc8\x01"},
        {16384, std::string("\x80\x80\x01")},
    };
    for (const Case& c : cases) {
        const std::string file = path("s" + std::to_string(c.length));
        qvo::BinaryWriter writer = FileUtils::CreateFileWithBinary(file);
        writer.writeString(std::string(c.length, 'v'));
        ASSERT_TRUE(writer.close());
        EXPECT_EQ(contents(file), c.prefix + std::string(c.length, 'v')) << c.length;
        qvo::BinaryReader reader(FileUtils::getFileStream(file));
        EXPECT_EQ(reader.readString(), std::string(c.length, 'v')) << c.length;
        EXPECT_FALSE(reader.failed());
    }
}

// Catches: reads past the end returning garbage instead of failing, a
// string count that promises more than the file holds being accepted, or a
// count longer than five groups being taken.
TEST_F(FileUtilsTest, AReaderFailsOnShortOrMalformedInput)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases{
        {"int32 cut", std::string("\x01\x02", 2)},
        {"count beyond the end", std::string("\x05"
                                             "ab",
                                             3)},
        {"count never ends", std::string("\x80\x80\x80\x80\x80\x80", 6)},
        {"count above 2^31", std::string("\xff\xff\xff\xff\x0f", 5)},
    };
    for (const Case& c : cases) {
        const std::string file = path("short");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        qvo::BinaryReader reader(FileUtils::getFileStream(file));
        if (std::string(c.name) == "int32 cut") {
            EXPECT_EQ(reader.readInt32(), 0) << c.name;
        } else {
            EXPECT_EQ(reader.readString(), "") << c.name;
        }
        EXPECT_TRUE(reader.failed()) << c.name;
        EXPECT_FALSE(reader.readBool()) << c.name;
        EXPECT_TRUE(reader.failed()) << c.name;
    }
}

// Catches: WriteFileByStr not creating the folder, logging on a rewrite,
// or appending instead of replacing.
TEST_F(FileUtilsTest, WriteFileByStrCreatesTheFolderAndLogsOnlyANewFile)
{
    std::vector<std::string> infos;
    const auto id = engine::Log::subscribe([&](engine::LogLevel level, const std::string& text, const std::string&) {
        if (level == engine::LogLevel::Info)
            infos.push_back(text);
    });
    const std::string dir = path("lang/out");
    FileUtils::WriteFileByStr(dir, "msg.txt", "first");
    FileUtils::WriteFileByStr(dir, "msg.txt", "second");
    engine::Log::unsubscribe(id);
    EXPECT_EQ(infos, std::vector<std::string>{"文件创建成功!"});
    EXPECT_EQ(contents(dir + "/msg.txt"), "second\n");
}

} // namespace
