#pragma once
#include <cstdint>
#include <string>

namespace qvo {
class BinaryReader;
}

// What survives between runs: the current level, the volumes read from the
// preferences, and the installation key that ties the save file to the
// installation that wrote it.
//
// Save file "gamedata.assets" in qvo::Global::mWritePath, fields with no
// padding: version text (string), installation key (string), new-player
// byte, pay count (int32), bought shop item (int64), current level
// (int32). Integers are little-endian; a string is its UTF-8 bytes after
// their count as unsigned LEB128. Bytes after the last field are ignored.
class PlayerData {
public:
    // Preference "musicVolume" (default 1), 0 ... 1.
    static float m_musicVolume;
    // Preference "soundVolume" (default 1), 0 ... 1.
    static float m_soundVolume;

private:
    // This installation's key, from the preference "VerificationKey".
    static std::string mVerificationKey;
    // The key read from the save file.
    static std::string mVerificationKey2;

public:
    // No save file existed at this boot; cleared when the first one is written.
    static bool mIsNewPlayer;
    // Kept in the save file and written back unchanged.
    static std::int32_t mPayCount;
    static std::int64_t mBoughtShopItem;
    // The id of the current level's row in the level table.
    static std::int32_t mCurLevel;

    // Reads the volumes into the audio manager, the key preference and the
    // save file, then checks the key. Called once by the boot.
    //   - Volumes are taken as 0 ... 1 (outside: the nearer end; not a
    //     number: 1).
    //   - No save file: a new installation (new key, mIsNewPlayer set).
    //   - The save file or the preferences file cannot be read (an I/O
    //     error, a folder in its place, too large): one error line naming
    //     it, nothing is written in this run (saveToFile refuses) and the
    //     application ends with status 3. Guessing here (level 0, a new key)
    //     and saving would lose the progress, or lock the player out, once
    //     the file reads again.
    //   - A save file read whole that ends early, or whose key holds a zero
    //     byte (no installation makes one): one warning naming it,
    //     kept aside as "gamedata.assets.damaged" (never replacing an
    //     earlier copy), the game starts again at the first level with
    //     mIsNewPlayer set, keeping the preference key, so that a restored
    //     copy of the file is accepted again. If it cannot be moved aside:
    //     as for a file that cannot be read.
    //   - A negative level index: a warning, and level 0; the other fields
    //     are kept.
    //   - The preferences hold no key (they were reset this start, the
    //     file is missing, or it lacks the key) and the save file has one:
    //     that key is adopted, with a warning, and stored.
    //   - File and preference both without a key: a new key is adopted and
    //     the file rewritten.
    //   - Keys that differ: the file belongs to another installation; one
    //     error line naming it and the application ends with status 3,
    //     writing nothing.
    static void loadFromFile();

    // Writes the save file as a whole (a crash leaves the old file or the
    // new one) and flushes the preferences. False, after a warning naming
    // the file, when the file could not be written or when loadFromFile
    // refused this run (then nothing is written).
    static bool saveToFile();
    // While held (a run started at a chosen level, --level), saveToFile
    // writes nothing and returns false after an information line: the
    // progress on disk stays as it was.
    static void holdSaveFile(bool held);
    static bool saveFileHeld();
    // Why the last save of this run was not written ("cannot create ...:
    // Read-only file system"); "" when it was, or before any save.
    static const std::string& lastSaveProblem();

    // The save file's name in the data folder.
    static constexpr const char* saveFileName = "gamedata.assets";
    // qvo::Global::mWritePath + saveFileName.
    static std::string saveFilePath();

    // A new installation key: the milliseconds from 1970-01-01 00:00:00 to
    // the local date and time now, as formatInstallationKey writes them.
    static std::string makeInstallationKey();
    // At most 15 significant digits, the locale's decimal separator, no
    // trailing zeros in the fraction: "1766469600123.46".
    static std::string formatInstallationKey(double milliseconds);

private:
    static void initData();
    // Reads every field of an open save file and closes the reader; false,
    // with the fields unchanged, when the file ends early or its key holds
    // a zero byte.
    static bool setPlayerdataWithReader(qvo::BinaryReader& reader);
    static void makeNewKey();
};
