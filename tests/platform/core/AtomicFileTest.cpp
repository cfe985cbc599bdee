#include "support/TempFolder.h"

#include "platform/core/AtomicFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using engine::AtomicFile;
using ::testing::HasSubstr;

class AtomicFileTest : public ::testing::Test {
protected:
    ~AtomicFileTest() override { AtomicFile::simulateCrashBeforeRename(false); }

    std::string contents(const std::filesystem::path& file)
    {
        std::string bytes;
        EXPECT_TRUE(AtomicFile::read(file, bytes)) << file;
        return bytes;
    }

    TempFolder temp;
    std::string error;
};

// Catches a write that loses bytes (binary ones included), leaves a tail of
// a longer old file, or cannot make its folder.
TEST_F(AtomicFileTest, WriteReplacesTheWholeFile)
{
    const auto file = temp / "saves/deep/prefs.xml";
    const std::string binary("crust\0sauce\xff\n", 13);
    ASSERT_TRUE(AtomicFile::write(file, "a long first version of the file", error)) << error;
    ASSERT_TRUE(AtomicFile::write(file, binary, error)) << error;

    EXPECT_EQ(contents(file), binary);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp")) << "no temporary file is left behind";
}

// Catches a write that touches the target before the rename: a crash there
// must leave the old file exactly as it was, and the next write must work.
TEST_F(AtomicFileTest, CrashBeforeTheRenameLeavesTheOldFile)
{
    const auto file = temp / "prefs.xml";
    ASSERT_TRUE(AtomicFile::write(file, "old", error)) << error;

    AtomicFile::simulateCrashBeforeRename(true);
    AtomicFile::write(file, "new and half done", error);
    AtomicFile::simulateCrashBeforeRename(false);
    EXPECT_EQ(contents(file), "old");

    ASSERT_TRUE(AtomicFile::write(file, "new", error)) << error;
    EXPECT_EQ(contents(file), "new");
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

// Catches a failed write reported as a success, an error that does not name
// the file, or a temporary file left behind.
TEST_F(AtomicFileTest, FailedWriteSaysWhyAndLeavesNoTemporary)
{
    const auto folder = temp / "a folder";
    std::filesystem::create_directories(folder / "inside");

    EXPECT_FALSE(AtomicFile::write(folder, "bytes", error));
    EXPECT_THAT(error, HasSubstr("a folder"));
    EXPECT_FALSE(std::filesystem::exists(folder.string() + ".tmp"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "inside"));

    std::ofstream(temp / "plain file") << "x";
    error.clear();
    EXPECT_FALSE(AtomicFile::write(temp / "plain file/child", "bytes", error));
    EXPECT_FALSE(error.empty());
}

// Catches a read of a missing file that reports success.
TEST_F(AtomicFileTest, ReadOfAMissingFileFails)
{
    std::string bytes = "untouched";
    EXPECT_FALSE(AtomicFile::read(temp / "missing", bytes));
}

// Catches a damaged file that is deleted or overwritten instead of kept
// aside, or an older kept copy that blocks the move.
TEST_F(AtomicFileTest, KeepAsideMovesTheDamagedFileReplacingAnOlderCopy)
{
    const auto file = temp / "prefs.xml";
    ASSERT_TRUE(AtomicFile::write(file, "damaged once", error));
    AtomicFile::keepAside(file);
    ASSERT_TRUE(AtomicFile::write(file, "damaged twice", error));

    const auto aside = AtomicFile::keepAside(file);

    EXPECT_EQ(aside, temp / "prefs.xml.damaged");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(contents(aside), "damaged twice");
}

} // namespace
