#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/prefs/Preferences.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test is a fresh persistent data folder; reload() between the steps
// of a test plays the part of the process ending and starting again.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Platform::setPersistentDataPath(folder_.path());
        engine::Preferences::reload();
        hook_ = engine::Log::subscribe([this](engine::LogLevel level, const std::string& message, const std::string&) {
            if (level == engine::LogLevel::Warning)
                warnings_.push_back(message);
        });
    }

    void TearDown() override
    {
        engine::Log::unsubscribe(hook_);
        engine::AtomicFile::clearFaults();
        engine::Preferences::reload();
        engine::Platform::setPersistentDataPath({});
    }

    fs::path prefsFile() const { return folder_ / "prefs.xml"; }

    TempFolder folder_;
    std::vector<std::string> warnings_;
    std::size_t hook_ = 0;
};

// Catches a get that ignores its default, or one that converts a value of
// another type instead of giving the default.
TEST_F(PreferencesTest, GetsGiveTheDefaultForMissingKeysAndOtherTypes)
{
    EXPECT_EQ(engine::Preferences::getFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(engine::Preferences::getInt("missing", -4), -4);
    EXPECT_EQ(engine::Preferences::getString("missing", "none"), "none");
    EXPECT_FALSE(engine::Preferences::hasKey("missing"));

    engine::Preferences::setFloat("volume", 0.25f);
    engine::Preferences::setInt("level", 12);
    engine::Preferences::setString("name", "7");
    EXPECT_EQ(engine::Preferences::getFloat("volume", 1.0f), 0.25f);
    EXPECT_EQ(engine::Preferences::getInt("level", 0), 12);
    EXPECT_EQ(engine::Preferences::getString("name", ""), "7");

    EXPECT_EQ(engine::Preferences::getInt("volume", 99), 99);
    EXPECT_EQ(engine::Preferences::getString("volume", "d"), "d");
    EXPECT_EQ(engine::Preferences::getFloat("level", 9.5f), 9.5f);
    EXPECT_EQ(engine::Preferences::getString("level", "d"), "d");
    EXPECT_EQ(engine::Preferences::getInt("name", 99), 99);
    EXPECT_EQ(engine::Preferences::getFloat("name", 9.5f), 9.5f);

    engine::Preferences::setInt("volume", 3);
    EXPECT_EQ(engine::Preferences::getInt("volume", 0), 3) << "a set of another type replaces the value";
    EXPECT_EQ(engine::Preferences::getFloat("volume", -1.0f), -1.0f);
}

// Catches values lost, rounded or mangled on the way through the file,
// including characters that XML has to escape.
TEST_F(PreferencesTest, ValuesPersistAcrossRuns)
{
    const std::string awkward = "a <b> & \"c\" 'd'\n\ttab \xc3\xbc";
    engine::Preferences::setFloat("third", 1.0f / 3.0f);
    engine::Preferences::setFloat("tiny", -1.17549435e-38f);
    engine::Preferences::setInt("lowest", INT_MIN);
    engine::Preferences::setInt("highest", INT_MAX);
    engine::Preferences::setString("awkward", awkward);
    engine::Preferences::setString("empty", "");
    ASSERT_TRUE(engine::Preferences::flush());

    engine::Preferences::reload();
    EXPECT_EQ(engine::Preferences::getFloat("third"), 1.0f / 3.0f);
    EXPECT_EQ(engine::Preferences::getFloat("tiny"), -1.17549435e-38f);
    EXPECT_EQ(engine::Preferences::getInt("lowest"), INT_MIN);
    EXPECT_EQ(engine::Preferences::getInt("highest"), INT_MAX);
    EXPECT_EQ(engine::Preferences::getString("awkward"), awkward);
    EXPECT_TRUE(engine::Preferences::hasKey("empty"));
    EXPECT_EQ(engine::Preferences::getString("empty", "default"), "");
    EXPECT_EQ(engine::Preferences::getString("awkward").size(), awkward.size());
    EXPECT_TRUE(warnings_.empty());
}

// Catches changes written before flush (or never), and flush leaving its
// temporary file behind.
TEST_F(PreferencesTest, ChangesReachTheFileOnlyOnFlush)
{
    engine::Preferences::setInt("coins", 10);
    EXPECT_FALSE(fs::exists(prefsFile()));
    engine::Preferences::reload();
    EXPECT_EQ(engine::Preferences::getInt("coins", -1), -1) << "unflushed changes are not kept";

    engine::Preferences::setInt("coins", 20);
    ASSERT_TRUE(engine::Preferences::flush());
    EXPECT_TRUE(fs::exists(prefsFile()));
    EXPECT_EQ(temporariesOf(prefsFile()), 0);
    EXPECT_EQ(engine::Preferences::filePath(), prefsFile());
    engine::Preferences::reload();
    EXPECT_EQ(engine::Preferences::getInt("coins", -1), 20);
}

// Catches a deleted key that comes back from the file in the next run.
TEST_F(PreferencesTest, DeletedKeyStaysDeletedAcrossRuns)
{
    engine::Preferences::setInt("keep", 1);
    engine::Preferences::setInt("drop", 2);
    ASSERT_TRUE(engine::Preferences::flush());
    engine::Preferences::reload();

    engine::Preferences::deleteKey("drop");
    engine::Preferences::deleteKey("never-there");
    EXPECT_FALSE(engine::Preferences::hasKey("drop"));
    EXPECT_EQ(engine::Preferences::getInt("drop", -1), -1);
    ASSERT_TRUE(engine::Preferences::flush());
    engine::Preferences::reload();
    EXPECT_FALSE(engine::Preferences::hasKey("drop"));
    EXPECT_EQ(engine::Preferences::getInt("keep", -1), 1);
}

// Catches a flush that writes the file in place: a crash before the new
// file is complete and renamed must leave the previous file as it was.
TEST_F(PreferencesTest, InterruptedFlushKeepsThePreviousFile)
{
    engine::Preferences::setInt("coins", 1);
    ASSERT_TRUE(engine::Preferences::flush());
    const std::string before = readFile(prefsFile());

    engine::Preferences::setInt("coins", 2);
    engine::AtomicFile::simulateCrashBeforeRename(true);
    engine::Preferences::flush();
    engine::AtomicFile::simulateCrashBeforeRename(false);

    EXPECT_EQ(readFile(prefsFile()), before);
    engine::Preferences::reload();
    EXPECT_EQ(engine::Preferences::getInt("coins", -1), 1);
}

// Catches a failed write reported as success, or one that forgets the
// changes so that a later flush has nothing left to write.
TEST_F(PreferencesTest, FailedFlushIsReportedAndKeepsTheChanges)
{
    const fs::path blocker = folder_ / "blocker";
    {
        std::ofstream(blocker) << "a file where the data folder should be";
    }
    engine::Platform::setPersistentDataPath(blocker / "data");
    engine::Preferences::reload();
    engine::Preferences::setInt("coins", 5);
    EXPECT_FALSE(engine::Preferences::flush());
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("prefs.xml"), std::string::npos) << warnings_[0];
    EXPECT_EQ(engine::Preferences::getInt("coins", -1), 5);

    fs::remove(blocker);
    EXPECT_TRUE(engine::Preferences::flush());
    engine::Preferences::reload();
    EXPECT_EQ(engine::Preferences::getInt("coins", -1), 5);
}

