/*
 * Keeps the current language and two tables, language to code and language to display name, in one
 * State object behind state(). Lookups go through find() and turn a missing language into a fixed
 * fallback, so callers get a text in either case. init replaces the current language, and
 * removeSupportLang shrinks both tables together. checkPathAndFile walks the code table to create
 * missing folders and text files on disk.
 */
#include "localization/Language.h"

#include "framework/util/FileUtils.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <exception>

namespace {

using engine::SystemLanguage;

struct State {
    SystemLanguage current = engine::Platform::systemLanguage();
    Language::LanguageTable codes{
        {SystemLanguage::Chinese, "zh_CN"},
        {SystemLanguage::ChineseSimplified, "zh_CN"},
        {SystemLanguage::ChineseTraditional, "zh_TW"},
        {SystemLanguage::English, "en"},
    };
    // Rows stand in the same order as in codes, so the lists of languages and of display names
    // match by position.
    Language::LanguageTable names{
        {SystemLanguage::Chinese, "简体中文"},
        {SystemLanguage::ChineseSimplified, "简体中文"},
        {SystemLanguage::ChineseTraditional, "繁体中文"},
        {SystemLanguage::English, "英文"},
    };
};

State& state()
{
    // Built on the first call, so the device language is read then and not at program load.
    static State s;
    return s;
}

const std::string* find(const Language::LanguageTable& table, SystemLanguage lang)
{
    for (const auto& [language, text] : table) {
        if (language == lang)
            return &text;
    }
    return nullptr;
}

} // namespace

SystemLanguage Language::mCurrentLanguage()
{
    return state().current;
}

const Language::LanguageTable& Language::LanguageCode()
{
    return state().codes;
}

const Language::LanguageTable& Language::LanguageName()
{
    return state().names;
}

void Language::init(SystemLanguage curlanguage)
{
    state().current = curlanguage;
}

std::string Language::getLanguageCode()
{
    // The platform test comes before the table, so on Windows even init(ChineseTraditional) gives
    // "en" here, while getLanguageCode(ChineseTraditional) still gives "zh_TW".
    if (engine::Platform::platform() == engine::RuntimePlatform::WindowsPlayer)
        return "en";
    return getLanguageCode(state().current);
}

std::string Language::getLanguageCode(SystemLanguage lang)
{
    const std::string* code = find(state().codes, lang);
    return code ? *code : "en";
}

std::string Language::getLanguageName(SystemLanguage lang)
{
    const std::string* name = find(state().names, lang);
    return name ? *name : "英文";
}

std::vector<SystemLanguage> Language::getSupportLanguage()
{
    std::vector<SystemLanguage> languages;
    for (const auto& entry : state().codes)
        languages.push_back(entry.first);
    return languages;
}

std::vector<std::string> Language::getSupportLanguageName()
{
    std::vector<std::string> names;
    for (const auto& entry : state().names)
        names.push_back(entry.second);
    return names;
}

void Language::removeSupportLang(SystemLanguage lang)
{
    // Both tables lose the row, which keeps them matched by position. The current language stays
    // as it is: if it was the one removed, its code lookup falls back to "en".
    const auto same = [lang](const auto& entry) { return entry.first == lang; };
    std::erase_if(state().codes, same);
    std::erase_if(state().names, same);
}

void Language::checkPathAndFile()
{
    checkPathAndFile(engine::Platform::dataPath());
}

void Language::checkPathAndFile(const std::filesystem::path& resourceFolder)
{
    const std::string root = resourceFolder.string();
    // One try covers the whole loop, so the first failure skips the remaining codes too.
    try {
        // "zh_CN" stands in two rows; the second pass finds what the first one made.
        for (const auto& entry : state().codes) {
            const std::string& code = entry.second;
            for (const std::string& folder : {root + "/UI/" + code, root + "/xmlData/" + code}) {
                if (!qvo::FileUtils::dirExists(folder))
                    qvo::FileUtils::createDir(folder);
            }
            const std::string fileName = "msg_" + code + ".txt";
            if (!qvo::FileUtils::fileExists(root + "/xmlData/" + fileName))
                qvo::FileUtils::WriteFileByStr(root + "/xmlData", fileName, "#添加文本内容");
        }
    } catch (const std::exception& error) {
        engine::Log::error("language folders under " + root + " could not be made: " + error.what());
    }
}
