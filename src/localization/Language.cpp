/*
 * Keeps the current language and two lookup tables, codes and display names, in one shared state
 * that the static methods read and change. Lookups scan a table by language and fall back to
 * English when nothing matches. Removing a language affects both tables but leaves the current
 * language as it is, so its code then comes from the fallback.
 */
#include "localization/Language.h"

#include "framework/util/FileUtils.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <exception>

namespace {

using engine::DeviceLanguage;

struct State {
    DeviceLanguage current = engine::Platform::deviceLanguage();
    Language::LanguageTable codes{
        {DeviceLanguage::Chinese, "zh_CN"},
        {DeviceLanguage::ChineseSimplified, "zh_CN"},
        {DeviceLanguage::ChineseTraditional, "zh_TW"},
        {DeviceLanguage::English, "en"},
    };
    Language::LanguageTable names{
        {DeviceLanguage::Chinese, "简体中文"},
        {DeviceLanguage::ChineseSimplified, "简体中文"},
        {DeviceLanguage::ChineseTraditional, "繁体中文"},
        {DeviceLanguage::English, "英文"},
    };
};

State& state()
{
    // Built on the first call, so the device language is read then and not during static
    // initialisation.
    static State s;
    return s;
}

const std::string* find(const Language::LanguageTable& table, DeviceLanguage lang)
{
    for (const auto& [language, text] : table) {
        if (language == lang)
            return &text;
    }
    // A found pointer refers into the table itself; erasing entries can invalidate it, so callers
    // copy the string at once.
    return nullptr;
}

} // namespace

DeviceLanguage Language::mCurrentLanguage()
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

void Language::init(DeviceLanguage curlanguage)
{
    state().current = curlanguage;
}

std::string Language::getLanguageCode()
{
    // This check comes before the table, so after init(ChineseTraditional) a Windows build still
    // gets "en" here, while the overload taking a language returns "zh_TW".
    if (engine::Platform::platform() == engine::DevicePlatform::WindowsPlayer)
        return "en";
    return getLanguageCode(state().current);
}

std::string Language::getLanguageCode(DeviceLanguage lang)
{
    const std::string* code = find(state().codes, lang);
    return code ? *code : "en";
}

std::string Language::getLanguageName(DeviceLanguage lang)
{
    const std::string* name = find(state().names, lang);
    return name ? *name : "英文";
}

std::vector<DeviceLanguage> Language::getSupportLanguage()
{
    std::vector<DeviceLanguage> languages;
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

void Language::removeSupportLang(DeviceLanguage lang)
{
    const auto same = [lang](const auto& entry) { return entry.first == lang; };
    // Both tables lose the same entry, which keeps codes and names matched by position for callers
    // that pair the two support lists.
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
    // One try block spans the whole loop: the first exception skips the remaining codes, and
    // whatever was already created stays.
    try {
        // "zh_CN" comes up twice; the existence checks make the second pass leave the first one's
        // results alone.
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
