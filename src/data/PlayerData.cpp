#include "data/PlayerData.h"

#include "audio/AudioManager.h"
#include "framework/Global.h"
#include "framework/common/DataError.h"
#include "framework/util/BinaryReader.h"
#include "framework/util/FileUtils.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/Trace.h"
#include "platform/core/WallClock.h"
#include "platform/prefs/Preferences.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sstream>

namespace {

constexpr const char* kMusicVolumeKey = "musicVolume";
constexpr const char* kSoundVolumeKey = "soundVolume";
constexpr const char* kVerificationKey = "VerificationKey";
// A larger save file counts as unreadable; ours is a few dozen bytes.
constexpr std::size_t kMaxSaveBytes = 64 * 1024;

// Set when this run must not write the save file or the preferences: one of
// them could not be read, or the save file belongs to another installation.
bool savingRefused = false;
// Set for a run started at a chosen level: nothing it does is saved.
bool saveHeld = false;
// Why the last save was not written; "" when it was.
std::string saveProblem;

// A stored volume as the game uses it: 0 ... 1, not a number as the default 1.
float storedVolume(const char* key)
{
    const float stored = engine::Preferences::getFloat(key, 1.0f);
    return std::isnan(stored) ? 1.0f : std::clamp(stored, 0.0f, 1.0f);
}

// Logs the one line, keeps this run from writing and ends it with status 3.
void refuse(const std::string& file, const std::string& problem)
{
    savingRefused = true;
    qvo::Common::DataError::report(file, problem);
    engine::Platform::quitWithStatus(qvo::Common::DataError::kExitStatus);
}

} // namespace

float PlayerData::m_musicVolume = 1.0f;
float PlayerData::m_soundVolume = 1.0f;
std::string PlayerData::mVerificationKey;
std::string PlayerData::mVerificationKey2;
bool PlayerData::mIsNewPlayer = false;
std::int32_t PlayerData::mPayCount = 0;
std::int64_t PlayerData::mBoughtShopItem = 0;
std::int32_t PlayerData::mCurLevel = 0;

std::string PlayerData::saveFilePath()
{
    return qvo::Global::mWritePath + saveFileName;
}

std::string PlayerData::formatInstallationKey(double milliseconds)
{
    // %G drops trailing zeros and uses the locale's decimal separator.
    char text[64];
    std::snprintf(text, sizeof text, "%.15G", milliseconds);
    return text;
}

std::string PlayerData::makeInstallationKey()
{
    const auto now = engine::WallClock::now();
    // Elapsed time to the local wall clock, in units of 100 nanoseconds.
    const std::int64_t ticks =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() / 100 +
        static_cast<std::int64_t>(engine::WallClock::utcOffsetSeconds(now)) * 10'000'000;
    return formatInstallationKey(static_cast<double>(ticks) * 0.0001);
}

void PlayerData::makeNewKey()
{
    mVerificationKey = makeInstallationKey();
    engine::Preferences::setString(kVerificationKey, mVerificationKey);
    engine::Preferences::flush();
}

