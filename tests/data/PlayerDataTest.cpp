#include "data/PlayerData.h"

#include "audio/AudioManager.h"
#include "framework/Global.h"
#include "framework/common/DataError.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/Trace.h"
#include "platform/prefs/Preferences.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The save file's bytes, built by hand from the documented layout.
std::string text(const std::string& s)
{
    std::string out;
    std::size_t n = s.size();
    do {
        unsigned char group = n & 0x7f;
        n >>= 7;
        out.push_back(static_cast<char>(n ? group | 0x80 : group));
    } while (n);
    return out + s;
}
std::string le(std::uint64_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    return out;
}
std::string saveBytes(const std::string& version, const std::string& key, unsigned char newPlayer, std::int32_t pay,
                      std::int64_t bought, std::int32_t level)
{
    return text(version) + text(key) + std::string(1, static_cast<char>(newPlayer)) +
           le(static_cast<std::uint32_t>(pay), 4) + le(static_cast<std::uint64_t>(bought), 8) +
           le(static_cast<std::uint32_t>(level), 4);
}

// A fresh data folder, preference store and write path per case, with an
// engine so that a request to end the application can be seen.
class PlayerDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("playerdata-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        engine::Platform::setPersistentDataPath(folder / "persistent");
        engine::Preferences::reload();
        qvo::Common::DataError::clear();
        qvo::Global::mWritePath = folder.string() + "/";
        PlayerData::m_musicVolume = 1.0f;
        PlayerData::m_soundVolume = 1.0f;
        PlayerData::mIsNewPlayer = false;
        PlayerData::mPayCount = 0;
        PlayerData::mBoughtShopItem = 0;
        PlayerData::mCurLevel = 0;
        AudioManager::m_musicEnable = true;
        AudioManager::m_soundEnable = true;
        AudioManager::m_musicVolume = 1.0f;
        AudioManager::m_soundVolume = 1.0f;
        engineLoop = std::make_unique<engine::Engine>();
        warnings.clear();
        errors.clear();
        logId = engine::Log::subscribe([this](engine::LogLevel level, const std::string& line, const std::string&) {
            if (level == engine::LogLevel::Warning)
                warnings.push_back(line);
            if (level == engine::LogLevel::Error)
                errors.push_back(line);
        });
    }
    void TearDown() override
    {
        engine::Log::unsubscribe(logId);
        engineLoop.reset();
        // Leave the audio manager as a new process has it, for other tests.
        AudioManager::m_musicEnable = true;
        AudioManager::m_soundEnable = true;
        AudioManager::m_musicVolume = 1.0f;
        AudioManager::m_soundVolume = 1.0f;
        engine::AtomicFile::clearFaults();
        qvo::Common::DataError::clear();
        qvo::Global::mWritePath.clear();
        engine::Preferences::reload();
        fs::remove_all(folder);
    }

    std::string saveFile() const { return (folder / "gamedata.assets").string(); }
    void writeSave(const std::string& bytes) const
    {
        std::ofstream(saveFile(), std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string read(const std::string& file)
    {
        std::string bytes;
        engine::AtomicFile::read(file, bytes);
        return bytes;
    }
    bool quitAsked() const { return engineLoop->quitRequested(); }
    int exitStatus() const { return engineLoop->exitCode(); }
    fs::path prefsFile() const { return folder / "persistent" / "prefs.xml"; }
    // The preference as the next process would see it: from the file.
    static std::string storedKey()
    {
        engine::Preferences::reload();
        return engine::Preferences::getString("VerificationKey", "");
    }

    fs::path folder;
    std::unique_ptr<engine::Engine> engineLoop;
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
    std::size_t logId = 0;
};

const std::regex keyShape(R"(\d{13}([.]\d{1,2})?)");

// Catches: a first start that writes no key, writes the file before the
// boot asks for it, or writes a file whose bytes differ from the layout.
TEST_F(PlayerDataTest, AFirstStartMakesAKeyAndTheBootWritesTheFile)
{
    PlayerData::loadFromFile();
    EXPECT_TRUE(PlayerData::mIsNewPlayer);
    EXPECT_FALSE(fs::exists(saveFile()));
    const std::string key = storedKey();
    EXPECT_TRUE(std::regex_match(key, keyShape)) << key;

    // What the boot does right after it.
    PlayerData::mIsNewPlayer = false;
    const fs::path trace = folder / "trace.jsonl";
    ASSERT_TRUE(engine::Trace::open(trace.string()));
    ASSERT_TRUE(PlayerData::saveToFile());
    engine::Trace::close();
    EXPECT_EQ(read(saveFile()), saveBytes(engine::Platform::version(), key, 0, 0, 0, 0));
    EXPECT_NE(read(trace.string()).find("\"kind\":\"save\""), std::string::npos);
    EXPECT_FALSE(quitAsked());
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(errors.empty());
}

// Catches: fields read in the wrong order or width, a long version text
// misread or written with a one-byte count, trailing bytes rejected, a
// nonzero new-player byte other than 1 read as false, or fields not written
// back unchanged.
TEST_F(PlayerDataTest, AFileIsReadAndWrittenBackByteForByte)
{
    const std::string key = "1766469600123.46";
    const std::string longVersion(200, 'v');
    engine::Platform::setVersion(longVersion);
    engine::Preferences::setString("VerificationKey", key);
    engine::Preferences::flush();
    writeSave(saveBytes("0.9", key, 7, -4, 0x0123456789abcdefLL, 3) + "trailing");

    PlayerData::loadFromFile();
    EXPECT_EQ(PlayerData::mCurLevel, 3);
    EXPECT_EQ(PlayerData::mPayCount, -4);
    EXPECT_EQ(PlayerData::mBoughtShopItem, 0x0123456789abcdefLL);
    EXPECT_TRUE(PlayerData::mIsNewPlayer);
    EXPECT_FALSE(quitAsked());

    PlayerData::mIsNewPlayer = false;
    const bool written = PlayerData::saveToFile();
    engine::Platform::setVersion("");
    ASSERT_TRUE(written);
    const std::string expected = std::string("\xc8\x01") + longVersion + "\x10" + key + std::string(1, '\0') +
                                 "\xfc\xff\xff\xff" + "\xef\xcd\xab\x89\x67\x45\x23\x01" + std::string("\x03\0\0\0", 4);
    EXPECT_EQ(read(saveFile()), expected);
    EXPECT_EQ(expected, saveBytes(longVersion, key, 0, -4, 0x0123456789abcdefLL, 3));

    // The version text is skipped on reading, however long it is.
    PlayerData::mCurLevel = 0;
    PlayerData::loadFromFile();
    EXPECT_EQ(PlayerData::mCurLevel, 3);
    EXPECT_FALSE(quitAsked());
}

// Catches: the key check taking the wrong branch: a missing key not adopted
// (and the file not rewritten), a file without a key accepted while the
// preference holds one, differing keys accepted, or a preference without a
// key (a missing prefs.xml) locking the player out as "another
// installation" instead of taking the file's key with a warning; and a
// refusal that ends the game silently with status 0 or still lets the run
// write its files.
TEST_F(PlayerDataTest, TheInstallationKeyCheck)
{
    struct Case {
        const char* name;
        std::string fileKey;
        std::string prefKey;
        bool quits;
        bool adoptsNewKey;
        bool adoptsFileKey = false;
    };
    const std::vector<Case> cases{
        {"both empty", "", "", false, true},
        {"preference only", "", "1766469600123.46", true, false},
        {"different", "1766469600123.46", "1766469600999.5", true, false},
        {"file only", "1766469600123.46", "", false, false, true},
        {"equal", "1766469600123.46", "1766469600123.46", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (!c.prefKey.empty()) {
            engine::Preferences::setString("VerificationKey", c.prefKey);
            engine::Preferences::flush();
        }
        const std::string original = saveBytes("1.0", c.fileKey, 0, 0, 0, 2);
        writeSave(original);
        PlayerData::loadFromFile();
        EXPECT_EQ(quitAsked(), c.quits);
        EXPECT_EQ(exitStatus(), c.quits ? 3 : 0);
        EXPECT_EQ(PlayerData::mCurLevel, 2);
        if (c.quits) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].rfind(saveFile() + ": ", 0), 0u) << errors[0];
            EXPECT_NE(errors[0].find("another installation"), std::string::npos) << errors[0];
            // The refusal names the folder and the key file, and the way on.
            EXPECT_NE(errors[0].find(engine::Preferences::filePath().string()), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find("data folder " + (folder / "persistent").string()), std::string::npos)
                << errors[0];
            EXPECT_NE(errors[0].find("--data-dir"), std::string::npos) << errors[0];
            EXPECT_FALSE(PlayerData::saveToFile());
        } else {
            EXPECT_TRUE(errors.empty());
        }
        if (!c.quits) {
            EXPECT_EQ(warnings.size(), c.adoptsFileKey ? 1u : 0u);
        }
        const std::string key = storedKey();
        if (c.adoptsNewKey) {
            EXPECT_TRUE(std::regex_match(key, keyShape)) << key;
            EXPECT_EQ(read(saveFile()), saveBytes(engine::Platform::version(), key, 0, 0, 0, 2));
        } else if (c.adoptsFileKey) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find("taking the installation key from save file " + saveFile()), std::string::npos)
                << warnings[0];
            EXPECT_EQ(key, c.fileKey);
            EXPECT_EQ(read(saveFile()), original);
            EXPECT_TRUE(PlayerData::saveToFile());
        } else {
            EXPECT_EQ(key, c.prefKey);
            EXPECT_EQ(read(saveFile()), original);
        }
    }
}

