#include "support/TestFiles.h"
#include "localization/Language.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

using engine::DeviceLanguage;
using engine::DevicePlatform;

// Restores the platform and language that a test changed.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform_ = engine::Platform::platform();
        language_ = Language::mCurrentLanguage();
    }
    void TearDown() override
    {
        engine::Platform::setPlatform(platform_);
        Language::init(language_);
    }

private:
    DevicePlatform platform_ = DevicePlatform::LinuxPlayer;
    DeviceLanguage language_ = DeviceLanguage::English;
};

// Catches the tables in another order or with other entries: the boot, the
// ad manager and language pickers list them in table order.
TEST_F(LanguageTest, SupportedLanguagesInTableOrder)
{
    EXPECT_EQ(Language::getSupportLanguage(),
              (std::vector<DeviceLanguage>{DeviceLanguage::Chinese, DeviceLanguage::ChineseSimplified,
                                           DeviceLanguage::ChineseTraditional, DeviceLanguage::English}));
    EXPECT_EQ(Language::getSupportLanguageName(),
              (std::vector<std::string>{"简体中文", "简体中文", "繁体中文", "英文"}));
}

// Catches a wrong code or name for a language, and unsupported languages
// not falling back to English.
TEST_F(LanguageTest, CodesAndNamesFallBackToEnglish)
{
    struct Case {
        DeviceLanguage language;
        const char* code;
        const char* name;
    };
    const Case cases[] = {
        {DeviceLanguage::Chinese, "zh_CN", "简体中文"},
        {DeviceLanguage::ChineseSimplified, "zh_CN", "简体中文"},
        {DeviceLanguage::ChineseTraditional, "zh_TW", "繁体中文"},
        {DeviceLanguage::English, "en", "英文"},
        {DeviceLanguage::French, "en", "英文"},
        {DeviceLanguage::Japanese, "en", "英文"},
        {DeviceLanguage::Unknown, "en", "英文"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::Platform::languageName(c.language));
        EXPECT_EQ(Language::getLanguageCode(c.language), c.code);
        EXPECT_EQ(Language::getLanguageName(c.language), c.name);
    }
}

// Catches the current code ignoring init, or the Windows desktop rule
// reaching other platforms (the editors and other desktops keep the code).
TEST_F(LanguageTest, CurrentCodeDependsOnLanguageAndPlatform)
{
    struct Case {
        DeviceLanguage language;
        DevicePlatform platform;
        const char* code;
    };
    const Case cases[] = {
        {DeviceLanguage::ChineseTraditional, DevicePlatform::LinuxPlayer, "zh_TW"},
        {DeviceLanguage::ChineseTraditional, DevicePlatform::OSXPlayer, "zh_TW"},
        {DeviceLanguage::ChineseTraditional, DevicePlatform::WindowsPlayer, "en"},
        {DeviceLanguage::Chinese, DevicePlatform::WindowsEditor, "zh_CN"},
        {DeviceLanguage::ChineseSimplified, DevicePlatform::Android, "zh_CN"},
        {DeviceLanguage::English, DevicePlatform::LinuxPlayer, "en"},
        {DeviceLanguage::German, DevicePlatform::LinuxPlayer, "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(engine::Platform::languageName(c.language)) + " on " +
                     engine::Platform::platformName(c.platform));
        engine::Platform::setPlatform(c.platform);
        Language::init(c.language);
        EXPECT_EQ(Language::mCurrentLanguage(), c.language);
        EXPECT_EQ(Language::getLanguageCode(), c.code);
    }
}

// Catches the authoring tool missing a folder or file, overwriting a text
// table that translators already filled, or throwing when it cannot write.
TEST_F(LanguageTest, CheckPathAndFileMakesWhatIsMissingOnly)
{
    const auto root = std::filesystem::temp_directory_path() / ("languagetest-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "xmlData");
    {
        std::ofstream(root / "xmlData" / "msg_en.txt", std::ios::binary) << "TextKey_Idx_title=Kept\n";
    }
    Language::checkPathAndFile(root);
    for (const char* code : {"en", "zh_CN", "zh_TW"}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(std::filesystem::is_directory(root / "UI" / code));
        EXPECT_TRUE(std::filesystem::is_directory(root / "xmlData" / code));
    }
    EXPECT_EQ(readFile(root / "xmlData" / "msg_en.txt"), "TextKey_Idx_title=Kept\n");
    EXPECT_EQ(readFile(root / "xmlData" / "msg_zh_CN.txt"), "#添加文本内容\n");
    EXPECT_EQ(readFile(root / "xmlData" / "msg_zh_TW.txt"), "#添加文本内容\n");

    // A second run finds everything in place and changes nothing.
    std::ofstream(root / "xmlData" / "msg_zh_TW.txt", std::ios::binary) << "TextKey_Idx_title=Edited\n";
    Language::checkPathAndFile(root);
    EXPECT_EQ(readFile(root / "xmlData" / "msg_zh_TW.txt"), "TextKey_Idx_title=Edited\n");

    // A resource folder that is a file: an error in the log, no exception.
    const auto blocked = root / "blocked";
    std::ofstream(blocked) << "not a folder";
    std::vector<std::string> errors;
    const auto id = engine::Log::subscribe([&](engine::LogLevel level, const std::string& message, const std::string&) {
        if (level == engine::LogLevel::Error)
            errors.push_back(message);
    });
    EXPECT_NO_THROW(Language::checkPathAndFile(blocked));
    engine::Log::unsubscribe(id);
    EXPECT_EQ(errors.size(), 1u);
    std::filesystem::remove_all(root);
}

// In a fresh process: the language before init is the device's, read at
// first use (after the command line has set it), not at start-up.
[[noreturn]] void checkFirstUseReadsDeviceLanguage()
{
    engine::Platform::setPlatform(DevicePlatform::LinuxPlayer);
    engine::Platform::setDeviceLanguage(DeviceLanguage::ChineseTraditional);
    const bool ok =
        Language::mCurrentLanguage() == DeviceLanguage::ChineseTraditional && Language::getLanguageCode() == "zh_TW";
    if (!ok)
        std::cerr << "first use gave " << engine::Platform::languageName(Language::mCurrentLanguage()) << '\n';
    std::exit(ok ? 0 : 1);
}

// In a fresh process, since the tables never change in the game:
// removing a language takes it out of both tables, order kept.
[[noreturn]] void checkRemoveSupportLang()
{
    Language::removeSupportLang(DeviceLanguage::ChineseSimplified);
    Language::removeSupportLang(DeviceLanguage::Korean);
    const bool ok = Language::getSupportLanguage() == std::vector<DeviceLanguage>{DeviceLanguage::Chinese,
                                                                                  DeviceLanguage::ChineseTraditional,
                                                                                  DeviceLanguage::English} &&
                    Language::getSupportLanguageName() == std::vector<std::string>{"简体中文", "繁体中文", "英文"} &&
                    Language::getLanguageCode(DeviceLanguage::ChineseSimplified) == "en" &&
                    Language::getLanguageName(DeviceLanguage::ChineseSimplified) == "英文";
    std::exit(ok ? 0 : 1);
}

// Catches a current language fixed at start-up or defaulting to English.
TEST(LanguageDeathTest, FirstUseReadsTheDeviceLanguage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(checkFirstUseReadsDeviceLanguage(), ::testing::ExitedWithCode(0), "");
}

// Catches removeSupportLang leaving the language in one of the tables.
TEST(LanguageDeathTest, RemoveSupportLangTakesItOutOfBothTables)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(checkRemoveSupportLang(), ::testing::ExitedWithCode(0), "");
}

} // namespace
