#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The key-value preference store, kept in "prefs.xml" in the persistent data
// folder. Each key holds one float, int or string; a get of another type
// returns the default. Changes stay in memory until flush(), which writes
// the file atomically; the application flushes on quit.
//
// A file that cannot be parsed gives one warning, is kept aside as
// "prefs.xml.damaged", and the store starts from defaults.
class Preferences {
public:
    static float getFloat(std::string_view key, float defaultValue = 0.0f);
    static int getInt(std::string_view key, int defaultValue = 0);
    static std::string getString(std::string_view key, std::string_view defaultValue = {});
    static bool hasKey(std::string_view key);

    static void setFloat(std::string_view key, float value);
    static void setInt(std::string_view key, int value);
    static void setString(std::string_view key, std::string_view value);
    static void deleteKey(std::string_view key);
    static void deleteAll();

    // Writes the file if anything changed; false (with a warning) on failure.
    static bool flush();

    // Forgets the in-memory store so the next access reads the file again.
    static void reload();
    static std::filesystem::path filePath();
};

} // namespace engine
