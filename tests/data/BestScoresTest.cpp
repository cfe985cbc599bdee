#include "data/BestScores.h"

#include "framework/Global.h"
#include "platform/core/AtomicFile.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class BestScoresTest : public ::testing::Test {
protected:
    BestScoresTest()
    {
        savedWritePath_ = qvo::Global::mWritePath;
        qvo::Global::mWritePath = folder_.path().string() + "/";
        BestScores::reset();
    }
    ~BestScoresTest() override
    {
        BestScores::reset();
        qvo::Global::mWritePath = savedWritePath_;
    }

    fs::path file() const { return folder_ / BestScores::kFileName; }
    void write(const std::string& bytes) const { std::ofstream(file(), std::ios::binary) << bytes; }

    TempFolder folder_;
    std::string savedWritePath_;
};

// Catches a reader that takes a damaged or foreign file for scores (or
// crashes on it) and one that refuses a good file: a table of texts, each
// read as scores or refused with the line it failed on.
TEST_F(BestScoresTest, OnlyLinesOfLevelAndScoreInRisingOrderAreRead)
{
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        const char* line; // the refused line, as "line N"
    };
    const Case cases[] = {
        {"empty", "", true, ""},
        {"two levels", "0 900\n3 12\n", true, ""},
        {"nine digits", "999999999 999999999\n", true, ""},
        {"cut short", "0 900\n3 1", false, "line 2"},
        {"ten digits", "0 1234567890\n", false, "line 1"},
        {"negative", "0 -5\n", false, "line 1"},
        {"signed", "+1 5\n", false, "line 1"},
        {"windows line ends", "0 900\r\n", false, "line 1"},
        {"two spaces", "0  900\n", false, "line 1"},
        {"trailing text", "0 900 x\n", false, "line 1"},
        {"empty line", "0 900\n\n", false, "line 2"},
        {"out of order", "3 12\n0 900\n", false, "line 2"},
        {"repeated", "0 900\n0 12\n", false, "line 2"},
        {"utf-16",
         std::string("\xff\xfe"
                     "0\0 \0"
                     "9\0\n\0",
                     10),
         false, "line 1"},
        {"binary", std::string("\x00\x01\x02\n", 4), false, "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, int> scores{{7, 7}};
        std::string error;
        EXPECT_EQ(BestScores::parse(c.text, scores, error), c.ok) << error;
        if (c.ok) {
            EXPECT_TRUE(error.empty());
            EXPECT_EQ(scores.count(7), 0u) << "the scores are the text's";
        } else {
            EXPECT_EQ(error.rfind(c.line, 0), 0u) << error;
            EXPECT_EQ(scores.at(7), 7) << "a refused text changes nothing";
        }
    }
    std::map<int, int> scores;
    std::string error;
    ASSERT_TRUE(BestScores::parse("0 900\n3 12\n", scores, error));
    EXPECT_EQ(scores, (std::map<int, int>{{0, 900}, {3, 12}}));
}

// Catches a best that is not kept, one that a lower score replaces, a file
// written in place (a crash could leave half of it), and a new best that a
// later run does not find.
TEST_F(BestScoresTest, ANewBestIsWrittenAtomicallyAndReadBackLater)
{
    EXPECT_EQ(BestScores::best(0), 0) << "no file, no best";
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(BestScores::record(2, 300));
    EXPECT_FALSE(BestScores::record(2, 300)) << "equal is no new best";
    EXPECT_FALSE(BestScores::record(2, 120));
    EXPECT_FALSE(BestScores::record(-1, 500));
    EXPECT_FALSE(BestScores::record(1, 0));
    EXPECT_TRUE(BestScores::record(0, 60));
    EXPECT_TRUE(BestScores::record(0, 900));
    EXPECT_EQ(readFile(file()), "0 900\n2 300\n");
    for (const auto& entry : fs::directory_iterator(folder_.path()))
        EXPECT_EQ(entry.path().filename(), BestScores::kFileName) << "no temporary left behind";

    BestScores::reset(); // a later run
    EXPECT_EQ(BestScores::best(0), 900);
    EXPECT_EQ(BestScores::best(2), 300);
    EXPECT_EQ(BestScores::best(1), 0);
}

// Catches a damaged file that crashes the game, is silently overwritten by
// the next best (the player's record lost for good), or is taken for
// scores: each gives one warning naming the file, is kept aside, and the
// game goes on with no best; a huge file is not read into memory.
TEST_F(BestScoresTest, ADamagedFileWarnsIsKeptAsideAndTheScoresStartEmpty)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut short", "0 900\n2 3"},
        {"garbage", "\x89PNG\r\n"},
        {"huge", std::string(BestScores::kMaxBytes + 1, '7')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_.path());
        fs::create_directories(folder_.path());
        BestScores::reset();
        write(c.bytes);
        LogCapture logs;
        EXPECT_EQ(BestScores::best(0), 0);
        const auto warnings = logs.of(engine::LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings.front().find(file().string()), std::string::npos) << warnings.front();
        EXPECT_EQ(readFile(folder_ / (std::string(BestScores::kFileName) + ".damaged")), c.bytes);
        EXPECT_TRUE(BestScores::record(0, 60));
        EXPECT_EQ(readFile(file()), "0 60\n");
        EXPECT_EQ(logs.of(engine::LogLevel::Warning).size(), 1u) << "one warning only";
    }
    // A file that is there but cannot be read: warned about, left as it is,
    // and never written over in this run (its bests are not lost).
    fs::remove_all(folder_.path());
    fs::create_directories(folder_.path());
    BestScores::reset();
    write("0 900\n");
    {
        LogCapture logs;
        engine::AtomicFile::simulateReadError(file(), EIO);
        EXPECT_EQ(BestScores::best(0), 0);
        engine::AtomicFile::simulateReadError({}, 0);
        EXPECT_EQ(logs.of(engine::LogLevel::Warning).size(), 1u);
        EXPECT_TRUE(BestScores::record(0, 60)) << "kept for the run";
        EXPECT_EQ(readFile(file()), "0 900\n") << "not written over";
        EXPECT_FALSE(fs::exists(folder_ / (std::string(BestScores::kFileName) + ".damaged")));
    }
    // A folder where the file should be: unreadable, warned about, no crash.
    fs::remove_all(folder_.path());
    fs::create_directories(file());
    BestScores::reset();
    LogCapture logs;
    EXPECT_EQ(BestScores::best(0), 0);
    EXPECT_EQ(logs.of(engine::LogLevel::Warning).size(), 1u);
}

} // namespace
