#include "support/TestFiles.h"
#include "support/TempFolder.h"

#include "platform/core/AtomicFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::AtomicFile;
using ::testing::HasSubstr;

class AtomicFileTest : public ::testing::Test {
protected:
    ~AtomicFileTest() override { AtomicFile::clearFaults(); }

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
    EXPECT_EQ(temporariesOf(file), 0) << "no temporary file is left behind";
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
    EXPECT_EQ(temporariesOf(file), 1) << "what the crashed write left";

    ASSERT_TRUE(AtomicFile::write(file, "new", error)) << error;
    EXPECT_EQ(contents(file), "new");
}

// Catches writers sharing one temporary name (two at once: one renames the
// other's half-written file, or fails), and temporaries of writers that
// crashed piling up for ever.
TEST_F(AtomicFileTest, EachWriteHasATemporaryOfItsOwnAndAbandonedOnesGo)
{
    const auto file = temp / "gamedata.assets";
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int w = 0; w < 6; ++w) {
        writers.emplace_back([&, w] {
            const std::string bytes(1000, static_cast<char>('a' + w));
            for (int i = 0; i < 50; ++i) {
                std::string problem;
                if (!AtomicFile::write(file, bytes, problem))
                    ++failures;
            }
        });
    }
    for (std::thread& t : writers)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    const std::string last = contents(file);
    ASSERT_EQ(last.size(), 1000u);
    EXPECT_EQ(last, std::string(1000, last.front())) << "one writer's bytes, whole";
    EXPECT_EQ(temporariesOf(file), 0);

    // One left by a writer that is no longer running (no process has id
    // 2^22 + 1 above the kernel's largest), and one by a live one.
    std::ofstream(file.string() + ".tmp.4194305.1") << "abandoned";
    const std::string live = file.string() + ".tmp." + std::to_string(::getpid()) + ".999999";
    std::ofstream(live) << "still being written";
    ASSERT_TRUE(AtomicFile::write(file, "new", error)) << error;
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp.4194305.1"));
    EXPECT_TRUE(std::filesystem::exists(live));
}

// Catches a failed write reported as a success, an error that does not name
// the file, or a temporary file left behind.
TEST_F(AtomicFileTest, FailedWriteSaysWhyAndLeavesNoTemporary)
{
    const auto folder = temp / "a folder";
    std::filesystem::create_directories(folder / "inside");

    EXPECT_FALSE(AtomicFile::write(folder, "bytes", error));
    EXPECT_THAT(error, HasSubstr("a folder"));
    EXPECT_EQ(temporariesOf(folder), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "inside"));

    std::ofstream(temp / "plain file") << "x";
    error.clear();
    EXPECT_FALSE(AtomicFile::write(temp / "plain file/child", "bytes", error));
    EXPECT_FALSE(error.empty());
}

// Catches a read of a missing file that reports success, or that reports
// it as unreadable (callers treat nothing-there as a fresh start).
TEST_F(AtomicFileTest, ReadOfAMissingFileFails)
{
    std::ofstream(temp / "plain file") << "x";
    for (const auto& missing : {temp / "missing", temp / "no folder/file", temp / "plain file/child"}) {
        SCOPED_TRACE(missing.string());
        std::string bytes = "untouched";
        EXPECT_FALSE(AtomicFile::read(missing, bytes));
        EXPECT_EQ(AtomicFile::read(missing, bytes, error), AtomicFile::ReadStatus::Missing);
        EXPECT_EQ(bytes, "untouched");
    }
}

