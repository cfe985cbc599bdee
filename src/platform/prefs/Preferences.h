#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The key-value preference store, kept in "prefs.xml" in the persistent data
// folder. Each key holds one float, int or string; a get of another type
// returns the default. Changes stay in memory until flush(), which writes
// the file atomically; the application flushes on quit.
//
// The file at load, one warning for each fault:
// - read whole but malformed: kept aside as "prefs.xml.damaged" (or
//   ".damaged.2" and on, never replacing an earlier copy) and the store
//   starts from defaults (Reset);
// - not readable (an I/O error, a folder in its place, too large), or
//   damaged but not movable: left where it is, the store runs from defaults
//   and flush() refuses for the rest of the run, so the file is never
//   replaced by what was not read from it (LeftInPlace).
class Preferences {
public:
    enum class FileState { Missing, Read, Reset, LeftInPlace };
    // A larger file counts as unreadable.
    static constexpr std::size_t maxFileBytes = 1024 * 1024;

    static float getFloat(std::string_view key, float defaultValue = 0.0f);
    static int getInt(std::string_view key, int defaultValue = 0);
    static std::string getString(std::string_view key, std::string_view defaultValue = {});
    static bool hasKey(std::string_view key);

    // A key or text holding a zero byte (which the file cannot keep) is not
    // set, with a warning; so is a float that is not finite.
    static void setFloat(std::string_view key, float value);
    static void setInt(std::string_view key, int value);
    static void setString(std::string_view key, std::string_view value);
    static void deleteKey(std::string_view key);
    static void deleteAll();

    // Writes the file if anything changed; false (with a warning) on failure
    // or while the file is LeftInPlace (warned once).
    static bool flush();

    // Forgets the in-memory store so the next access reads the file again.
    static void reload();
    static std::filesystem::path filePath();
    // How the file was found when the store was loaded (it loads on first use).
    static FileState fileState();
};

} // namespace engine
