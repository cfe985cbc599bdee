/*
 * Answers what the game asks about its surroundings: platform, language, folders and version.
 * Setters store overrides in one shared State, and getters fall back to the environment, the
 * install paths or build-time values when none is set. State has no lock, so calls from several
 * threads need their own ordering. The quit calls tell the trace first, then the current engine.
 */
#include "platform/core/Platform.h"

#include "platform/core/Engine.h"
#include "platform/core/InstallPaths.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <utility>

#ifndef CRUST_VERSION
#define CRUST_VERSION "0.0.0"
#endif

namespace engine {
namespace {

struct State {
    DevicePlatform platform = DevicePlatform::LinuxPlayer;
    // Empty means the locale decides; a stored Unknown is still an override.
    std::optional<DeviceLanguage> language;
    // Holds either the folder that was set or the default once worked out; the two are not told
    // apart afterwards.
    std::filesystem::path dataFolder;
    std::string version;
};

State& state()
{
    // Built on first use, so it is ready even for calls made during static initialisation.
    static State s;
    return s;
}

// Serves parsing, naming and the printed list, whose order is the row order. Names must be lower
// case, because parsePlatform lowers its input before comparing. The size is written out: with a
// row too few, the last entry would hold a null name.
constexpr std::array<std::pair<DevicePlatform, const char*>, 7> platformNames{{
    {DevicePlatform::Android, "android"},
    {DevicePlatform::IPhonePlayer, "iphone"},
    {DevicePlatform::WindowsEditor, "windows-editor"},
    {DevicePlatform::OSXEditor, "osx-editor"},
    {DevicePlatform::WindowsPlayer, "windows"},
    {DevicePlatform::LinuxPlayer, "linux"},
    {DevicePlatform::OSXPlayer, "osx"},
}};

struct LanguageCode {
    const char* code;
    DeviceLanguage language;
    const char* name;
};

// Read in both directions: code to language for locales, language to name for languageName. The
// zh_CN and zh_TW rows serve only the second, since a locale is cut at its underscore and lowered
// before the search. Unknown has no row, so both searches end in their fallback for it.
constexpr std::array<LanguageCode, 43> languageCodes{{
    {"af", DeviceLanguage::Afrikaans, "Afrikaans"},
    {"ar", DeviceLanguage::Arabic, "Arabic"},
    {"eu", DeviceLanguage::Basque, "Basque"},
    {"be", DeviceLanguage::Belarusian, "Belarusian"},
    {"bg", DeviceLanguage::Bulgarian, "Bulgarian"},
    {"ca", DeviceLanguage::Catalan, "Catalan"},
    {"zh", DeviceLanguage::Chinese, "Chinese"},
    {"cs", DeviceLanguage::Czech, "Czech"},
    {"da", DeviceLanguage::Danish, "Danish"},
    {"nl", DeviceLanguage::Dutch, "Dutch"},
    {"en", DeviceLanguage::English, "English"},
    {"et", DeviceLanguage::Estonian, "Estonian"},
    {"fo", DeviceLanguage::Faroese, "Faroese"},
    {"fi", DeviceLanguage::Finnish, "Finnish"},
    {"fr", DeviceLanguage::French, "French"},
    {"de", DeviceLanguage::German, "German"},
    {"el", DeviceLanguage::Greek, "Greek"},
    {"he", DeviceLanguage::Hebrew, "Hebrew"},
    {"hu", DeviceLanguage::Hungarian, "Hungarian"},
    {"is", DeviceLanguage::Icelandic, "Icelandic"},
    {"id", DeviceLanguage::Indonesian, "Indonesian"},
    {"it", DeviceLanguage::Italian, "Italian"},
    {"ja", DeviceLanguage::Japanese, "Japanese"},
    {"ko", DeviceLanguage::Korean, "Korean"},
    {"lv", DeviceLanguage::Latvian, "Latvian"},
    {"lt", DeviceLanguage::Lithuanian, "Lithuanian"},
    {"no", DeviceLanguage::Norwegian, "Norwegian"},
    {"pl", DeviceLanguage::Polish, "Polish"},
    {"pt", DeviceLanguage::Portuguese, "Portuguese"},
    {"ro", DeviceLanguage::Romanian, "Romanian"},
    {"ru", DeviceLanguage::Russian, "Russian"},
    {"sh", DeviceLanguage::SerboCroatian, "SerboCroatian"},
    {"sk", DeviceLanguage::Slovak, "Slovak"},
    {"sl", DeviceLanguage::Slovenian, "Slovenian"},
    {"es", DeviceLanguage::Spanish, "Spanish"},
    {"sv", DeviceLanguage::Swedish, "Swedish"},
    {"th", DeviceLanguage::Thai, "Thai"},
    {"tr", DeviceLanguage::Turkish, "Turkish"},
    {"uk", DeviceLanguage::Ukrainian, "Ukrainian"},
    {"vi", DeviceLanguage::Vietnamese, "Vietnamese"},
    {"hi", DeviceLanguage::Hindi, "Hindi"},
    {"zh_CN", DeviceLanguage::ChineseSimplified, "ChineseSimplified"},
    {"zh_TW", DeviceLanguage::ChineseTraditional, "ChineseTraditional"},
}};

std::string lowercase(std::string_view text)
{
    std::string out(text);
    // The cast to unsigned char matters: tolower is undefined for negative values, which bytes
    // above 127 can be where char is signed.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

DevicePlatform Platform::platform()
{
    return state().platform;
}
void Platform::setPlatform(DevicePlatform platform)
{
    state().platform = platform;
}

// Ignores case, so "Linux" matches "linux". On failure `out` keeps its old value.
bool Platform::parsePlatform(std::string_view name, DevicePlatform& out)
{
    const std::string wanted = lowercase(name);
    for (const auto& [value, text] : platformNames) {
        if (wanted == text) {
            out = value;
            return true;
        }
    }
    return false;
}

std::string Platform::platformNameList()
{
    std::string list;
    for (const auto& entry : platformNames)
        list += (list.empty() ? "" : ", ") + std::string(entry.second);
    return list;
}

const char* Platform::platformName(DevicePlatform platform)
{
    for (const auto& [value, text] : platformNames) {
        if (value == platform)
            return text;
    }
    // Reached only by a value outside the table.
    return "linux";
}

// Normalises the text, then goes from the most specific match to the least: no locale, Chinese
// scripts, codes that share a language, and last the table. "en-GB" becomes "en_gb", then "en",
// and gives English.
DeviceLanguage Platform::languageFromLocale(std::string_view locale)
{
    // "zh_TW.UTF-8@euro" -> "zh_tw"
    const std::size_t cut = locale.find_first_of(".@");
    std::string code = lowercase(locale.substr(0, cut));
    for (char& c : code) {
        if (c == '-')
            c = '_';
    }
    // "C.UTF-8" has already been cut to "c" here.
    if (code.empty() || code == "c" || code == "posix")
        return DeviceLanguage::English;
    // Chinese must be settled before the region is cut off, or "zh_tw" would shrink to "zh" and
    // lose its script. The prefix test takes forms with a region too, such as "zh-Hans-CN", which
    // is "zh_hans_cn" by now.
    if (code == "zh_cn" || code == "zh_sg" || code == "zh_hans" || code.starts_with("zh_hans_"))
        return DeviceLanguage::ChineseSimplified;
    if (code == "zh_tw" || code == "zh_hk" || code == "zh_mo" || code == "zh_hant" || code.starts_with("zh_hant_"))
        return DeviceLanguage::ChineseTraditional;
    // "pt_br" gives "pt"; without an underscore the whole code stays.
    const std::string language = code.substr(0, code.find('_'));
    // The table has one code per language, so further codes for the same one are mapped by hand.
    if (language == "nb" || language == "nn")
        return DeviceLanguage::Norwegian;
    if (language == "sr" || language == "hr" || language == "bs")
        return DeviceLanguage::SerboCroatian;
    for (const LanguageCode& entry : languageCodes) {
        if (language == entry.code)
            return entry.language;
    }
    return DeviceLanguage::Unknown;
}

const char* Platform::languageName(DeviceLanguage language)
{
    for (const LanguageCode& entry : languageCodes) {
        if (entry.language == language)
            return entry.name;
    }
    return "Unknown";
}

DeviceLanguage Platform::deviceLanguage()
{
    if (state().language)
        return *state().language;
    // The first variable that is set and not empty decides, even if its language turns out
    // Unknown. With LC_ALL empty, LC_MESSAGES unset and LANG "fr_FR.UTF-8", the result is French.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return languageFromLocale(value);
    }
    return DeviceLanguage::English;
}

void Platform::setDeviceLanguage(DeviceLanguage language)
{
    state().language = language;
}
void Platform::clearLanguageOverride()
{
    state().language.reset();
}
std::optional<DeviceLanguage> Platform::languageOverride()
{
    return state().language;
}

std::filesystem::path Platform::persistentDataPath()
{
    State& s = state();
    // The default is worked out once and kept, so later changes to the environment have no effect
    // until the folder is set to empty again. Empty variables count as unset. The last resort is
    // made absolute from the working directory of that moment, so a later change of directory does
    // not move it.
    if (s.dataFolder.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (xdg && *xdg)
            s.dataFolder = std::filesystem::path(xdg) / "crust-courier";
        else if (home && *home)
            s.dataFolder = std::filesystem::path(home) / ".local/share/crust-courier";
        else
            s.dataFolder = std::filesystem::current_path() / "crust-courier-data";
    }
    std::error_code ec;
    // Runs on every call, so a folder deleted meanwhile is made again. The error code keeps a
    // failure from throwing; the path is returned either way.
    std::filesystem::create_directories(s.dataFolder, ec);
    return s.dataFolder;
}

void Platform::setPersistentDataPath(std::filesystem::path folder)
{
    state().dataFolder = std::move(folder);
}

std::filesystem::path Platform::persistentDataPathSetting()
{
    // Reads the stored value directly, because persistentDataPath would fill it in and create the
    // folder.
    return state().dataFolder;
}

std::filesystem::path Platform::dataPath()
{
    // Both branches of resourceRoots return at least one root, so front is valid.
    return InstallPaths::resourceRoots().front();
}

std::string Platform::version()
{
    return state().version.empty() ? std::string(CRUST_VERSION) : state().version;
}

void Platform::setVersion(std::string version)
{
    state().version = std::move(version);
}

void Platform::quit()
{
    // Comes before the engine check, so the trace is told of the quit even when no engine is
    // alive.
    Trace::writeQuit(0);
    if (Engine* engine = Engine::current())
        engine->requestQuit();
}

void Platform::quitWithStatus(int exitCode)
{
    // The trace and the engine are given the same status.
    Trace::writeQuit(exitCode);
    if (Engine* engine = Engine::current())
        engine->requestQuit(exitCode);
}

} // namespace engine
