#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class DevicePlatform { Android, IPhonePlayer, WindowsEditor, OSXEditor, WindowsPlayer, LinuxPlayer, OSXPlayer };

// The device's user-interface language. Chinese is Chinese with no script
// given; the locale reader gives the script-specific values.
enum class DeviceLanguage {
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Hindi,
    Unknown,
};

// What the game may ask of the platform it runs on. Overrides come from the
// command line so every platform branch can be exercised on the desktop.
class Platform {
public:
    static DevicePlatform platform();
    static void setPlatform(DevicePlatform platform);
    // "android", "iphone", "windows-editor", "osx-editor", "windows", "linux", "osx".
    static bool parsePlatform(std::string_view name, DevicePlatform& out);
    static const char* platformName(DevicePlatform platform);
    // Every name parsePlatform takes, comma-separated, for messages.
    static std::string platformNameList();

    // From --language if given, else from LC_ALL, LC_MESSAGES, LANG.
    static DeviceLanguage deviceLanguage();
    static void setDeviceLanguage(DeviceLanguage language);
    static void clearLanguageOverride();
    // The language set by setDeviceLanguage, or nullopt when the locale decides.
    static std::optional<DeviceLanguage> languageOverride();
    // A locale or language code ("zh_TW.UTF-8", "fr", "en-GB") to a language.
    static DeviceLanguage languageFromLocale(std::string_view locale);
    static const char* languageName(DeviceLanguage language);

    // The folder for files that outlive the process; created on first use.
    // $XDG_DATA_HOME/crust-courier (or ~/.local/share/crust-courier) unless
    // --data-dir set it.
    static std::filesystem::path persistentDataPath();
    // An empty folder goes back to the default.
    static void setPersistentDataPath(std::filesystem::path folder);
    // The folder setPersistentDataPath set (or the default once it was
    // asked for); empty while the default has not been worked out. Creates
    // nothing.
    static std::filesystem::path persistentDataPathSetting();
    // The folder of the game's own data: the lowest built-in resource root
    // (InstallPaths), installed or in the build tree.
    static std::filesystem::path dataPath();
    static std::string version();
    // Replaces the build's version text; an empty text restores it.
    static void setVersion(std::string version);

    // Ends the application after the current frame; the process exits 0.
    static void quit();
    // Ends the application after the current frame with a failure status
    // (3: a resource or data error the game cannot run with). The message
    // should already have been logged.
    static void quitWithStatus(int exitCode);
};

} // namespace engine
