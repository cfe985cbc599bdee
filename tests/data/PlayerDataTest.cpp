#include "data/PlayerData.h"

#include "audio/AudioManager.h"
#include "framework/Global.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/Trace.h"
#include "platform/prefs/Preferences.h"


#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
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
        logId = engine::Log::subscribe([this](engine::LogLevel level, const std::string& line, const std::string&) {
            if (level == engine::LogLevel::Warning || level == engine::LogLevel::Error)
                warnings.push_back(line);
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
        engine::AtomicFile::simulateCrashBeforeRename(false);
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
    // The preference as the next process would see it: from the file.
    static std::string storedKey()
    {
        engine::Preferences::reload();
        return engine::Preferences::getString("VerificationKey", "");
    }

    fs::path folder;
    std::unique_ptr<engine::Engine> engineLoop;
    std::vector<std::string> warnings;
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
                                 "\xfc\xff\xff\xff" + "\xef\xcd\xab\x89\x67\x45\x23\x01" +
                                 std::string("\x03\0\0\0", 4);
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
// preference holds one, or differing keys accepted.
TEST_F(PlayerDataTest, TheInstallationKeyCheck)
{
    struct Case {
        const char* name;
        std::string fileKey;
        std::string prefKey;
        bool quits;
        bool adoptsNewKey;
    };
    const std::vector<Case> cases{
        {"both empty", "", "", false, true},
        {"preference only", "", "1766469600123.46", true, false},
        {"different", "1766469600123.46", "1766469600999.5", true, false},
        {"file only", "1766469600123.46", "", true, false},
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
        EXPECT_EQ(PlayerData::mCurLevel, 2);
        const std::string key = storedKey();
        if (c.adoptsNewKey) {
            EXPECT_TRUE(std::regex_match(key, keyShape)) << key;
            EXPECT_EQ(read(saveFile()), saveBytes(engine::Platform::version(), key, 0, 0, 0, 2));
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

// Catches: a save file that ends early crashing the boot, being accepted
// with made-up fields, being overwritten without a trace, or the game not
// going on as a new installation.
TEST_F(PlayerDataTest, ATruncatedFileIsKeptAsideAndTheGameStartsAfresh)
{
    const std::string whole = saveBytes("1.0", "1766469600123.46", 0, 0, 0, 4);
    for (const std::size_t length : {std::size_t{0}, std::size_t{2}, std::size_t{10}, whole.size() - 4, whole.size() - 1}) {
        SCOPED_TRACE(length);
        TearDown();
        SetUp();
        engine::Preferences::setString("VerificationKey", "1766469600123.46");
        engine::Preferences::flush();
        const std::string cut = whole.substr(0, length);
        writeSave(cut);
        PlayerData::loadFromFile();
        EXPECT_FALSE(quitAsked());
        EXPECT_TRUE(PlayerData::mIsNewPlayer);
        EXPECT_EQ(PlayerData::mCurLevel, 0);
        EXPECT_FALSE(fs::exists(saveFile()));
        EXPECT_EQ(read(saveFile() + ".damaged"), cut);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(saveFile()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("gamedata.assets.damaged"), std::string::npos) << warnings[0];
        const std::string key = storedKey();
        EXPECT_NE(key, "1766469600123.46");
        EXPECT_TRUE(std::regex_match(key, keyShape)) << key;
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

// Catches: saved volumes not reaching the audio manager, or a volume of 0
// muting through the manager's volume instead of its enable flag.
TEST_F(PlayerDataTest, SavedVolumesReachTheAudioManager)
{
    struct Case {
        float music, sound;
        float managerMusic, managerSound;
        bool musicEnabled, soundEnabled;
    };
    const std::vector<Case> cases{
        {0.5f, 0.25f, 0.5f, 0.25f, true, true},
        {0.0f, 0.75f, 1.0f, 0.75f, false, true},
        {0.3f, -1.0f, 0.3f, 1.0f, true, false},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        engine::Preferences::setFloat("musicVolume", c.music);
        engine::Preferences::setFloat("soundVolume", c.sound);
        PlayerData::loadFromFile();
        EXPECT_EQ(PlayerData::m_musicVolume, c.music);
        EXPECT_EQ(PlayerData::m_soundVolume, c.sound);
        EXPECT_EQ(AudioManager::m_musicVolume, c.managerMusic);
        EXPECT_EQ(AudioManager::m_soundVolume, c.managerSound);
        EXPECT_EQ(AudioManager::m_musicEnable, c.musicEnabled);
        EXPECT_EQ(AudioManager::m_soundEnable, c.soundEnabled);
    }
}

} // namespace