// Catches: a save that overwrites the file in place, so a crash between
// writing and replacing leaves a broken or mixed file.
TEST_F(PlayerDataTest, AnInterruptedSaveLeavesTheOldFileWhole)
{
    engine::Preferences::setString("VerificationKey", "1766469600123.46");
    engine::Preferences::flush();
    const std::string original = saveBytes("1.0", "1766469600123.46", 0, 0, 0, 1);
    writeSave(original);
    PlayerData::loadFromFile();
    ASSERT_EQ(PlayerData::mCurLevel, 1);

    PlayerData::mCurLevel = 2;
    engine::AtomicFile::simulateCrashBeforeRename(true);
    PlayerData::saveToFile();
    engine::AtomicFile::simulateCrashBeforeRename(false);
    EXPECT_EQ(read(saveFile()), original);

    PlayerData::mCurLevel = 0;
    PlayerData::loadFromFile();
    EXPECT_EQ(PlayerData::mCurLevel, 1);
    EXPECT_FALSE(quitAsked());
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(errors.empty());
}

// Catches: a save that cannot be written being reported as done, crashing,
// or failing without a warning naming the file.
TEST_F(PlayerDataTest, ASaveThatCannotBeWrittenIsReportedAndHarmsNothing)
{
    const fs::path blocker = folder / "not-a-folder";
    std::ofstream(blocker) << "a file where the write path's folder should be";
    qvo::Global::mWritePath = blocker.string() + "/";
    EXPECT_FALSE(PlayerData::saveToFile());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(blocker.string() + "/gamedata.assets"), std::string::npos) << warnings[0];
    EXPECT_TRUE(fs::is_regular_file(blocker));
}

