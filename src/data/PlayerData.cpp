#include "data/PlayerData.h"

#include "audio/AudioManager.h"
#include "framework/Global.h"
#include "framework/util/BinaryReader.h"
#include "framework/util/FileUtils.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/Trace.h"
#include "platform/prefs/Preferences.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

constexpr const char* kSaveFileName = "gamedata.assets";
constexpr const char* kMusicVolumeKey = "musicVolume";
constexpr const char* kSoundVolumeKey = "soundVolume";
constexpr const char* kVerificationKey = "VerificationKey";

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
    return qvo::Global::mWritePath + kSaveFileName;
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
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Elapsed time to the local wall clock, in units of 100 nanoseconds.
    const std::int64_t ticks =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() / 100 +
        static_cast<std::int64_t>(local.tm_gmtoff) * 10'000'000;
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
    const float music = engine::Preferences::getFloat(kMusicVolumeKey, 1.0f);
    m_musicVolume = music;
    const float sound = engine::Preferences::getFloat(kSoundVolumeKey, 1.0f);
    m_soundVolume = sound;
    // A saved volume of 0 or less disables that kind of sound for the
    // process and leaves the manager's volume at full.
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

    mVerificationKey = engine::Preferences::getString(kVerificationKey, "");

    const std::string path = saveFilePath();
    if (!qvo::FileUtils::fileExists(path)) {
        initData();
        return;
    }
    std::unique_ptr<qvo::FileUtils::FileStream> stream = qvo::FileUtils::getFileStream(path);
    const bool opened = stream != nullptr;
    qvo::BinaryReader reader(std::move(stream));
    if (!setPlayerdataWithReader(reader)) {
        const std::filesystem::path aside = engine::AtomicFile::keepAside(path);
        engine::Log::warning("save file " + path +
                             (opened ? " is damaged (it ends before its last field)" : " cannot be opened") +
                             "; kept it as " + aside.string() + " and starting as a new installation");
        initData();
        return;
    }

    if (mVerificationKey2.empty() && mVerificationKey.empty()) {
        makeNewKey();
        mVerificationKey2 = mVerificationKey;
        saveToFile();
    }
    if (mVerificationKey2 != mVerificationKey) {
        // The file belongs to another installation.
        engine::Platform::quit();
    }
}

bool PlayerData::saveToFile()
{
    const std::string path = saveFilePath();
    qvo::BinaryWriter writer = qvo::FileUtils::CreateFileWithBinary(path);
    writer.writeString(engine::Platform::version());
    writer.writeString(mVerificationKey);
    writer.writeBool(mIsNewPlayer);
    writer.writeInt32(mPayCount);
    writer.writeInt64(mBoughtShopItem);
    writer.writeInt32(mCurLevel);
    const bool written = writer.close();
    engine::Trace::record("save")
        .field("file", path)
        .field("level", static_cast<std::int64_t>(mCurLevel))
        .field("bytes", static_cast<std::int64_t>(writer.bytes().size()))
        .field("ok", written)
        .write();
    if (!written)
        engine::Log::warning("save file " + path + " was not written: " + writer.error());
    engine::Preferences::flush();
    return written;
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
    const bool complete = !reader.failed();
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
