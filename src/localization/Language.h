#pragma once
#include "platform/core/Platform.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// The languages the game has texts for, with their short codes (which name
// the text tables "xmlData/msg_" + code and the per-language UI folders)
// and their display names. English is the fallback of every lookup.
//
// The tables are built when the class is first used and keep their order:
// Chinese, Chinese Simplified, Chinese Traditional, English. Chinese with
// no script given counts as Simplified. Main thread only.
class Language {
public:
    // Pairs in table order; each language occurs at most once.
    using LanguageTable = std::vector<std::pair<engine::DeviceLanguage, std::string>>;

    // The language of the running game: the device's user-interface
    // language, read when the class is first used, until init sets it.
    static engine::DeviceLanguage mCurrentLanguage();
    // Language to code ("zh_CN", "zh_TW", "en") and to display name.
    static const LanguageTable& LanguageCode();
    static const LanguageTable& LanguageName();

    // Called once by the boot with the language to run in.
    static void init(engine::DeviceLanguage curlanguage);

    // The code of the current language; "en" when it is not supported or
    // when the game runs as a Windows desktop build.
    static std::string getLanguageCode();
    // The code of `lang`; "en" when it is not supported.
    static std::string getLanguageCode(engine::DeviceLanguage lang);
    // The display name of `lang`; "英文" when it is not supported.
    static std::string getLanguageName(engine::DeviceLanguage lang);
    // The supported languages, and their display names, in table order
    // ("简体中文" occurs twice).
    static std::vector<engine::DeviceLanguage> getSupportLanguage();
    static std::vector<std::string> getSupportLanguageName();
    static void removeSupportLang(engine::DeviceLanguage lang);

    // Authoring tool, not used by the running game: for every code, makes
    // sure the resource folders "UI/" + code and "xmlData/" + code exist
    // and creates "xmlData/msg_" + code + ".txt" holding the single line
    // "#添加文本内容" when it is missing. Existing files are left alone.
    // The first form works on the game's built-in resource folder; a folder
    // or file that cannot be made is logged as an error and ends the run.
    static void checkPathAndFile();
    static void checkPathAndFile(const std::filesystem::path& resourceFolder);
};