// Catches a file that is there but cannot be read whole being reported as
// read (a folder, a short read, an I/O error at opening or half way), a read
// that blocks on a pipe, or one that swallows a file of any size.
TEST_F(AtomicFileTest, ReadFailsOnAnythingItCouldNotReadWhole)
{
    const auto file = temp / "gamedata.assets";
    const std::string content = "0123456789";
    ASSERT_TRUE(AtomicFile::write(file, content, error)) << error;
    std::filesystem::create_directories(temp / "a folder");
    ASSERT_EQ(::mkfifo((temp / "a pipe").c_str(), 0600), 0);

    struct Case {
        const char* name;
        std::filesystem::path path;
        std::function<void()> arrange;
        std::size_t maxBytes;
        const char* cause;
    };
    const std::size_t any = std::string::npos;
    const std::vector<Case> cases{
        {"error at opening", file, [&] { AtomicFile::simulateReadError(file, EIO); }, any, "Input/output error"},
        {"error half way", file, [&] { AtomicFile::simulateReadError(file, EIO, 4); }, any, "after 4 bytes"},
        {"ends early", file, [&] { AtomicFile::simulateReadError(file, 0, 4); }, any, "ended after 4 of its 10"},
        {"empty read", file, [&] { AtomicFile::simulateReadError(file, 0, 0); }, any, "ended after 0 of its 10"},
        {"folder", temp / "a folder", [] {}, any, "folder"},
        {"pipe", temp / "a pipe", [] {}, any, "not a regular file"},
        {"too large", file, [] {}, 9, "10 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtomicFile::clearFaults();
        c.arrange();
        std::string bytes = "untouched";
        error.clear();
        EXPECT_EQ(AtomicFile::read(c.path, bytes, error, c.maxBytes), AtomicFile::ReadStatus::Failed);
        EXPECT_THAT(error, HasSubstr(c.cause));
        EXPECT_EQ(bytes, "untouched");
        if (c.maxBytes == any) {
            EXPECT_FALSE(AtomicFile::read(c.path, bytes));
        }
    }

    // The same file read whole: exactly at the limit, and with a fault set
    // on another file.
    AtomicFile::simulateReadError(temp / "other", EIO);
    std::string bytes;
    EXPECT_EQ(AtomicFile::read(file, bytes, error, content.size()), AtomicFile::ReadStatus::Read);
    EXPECT_EQ(bytes, content);
    EXPECT_EQ(std::filesystem::file_size(file), content.size()) << "reading changes nothing";
}

// Catches a start that is longer or shorter than asked, a wrong file size,
// a whole file read for a start, or a start that hides what read() would
// refuse (a folder, a pipe, an I/O error, a file that ends before the
// start does); and a missing file not told as missing.
TEST_F(AtomicFileTest, ReadStartGivesTheFirstBytesAndTheSize)
{
    const auto file = temp / "clip.wav";
    const std::string content = "0123456789";
    ASSERT_TRUE(AtomicFile::write(file, content, error)) << error;
    ASSERT_TRUE(AtomicFile::write(temp / "empty", "", error)) << error;
    for (const std::size_t length :
         {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{10}, std::size_t{11}, std::size_t{1} << 20}) {
        SCOPED_TRACE(length);
        std::string bytes = "untouched";
        std::size_t size = 99;
        ASSERT_EQ(AtomicFile::readStart(file, length, bytes, size, error), AtomicFile::ReadStatus::Read) << error;
        EXPECT_EQ(bytes, content.substr(0, length));
        EXPECT_EQ(size, content.size());
        ASSERT_EQ(AtomicFile::readStart(temp / "empty", length, bytes, size, error), AtomicFile::ReadStatus::Read);
        EXPECT_EQ(bytes, "");
        EXPECT_EQ(size, 0u);
    }

    std::filesystem::create_directories(temp / "a folder");
    ASSERT_EQ(::mkfifo((temp / "a pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::filesystem::path path;
        std::function<void()> arrange;
        AtomicFile::ReadStatus status;
        const char* cause;
    };
    const std::vector<Case> cases{
        {"missing", temp / "missing", [] {}, AtomicFile::ReadStatus::Missing, ""},
        {"error at opening", file, [&] { AtomicFile::simulateReadError(file, EIO); }, AtomicFile::ReadStatus::Failed,
         "Input/output error"},
        {"error within the start", file, [&] { AtomicFile::simulateReadError(file, EIO, 2); },
         AtomicFile::ReadStatus::Failed, "after 2 bytes"},
        {"ends within the start", file, [&] { AtomicFile::simulateReadError(file, 0, 2); },
         AtomicFile::ReadStatus::Failed, "ended after 2 of its 10"},
        {"folder", temp / "a folder", [] {}, AtomicFile::ReadStatus::Failed, "folder"},
        {"pipe", temp / "a pipe", [] {}, AtomicFile::ReadStatus::Failed, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtomicFile::clearFaults();
        c.arrange();
        std::string bytes = "untouched";
        std::size_t size = 99;
        error.clear();
        EXPECT_EQ(AtomicFile::readStart(c.path, 4, bytes, size, error), c.status);
        EXPECT_THAT(error, HasSubstr(c.cause));
        EXPECT_EQ(bytes, "untouched");
        EXPECT_EQ(size, 99u);
    }
    // A fault past the start is never reached.
    AtomicFile::simulateReadError(file, EIO, 6);
    std::string bytes;
    std::size_t size = 0;
    EXPECT_EQ(AtomicFile::readStart(file, 4, bytes, size, error), AtomicFile::ReadStatus::Read);
    EXPECT_EQ(bytes, "0123");
}

// Catches a damaged file that is deleted or overwritten instead of kept
// aside, or an earlier kept copy replaced by the next one.
TEST_F(AtomicFileTest, KeepAsideNeverReplacesAnEarlierCopy)
{
    const auto file = temp / "prefs.xml";
    std::vector<std::filesystem::path> kept;
    for (const char* text : {"damaged once", "damaged twice", "damaged thrice"}) {
        ASSERT_TRUE(AtomicFile::write(file, text, error));
        const auto aside = AtomicFile::keepAside(file, error);
        ASSERT_TRUE(aside) << error;
        EXPECT_FALSE(std::filesystem::exists(file));
        kept.push_back(*aside);
    }
    EXPECT_EQ(kept, (std::vector<std::filesystem::path>{temp / "prefs.xml.damaged", temp / "prefs.xml.damaged.2",
                                                        temp / "prefs.xml.damaged.3"}));
    EXPECT_EQ(contents(kept[0]), "damaged once");
    EXPECT_EQ(contents(kept[1]), "damaged twice");
    EXPECT_EQ(contents(kept[2]), "damaged thrice");
}

// Catches a failed move reported as done (its caller would then say the
// file is kept and go on to replace it), or a failure that moves the file.
TEST_F(AtomicFileTest, KeepAsideReportsAMoveThatFailed)
{
    // The kept name would be longer than a file name may be.
    const auto longName = temp / std::string(250, 'n');
    ASSERT_TRUE(AtomicFile::write(longName, "damaged", error)) << error;
    EXPECT_FALSE(AtomicFile::keepAside(longName, error));
    EXPECT_THAT(error, HasSubstr(longName.string()));
    EXPECT_EQ(contents(longName), "damaged");

    error.clear();
    EXPECT_FALSE(AtomicFile::keepAside(temp / "missing", error));
    EXPECT_THAT(error, HasSubstr("missing"));
}

} // namespace