void PlayerData::loadFromFile()
{
    savingRefused = false;
    saveProblem.clear();
    const float music = storedVolume(kMusicVolumeKey);
    m_musicVolume = music;
    const float sound = storedVolume(kSoundVolumeKey);
    m_soundVolume = sound;
    // A saved volume of 0 disables that kind of sound for the process and
    // leaves the manager's volume at full.
    AudioManager::m_musicVolume = music;
    if (music <= 0.0f) {
        AudioManager::m_musicVolume = 1.0f;
        AudioManager::m_musicEnable = false;
    }
    AudioManager::m_soundVolume = sound;
    if (sound <= 0.0f) {
        AudioManager::m_soundVolume = 1.0f;
        AudioManager::m_soundEnable = false;
    }

    // Without the preferences the key cannot be checked, and a key made now
    // could not be kept: any save would lock the player out once the file
    // reads again.
    if (engine::Preferences::fileState() == engine::Preferences::FileState::LeftInPlace) {
        refuse(engine::Preferences::filePath().string(),
               "cannot be read; not starting, so that saved progress is not overwritten");
        return;
    }
    mVerificationKey = engine::Preferences::getString(kVerificationKey, "");

    const std::string path = saveFilePath();
    std::string bytes;
    std::string error;
    switch (engine::AtomicFile::read(path, bytes, error, kMaxSaveBytes)) {
    case engine::AtomicFile::ReadStatus::Missing: initData(); return;
    case engine::AtomicFile::ReadStatus::Failed:
        refuse(path, "cannot be read (" + error + "); not starting, so that it is not overwritten");
        return;
    case engine::AtomicFile::ReadStatus::Read: break;
    }
    qvo::BinaryReader reader(std::make_unique<std::istringstream>(std::move(bytes)));
    if (!setPlayerdataWithReader(reader)) {
        std::string moveError;
        const auto aside = engine::AtomicFile::keepAside(path, moveError);
        if (!aside) {
            refuse(path, "is damaged (a field is cut short, a length is malformed or the key holds a zero byte) and " +
                             moveError);
            return;
        }
        // The preference key stays, so a restored copy of the file is
        // accepted again.
        engine::Log::warning(
            "save file " + path +
            " is damaged (a field is cut short, a length is malformed or the key holds a zero byte); kept it as " +
            aside->string() + " and starting again from the first level");
        mIsNewPlayer = true;
        if (mVerificationKey.empty())
            makeNewKey();
        return;
    }
    // The level table's size is not the save file's to know; a negative
    // index is no level at all, and the rest of the file is still good.
    if (mCurLevel < 0) {
        engine::Log::warning("save file " + path + " holds level index " + std::to_string(mCurLevel) +
                             "; starting from the first level");
        mCurLevel = 0;
    }

    if (mVerificationKey.empty() && !mVerificationKey2.empty()) {
        // The preferences (or their key) were lost, not the player's
        // progress: a missing, reset or keyless preferences file.
        std::string lost = "the preferences hold no installation key";
        if (engine::Preferences::fileState() == engine::Preferences::FileState::Reset)
            lost = "the preferences were reset";
        else if (engine::Preferences::fileState() == engine::Preferences::FileState::Missing)
            lost = "the preferences file " + engine::Preferences::filePath().string() + " is missing";
        engine::Log::warning(lost + "; taking the installation key from save file " + path);
        mVerificationKey = mVerificationKey2;
        engine::Preferences::setString(kVerificationKey, mVerificationKey);
        engine::Preferences::flush();
    }
    if (mVerificationKey2.empty() && mVerificationKey.empty()) {
        makeNewKey();
        mVerificationKey2 = mVerificationKey;
        saveToFile();
    }
    if (mVerificationKey2 != mVerificationKey) {
        // Say where the two halves live and how the player gets going again
        // without losing either.
        const std::string folder = engine::Platform::persistentDataPath().string();
        refuse(path, "belongs to another installation: its installation key is not the one in " +
                         engine::Preferences::filePath().string() + ". Nothing in the data folder " + folder +
                         " was changed. To play on, put back the preferences file that came with this save file, "
                         "move the save file out of that folder to start again from the first level, or run with "
                         "--data-dir DIR to use another folder");
    }
}

void PlayerData::holdSaveFile(bool held)
{
    saveHeld = held;
}

bool PlayerData::saveFileHeld()
{
    return saveHeld;
}

bool PlayerData::saveToFile()
{
    const std::string path = saveFilePath();
    if (saveHeld) {
        engine::Log::info("save file " + path + " left untouched: this run started at a chosen level");
        return false;
    }
    if (savingRefused) {
        engine::Trace::record("save")
            .field("file", saveFileName)
            .field("level", static_cast<std::int64_t>(mCurLevel))
            .field("bytes", std::int64_t{0})
            .field("ok", false)
            .write();
        engine::Log::warning("save file " + path + " was not written: this run was refused at start");
        saveProblem = "this run was refused at start";
        return false;
    }
    qvo::BinaryWriter writer = qvo::FileUtils::CreateFileWithBinary(path);
    writer.writeString(engine::Platform::version());
    writer.writeString(mVerificationKey);
    writer.writeBool(mIsNewPlayer);
    writer.writeInt32(mPayCount);
    writer.writeInt64(mBoughtShopItem);
    writer.writeInt32(mCurLevel);
    const bool written = writer.close();
    engine::Trace::record("save")
        .field("file", saveFileName)
        .field("level", static_cast<std::int64_t>(mCurLevel))
        .field("bytes", static_cast<std::int64_t>(writer.bytes().size()))
        .field("ok", written)
        .write();
    saveProblem = written ? std::string() : writer.error();
    if (!written)
        engine::Log::warning("save file " + path + " was not written: " + writer.error());
    engine::Preferences::flush();
    return written;
}

const std::string& PlayerData::lastSaveProblem()
{
    return saveProblem;
}

void PlayerData::initData()
{
    mIsNewPlayer = true;
    makeNewKey();
}

bool PlayerData::setPlayerdataWithReader(qvo::BinaryReader& reader)
{
    reader.readString(); // the version text is for information only
    std::string key = reader.readString();
    const bool isNewPlayer = reader.readBool();
    const std::int32_t payCount = reader.readInt32();
    const std::int64_t boughtShopItem = reader.readInt64();
    const std::int32_t curLevel = reader.readInt32();
    // No installation makes a key with a zero byte, and the preferences
    // could not keep it: such a file is damaged.
    const bool complete = !reader.failed() && key.find('\0') == std::string::npos;
    reader.close();
    if (!complete)
        return false;
    mVerificationKey2 = std::move(key);
    mIsNewPlayer = isNewPlayer;
    mPayCount = payCount;
    mBoughtShopItem = boughtShopItem;
    mCurLevel = curLevel;
    return true;
}