// Catches: a save file that ends early (or holds a string count no writer
// makes) crashing the boot, being accepted with made-up fields, being
// overwritten without a trace, the game not going on from the first level,
// or the installation key being replaced, so that a restored copy of the
// file would be refused.
TEST_F(PlayerDataTest, ADamagedFileIsKeptAsideAndTheKeyStays)
{
    const std::string key = "1766469600123.46";
    const std::string whole = saveBytes("1.0", key, 0, 0, 0, 4);
    std::vector<std::pair<std::string, std::string>> cases;
    for (const std::size_t length :
         {std::size_t{0}, std::size_t{2}, std::size_t{10}, whole.size() - 4, whole.size() - 1})
        cases.emplace_back("cut to " + std::to_string(length), whole.substr(0, length));
    cases.emplace_back("count of six groups", std::string(6, '\x80') + "\x01" + whole);
    cases.emplace_back("count past the end", std::string("\xff\xff\xff\xff\x07") + "1.0");
    // The preferences cannot keep such a key: adopted, it would lock the player out.
    cases.emplace_back("zero byte in the key", saveBytes("1.0", std::string("1766\0", 5), 0, 0, 0, 4));
    for (const auto& [name, damaged] : cases) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        engine::Preferences::setString("VerificationKey", key);
        engine::Preferences::flush();
        writeSave(damaged);
        PlayerData::loadFromFile();
        EXPECT_FALSE(quitAsked());
        EXPECT_TRUE(PlayerData::mIsNewPlayer);
        EXPECT_EQ(PlayerData::mCurLevel, 0);
        EXPECT_FALSE(fs::exists(saveFile()));
        EXPECT_EQ(read(saveFile() + ".damaged"), damaged);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(saveFile()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("gamedata.assets.damaged"), std::string::npos) << warnings[0];
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(storedKey(), key);

        // The player puts a good copy back: it is the same installation's.
        writeSave(whole);
        PlayerData::loadFromFile();
        EXPECT_EQ(PlayerData::mCurLevel, 4);
        EXPECT_FALSE(quitAsked());
    }

    // Without a preference key a damaged file starts a new installation.
    TearDown();
    SetUp();
    writeSave(whole.substr(0, 10));
    PlayerData::loadFromFile();
    EXPECT_FALSE(quitAsked());
    EXPECT_TRUE(PlayerData::mIsNewPlayer);
    EXPECT_TRUE(std::regex_match(storedKey(), keyShape)) << storedKey();
}