// Catches one key of an unusual name taking every other preference down
// with it on the next run.
TEST_F(PreferencesTest, EmptyKeyDoesNotDamageTheFile)
{
    engine::Preferences::setString("", "blank");
    engine::Preferences::setInt("lives", 3);
    ASSERT_TRUE(engine::Preferences::flush());
    engine::Preferences::reload();
    EXPECT_EQ(engine::Preferences::getInt("lives", -1), 3);
    EXPECT_EQ(engine::Preferences::getString("", "none"), "blank");
    EXPECT_FALSE(fs::exists(folder_ / "prefs.xml.damaged"));
    EXPECT_TRUE(warnings_.empty());
}

// Catches a key or text with a zero byte being cut there when written, so
// that the next run reads another key or value than the one set (an
// installation key cut short locks the player out of the save file).
TEST_F(PreferencesTest, AZeroByteIsRefusedNotCutShort)
{
    using namespace std::string_literals;
    engine::Preferences::setString("VerificationKey", "1766469600123");
    ASSERT_TRUE(engine::Preferences::flush());
    const struct {
        const char* name;
        std::string key;
        std::string text;
    } cases[] = {
        {"text", "VerificationKey",
         "17664\0"
         "69600123"s},
        {"key", "Verification\0Key"s, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        warnings_.clear();
        engine::Preferences::setString(c.key, c.text);
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_NE(warnings_[0].find("zero byte"), std::string::npos) << warnings_[0];
        ASSERT_TRUE(engine::Preferences::flush());
        engine::Preferences::reload();
        EXPECT_EQ(engine::Preferences::getString("VerificationKey"), "1766469600123");
        EXPECT_FALSE(engine::Preferences::hasKey("Verification"));
    }
    warnings_.clear();
    engine::Preferences::setInt("a\0b"s, 1);
    EXPECT_FALSE(engine::Preferences::hasKey("a\0b"s));
    EXPECT_EQ(warnings_.size(), 1u);
}

// Catches a file that could not be read being taken for a damaged one:
// moved aside, or replaced by the next flush with defaults, so that one
// passing read error loses every preference.
TEST_F(PreferencesTest, AFileThatCannotBeReadIsLeftWhereItIs)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases{
        {"error at opening", [this] { engine::AtomicFile::simulateReadError(prefsFile(), EIO); }},
        {"error half way", [this] { engine::AtomicFile::simulateReadError(prefsFile(), EIO, 20); }},
        {"shorter than its size", [this] { engine::AtomicFile::simulateReadError(prefsFile(), 0, 20); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        warnings_.clear();
        engine::AtomicFile::clearFaults();
        engine::Preferences::reload();
        engine::Preferences::setString("VerificationKey", "1766469600123.46");
        ASSERT_TRUE(engine::Preferences::flush());
        const std::string before = readFile(prefsFile());
        engine::Preferences::reload();

        c.arrange();
        EXPECT_EQ(engine::Preferences::getString("VerificationKey", "none"), "none");
        EXPECT_EQ(engine::Preferences::fileState(), engine::Preferences::FileState::LeftInPlace);
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_NE(warnings_[0].find(prefsFile().string()), std::string::npos) << warnings_[0];
        engine::Preferences::setString("VerificationKey", "a new one");
        EXPECT_FALSE(engine::Preferences::flush());
        EXPECT_FALSE(engine::Preferences::flush());
        EXPECT_EQ(warnings_.size(), 2u) << "one warning for the refused flushes";

        engine::AtomicFile::clearFaults();
        EXPECT_EQ(readFile(prefsFile()), before);
        EXPECT_FALSE(fs::exists(folder_ / "prefs.xml.damaged"));
        engine::Preferences::reload();
        EXPECT_EQ(engine::Preferences::getString("VerificationKey"), "1766469600123.46");
    }
}

// Catches a folder in the file's place taken for a damaged file (the old
// code read it as an empty file) or replaced on flush.
TEST_F(PreferencesTest, AFolderInTheFilesPlaceIsLeftAlone)
{
    fs::create_directories(prefsFile() / "inside");
    EXPECT_EQ(engine::Preferences::getInt("a", 7), 7);
    EXPECT_EQ(engine::Preferences::fileState(), engine::Preferences::FileState::LeftInPlace);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("folder"), std::string::npos) << warnings_[0];
    engine::Preferences::setInt("a", 1);
    EXPECT_FALSE(engine::Preferences::flush());
    EXPECT_TRUE(fs::is_directory(prefsFile() / "inside"));
    EXPECT_FALSE(fs::exists(folder_ / "prefs.xml.damaged"));
}

// Catches a damaged file reported as kept when the move failed, then lost
// to the next flush; and a second damaged file replacing the first copy.
TEST_F(PreferencesTest, DamagedFilesAreNeverLostWhetherOrNotTheyMove)
{
    {
        std::ofstream(prefsFile()) << "first damage";
    }
    engine::AtomicFile::simulateKeepAsideError(EBUSY);
    EXPECT_EQ(engine::Preferences::getInt("a", 7), 7);
    EXPECT_EQ(engine::Preferences::fileState(), engine::Preferences::FileState::LeftInPlace);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_EQ(warnings_[0].find("kept as"), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find(prefsFile().string()), std::string::npos) << warnings_[0];
    engine::Preferences::setInt("a", 1);
    EXPECT_FALSE(engine::Preferences::flush());
    EXPECT_EQ(readFile(prefsFile()), "first damage");

    engine::AtomicFile::clearFaults();
    engine::Preferences::reload();
    EXPECT_EQ(engine::Preferences::getInt("a", 7), 7);
    EXPECT_EQ(engine::Preferences::fileState(), engine::Preferences::FileState::Reset);
    {
        std::ofstream(prefsFile()) << "second damage";
    }
    engine::Preferences::reload();
    EXPECT_EQ(engine::Preferences::getInt("a", 7), 7);
    EXPECT_EQ(readFile(folder_ / "prefs.xml.damaged"), "first damage");
    EXPECT_EQ(readFile(folder_ / "prefs.xml.damaged.2"), "second damage");
}

struct DamagedCase {
    const char* what;
    const char* text;
};

class DamagedPreferencesTest : public PreferencesTest, public ::testing::WithParamInterface<DamagedCase> {};

// Catches a damaged file that crashes, is half read, gives no warning, or
// is lost: overwritten by the next flush instead of kept aside.
TEST_P(DamagedPreferencesTest, GivesDefaultsAWarningAndIsKeptAside)
{
    const std::string damaged = GetParam().text;
    {
        std::ofstream(prefsFile(), std::ios::binary) << damaged;
    }
    EXPECT_EQ(engine::Preferences::getInt("a", 7), 7);
    EXPECT_FALSE(engine::Preferences::hasKey("b"));
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(prefsFile().string()), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find("prefs.xml.damaged"), std::string::npos) << warnings_[0];
    EXPECT_FALSE(fs::exists(prefsFile()));
    EXPECT_EQ(readFile(folder_ / "prefs.xml.damaged"), damaged);
    EXPECT_EQ(engine::Preferences::fileState(), engine::Preferences::FileState::Reset);

    engine::Preferences::setInt("a", 1);
    ASSERT_TRUE(engine::Preferences::flush());
    EXPECT_EQ(readFile(folder_ / "prefs.xml.damaged"), damaged);
    engine::Preferences::reload();
    EXPECT_EQ(engine::Preferences::getInt("a", 7), 1);
    EXPECT_EQ(warnings_.size(), 1u) << "the new file reads cleanly";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPreferencesTest,
    ::testing::Values(
        DamagedCase{"NotXml", "\x01\x02 garbage <<<"},
        DamagedCase{"Truncated", "<preferences><int key=\"a\" value=\"1\"/><int key=\"b\" val"},
        DamagedCase{"Empty", ""},
        DamagedCase{"WrongDocumentElement", "<settings><int key=\"a\" value=\"1\"/></settings>"},
        DamagedCase{"UnknownEntry",
                    "<preferences><int key=\"b\" value=\"2\"/><bool key=\"a\" value=\"1\"/></preferences>"},
        DamagedCase{"EntryWithoutKey", "<preferences><int key=\"b\" value=\"2\"/><int value=\"1\"/></preferences>"},
        DamagedCase{"NumberThatIsNot", "<preferences><float key=\"musicVolume\" value=\"loud\"/></preferences>"}),
    [](const ::testing::TestParamInfo<DamagedCase>& param) { return std::string(param.param.what); });

} // namespace