// Catches: a damaged file that could not be moved aside being reported as
// kept and then replaced by the boot's first save.
TEST_F(PlayerDataTest, ADamagedFileThatCannotBeMovedEndsTheRunUntouched)
{
    engine::Preferences::setString("VerificationKey", "1766469600123.46");
    engine::Preferences::flush();
    writeSave("\x03"
              "1.0");
    engine::AtomicFile::simulateKeepAsideError(EBUSY);
    PlayerData::loadFromFile();
    EXPECT_EQ(exitStatus(), 3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(saveFile() + ": ", 0), 0u) << errors[0];
    EXPECT_FALSE(PlayerData::saveToFile());
    EXPECT_EQ(read(saveFile()), "\x03"
                                "1.0");
    EXPECT_EQ(storedKey(), "1766469600123.46");
}

// Catches: a save file or preferences file that could not be read taken for
// a missing or damaged one: a new installation at level 0 with a new key
// (so the player's file is lost, or refused once it reads again), the file
// moved aside, or written over later in the run; and the refusal not being
// one error line naming the file with exit status 3.
TEST_F(PlayerDataTest, AFileThatCannotBeReadEndsTheRunAndNothingIsWritten)
{
    const std::string key = "1766469600123.46";
    const std::string good = saveBytes("1.0", key, 0, 7, 9, 5);
    struct Case {
        const char* name;
        bool prefs; // the fault is on the preferences file, not the save file
        std::function<void()> arrange;
    };
    const std::vector<Case> cases{
        {"save: error at opening", false, [this] { engine::AtomicFile::simulateReadError(saveFile(), EIO); }},
        {"save: error half way", false, [this] { engine::AtomicFile::simulateReadError(saveFile(), EIO, 6); }},
        {"save: shorter than its size", false, [this] { engine::AtomicFile::simulateReadError(saveFile(), 0, 6); }},
        {"save: a folder in its place", false,
         [this] {
             fs::remove(saveFile());
             fs::create_directories(fs::path(saveFile()) / "inside");
         }},
        {"save: far too large", false, [this] { fs::resize_file(saveFile(), 17 * 1024 * 1024); }},
        {"prefs: error at opening", true, [this] { engine::AtomicFile::simulateReadError(prefsFile(), EIO); }},
        {"prefs: far too large", true, [this] { fs::resize_file(prefsFile(), engine::Preferences::maxFileBytes + 1); }},
        {"prefs: a folder in its place", true,
         [this] {
             fs::remove(prefsFile());
             fs::create_directories(prefsFile() / "inside");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        engine::Preferences::setString("VerificationKey", key);
        engine::Preferences::flush();
        engine::Preferences::reload();
        writeSave(good);
        c.arrange();
        const std::string saveBefore = read(saveFile());
        const std::string prefsBefore = read(prefsFile().string());

        PlayerData::loadFromFile();
        EXPECT_EQ(exitStatus(), 3);
        ASSERT_EQ(errors.size(), 1u);
        const std::string named = c.prefs ? prefsFile().string() : saveFile();
        EXPECT_EQ(errors[0].rfind(named + ": ", 0), 0u) << errors[0];
        EXPECT_EQ(errors[0].find('\n'), std::string::npos) << errors[0];
        EXPECT_FALSE(PlayerData::mIsNewPlayer);
        EXPECT_EQ(PlayerData::mCurLevel, 0);
        EXPECT_FALSE(PlayerData::saveToFile());

        EXPECT_EQ(read(saveFile()), saveBefore);
        EXPECT_EQ(read(prefsFile().string()), prefsBefore);
        EXPECT_FALSE(fs::exists(saveFile() + ".damaged"));
        EXPECT_FALSE(fs::exists(prefsFile().string() + ".damaged"));
        if (c.prefs) {
            EXPECT_TRUE(fs::is_regular_file(saveFile()));
        }
        engine::AtomicFile::clearFaults();
        if (!c.prefs) {
            EXPECT_EQ(storedKey(), key);
        }
    }

    // Once the error has passed, the next start goes on where the player was.
    TearDown();
    SetUp();
    engine::Preferences::setString("VerificationKey", key);
    engine::Preferences::flush();
    engine::Preferences::reload();
    writeSave(good);
    engine::AtomicFile::simulateReadError(saveFile(), EIO);
    PlayerData::loadFromFile();
    ASSERT_EQ(exitStatus(), 3);
    engine::AtomicFile::clearFaults();
    engineLoop = std::make_unique<engine::Engine>();
    engine::Preferences::reload();
    PlayerData::loadFromFile();
    EXPECT_FALSE(quitAsked());
    EXPECT_EQ(PlayerData::mCurLevel, 5);
    EXPECT_EQ(PlayerData::mPayCount, 7);
}

// Catches: a damaged preferences file locking the player out for good (the
// store starts from defaults without the key, and the key check then ends
// every later start), or the save file's key adopted without a warning or
// without being stored for the next start.
TEST_F(PlayerDataTest, ResetPreferencesAdoptTheSaveFilesKey)
{
    const std::string key = "1766469600123.46";
    const std::string original = saveBytes("1.0", key, 0, 0, 0, 6);
    fs::create_directories(prefsFile().parent_path());
    std::ofstream(prefsFile(), std::ios::binary) << "<preferences><string key=\"VerificationKey\" val";
    writeSave(original);

    PlayerData::loadFromFile();
    EXPECT_FALSE(quitAsked());
    EXPECT_EQ(PlayerData::mCurLevel, 6);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(warnings.size(), 2u) << "the store's warning and the adoption's";
    EXPECT_NE(warnings[1].find(saveFile()), std::string::npos) << warnings[1];
    EXPECT_EQ(read(saveFile()), original);
    EXPECT_TRUE(fs::exists(prefsFile().string() + ".damaged"));

    // The next start reads the stored key and goes on without a word.
    warnings.clear();
    EXPECT_EQ(storedKey(), key);
    PlayerData::loadFromFile();
    EXPECT_FALSE(quitAsked());
    EXPECT_EQ(PlayerData::mCurLevel, 6);
    EXPECT_TRUE(warnings.empty());
}

// Catches: a negative level index taken as it is (no row has it), or the
// file discarded for it with the rest of its fields.
TEST_F(PlayerDataTest, ANegativeLevelIndexStartsFromTheFirstLevel)
{
    const std::string key = "1766469600123.46";
    for (const std::int32_t level : {-1, INT_MIN}) {
        SCOPED_TRACE(level);
        TearDown();
        SetUp();
        engine::Preferences::setString("VerificationKey", key);
        engine::Preferences::flush();
        const std::string original = saveBytes("1.0", key, 0, 3, 8, level);
        writeSave(original);
        PlayerData::loadFromFile();
        EXPECT_FALSE(quitAsked());
        EXPECT_EQ(PlayerData::mCurLevel, 0);
        EXPECT_FALSE(PlayerData::mIsNewPlayer);
        EXPECT_EQ(PlayerData::mPayCount, 3);
        EXPECT_EQ(PlayerData::mBoughtShopItem, 8);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(saveFile()), std::string::npos) << warnings[0];
        EXPECT_EQ(read(saveFile()), original);
    }
}

// Catches: a key not built from the local wall clock (UTC instead), or
// formatted with more than 15 significant digits or trailing zeros.
TEST_F(PlayerDataTest, TheInstallationKeyIsLocalMillisecondsInGeneralFormat)
{
    const std::vector<std::pair<double, std::string>> cases{
        {1766469600123.4567, "1766469600123.46"},
        {1766469600123.5, "1766469600123.5"},
        {1766469600123.0, "1766469600123"},
        {1766469600123.10, "1766469600123.1"},
    };
    for (const auto& [ms, expected] : cases)
        EXPECT_EQ(PlayerData::formatInstallationKey(ms), expected);

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const double expectedMs = (static_cast<double>(now) + static_cast<double>(local.tm_gmtoff)) * 1000.0;
    const std::string key = PlayerData::makeInstallationKey();
    EXPECT_TRUE(std::regex_match(key, keyShape)) << key;
    EXPECT_NEAR(std::strtod(key.c_str(), nullptr), expectedMs, 5000.0);
}

// Catches: saved volumes not reaching the audio manager, a volume of 0
// muting through the manager's volume instead of its enable flag, or a
// stored volume outside 0 ... 1 taken as it is.
TEST_F(PlayerDataTest, SavedVolumesReachTheAudioManager)
{
    struct Case {
        float music, sound;
        float savedMusic, savedSound;
        float managerMusic, managerSound;
        bool musicEnabled, soundEnabled;
    };
    const std::vector<Case> cases{
        {0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f, true, true}, {0.0f, 0.75f, 0.0f, 0.75f, 1.0f, 0.75f, false, true},
        {0.3f, -1.0f, 0.3f, 0.0f, 0.3f, 1.0f, true, false},  {-5.0f, 1e30f, 0.0f, 1.0f, 1.0f, 1.0f, false, true},
        {3.0f, -1e30f, 1.0f, 0.0f, 1.0f, 1.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.music) + " " + std::to_string(c.sound));
        TearDown();
        SetUp();
        engine::Preferences::setFloat("musicVolume", c.music);
        engine::Preferences::setFloat("soundVolume", c.sound);
        PlayerData::loadFromFile();
        EXPECT_EQ(PlayerData::m_musicVolume, c.savedMusic);
        EXPECT_EQ(PlayerData::m_soundVolume, c.savedSound);
        EXPECT_EQ(AudioManager::m_musicVolume, c.managerMusic);
        EXPECT_EQ(AudioManager::m_soundVolume, c.managerSound);
        EXPECT_EQ(AudioManager::m_musicEnable, c.musicEnabled);
        EXPECT_EQ(AudioManager::m_soundEnable, c.soundEnabled);
    }
}

} // namespace
