#include "support/TempFolder.h"

#include "platform/core/Engine.h"
#include "platform/core/Platform.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using engine::DeviceLanguage;
using engine::DevicePlatform;
using engine::Platform;

// Sets (or unsets, for nullptr) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        set(value);
    }
    ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const char* value)
    {
        if (value)
            ::setenv(name_, value, 1);
        else
            ::unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

struct LocaleCase {
    const char* locale;
    DeviceLanguage language;
};

// Catches locales mapped to the wrong language: the Chinese regions that
// pick a script, region and encoding suffixes, dashes, case, and the C locale.
TEST(PlatformTest, LanguageFromLocale)
{
    const LocaleCase cases[] = {
        {"zh_CN.UTF-8", DeviceLanguage::ChineseSimplified},
        {"zh_SG", DeviceLanguage::ChineseSimplified},
        {"zh-Hans", DeviceLanguage::ChineseSimplified},
        {"zh_TW.UTF-8", DeviceLanguage::ChineseTraditional},
        {"zh_HK", DeviceLanguage::ChineseTraditional},
        {"zh_Hant_TW", DeviceLanguage::ChineseTraditional},
        {"zh", DeviceLanguage::Chinese},
        {"en", DeviceLanguage::English},
        {"en_US.UTF-8", DeviceLanguage::English},
        {"en-GB", DeviceLanguage::English},
        {"EN_us", DeviceLanguage::English},
        {"fr", DeviceLanguage::French},
        {"fr_CA.ISO-8859-1", DeviceLanguage::French},
        {"de_DE@euro", DeviceLanguage::German},
        {"ja_JP.eucJP", DeviceLanguage::Japanese},
        {"pt_BR", DeviceLanguage::Portuguese},
        {"nb_NO", DeviceLanguage::Norwegian},
        {"sr_RS@latin", DeviceLanguage::SerboCroatian},
        {"C", DeviceLanguage::English},
        {"C.UTF-8", DeviceLanguage::English},
        {"POSIX", DeviceLanguage::English},
        {"xx_YY", DeviceLanguage::Unknown},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(Platform::languageFromLocale(c.locale), c.language);
    }
}

class PlatformEnvTest : public ::testing::Test {
protected:
    PlatformEnvTest() { Platform::clearLanguageOverride(); }
    ~PlatformEnvTest() override { Platform::clearLanguageOverride(); }
    ScopedEnv all{"LC_ALL", nullptr};
    ScopedEnv messages{"LC_MESSAGES", nullptr};
    ScopedEnv lang{"LANG", nullptr};
};

struct PrecedenceCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    DeviceLanguage expected;
};

// Catches the wrong precedence of the locale variables (LC_ALL, then
// LC_MESSAGES, then LANG) or an empty variable that hides the next one.
TEST_F(PlatformEnvTest, DeviceLanguageFollowsTheLocaleVariablesInOrder)
{
    const PrecedenceCase cases[] = {
        {"fr_FR.UTF-8", "de_DE.UTF-8", "zh_TW.UTF-8", DeviceLanguage::French},
        {nullptr, "de_DE.UTF-8", "zh_TW.UTF-8", DeviceLanguage::German},
        {nullptr, nullptr, "zh_TW.UTF-8", DeviceLanguage::ChineseTraditional},
        {"", "", "zh_CN.UTF-8", DeviceLanguage::ChineseSimplified},
        {"C", nullptr, "fr_FR", DeviceLanguage::English},
        {nullptr, nullptr, nullptr, DeviceLanguage::English},
    };
    for (const PrecedenceCase& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcMessages ? c.lcMessages : "-") + " " +
                     (c.lang ? c.lang : "-"));
        ScopedEnv a("LC_ALL", c.lcAll);
        ScopedEnv m("LC_MESSAGES", c.lcMessages);
        ScopedEnv l("LANG", c.lang);
        EXPECT_EQ(Platform::deviceLanguage(), c.expected);
    }
}

// Catches a --language override that the locale still beats, or that
// sticks after it is cleared.
TEST_F(PlatformEnvTest, LanguageOverrideBeatsTheLocale)
{
    ScopedEnv l("LANG", "fr_FR.UTF-8");
    Platform::setDeviceLanguage(DeviceLanguage::Japanese);
    EXPECT_EQ(Platform::deviceLanguage(), DeviceLanguage::Japanese);
    Platform::clearLanguageOverride();
    EXPECT_EQ(Platform::deviceLanguage(), DeviceLanguage::French);
}

// Catches a language without a readable name (the trace and the log use it).
TEST(PlatformTest, LanguageNames)
{
    EXPECT_STREQ(Platform::languageName(DeviceLanguage::ChineseSimplified), "ChineseSimplified");
    EXPECT_STREQ(Platform::languageName(DeviceLanguage::ChineseTraditional), "ChineseTraditional");
    EXPECT_STREQ(Platform::languageName(DeviceLanguage::English), "English");
    EXPECT_STREQ(Platform::languageName(DeviceLanguage::Unknown), "Unknown");
}

struct PlatformCase {
    const char* name;
    DevicePlatform platform;
};

// Catches a --platform name that does not parse, parses to the wrong
// platform, or does not print back as itself; and unknown names accepted.
TEST(PlatformTest, PlatformNamesParseAndPrintBack)
{
    const PlatformCase cases[] = {
        {"android", DevicePlatform::Android},
        {"iphone", DevicePlatform::IPhonePlayer},
        {"windows-editor", DevicePlatform::WindowsEditor},
        {"osx-editor", DevicePlatform::OSXEditor},
        {"windows", DevicePlatform::WindowsPlayer},
        {"linux", DevicePlatform::LinuxPlayer},
        {"osx", DevicePlatform::OSXPlayer},
    };
    for (const PlatformCase& c : cases) {
        SCOPED_TRACE(c.name);
        DevicePlatform parsed =
            c.platform == DevicePlatform::Android ? DevicePlatform::OSXPlayer : DevicePlatform::Android;
        ASSERT_TRUE(Platform::parsePlatform(c.name, parsed));
        EXPECT_EQ(parsed, c.platform);
        EXPECT_STREQ(Platform::platformName(c.platform), c.name);
    }
    DevicePlatform parsed = DevicePlatform::Android;
    EXPECT_TRUE(Platform::parsePlatform("Android", parsed)) << "names are not case sensitive";
    EXPECT_FALSE(Platform::parsePlatform("amiga", parsed));
    EXPECT_FALSE(Platform::parsePlatform("", parsed));
    EXPECT_EQ(parsed, DevicePlatform::Android) << "a refused name leaves the value alone";
}

// Catches a build that does not report the Linux player, or an override
// that does not take.
TEST(PlatformTest, BuildReportsLinuxPlayerUnlessOverridden)
{
    EXPECT_EQ(Platform::platform(), DevicePlatform::LinuxPlayer);
    Platform::setPlatform(DevicePlatform::IPhonePlayer);
    EXPECT_EQ(Platform::platform(), DevicePlatform::IPhonePlayer);
    Platform::setPlatform(DevicePlatform::LinuxPlayer);
}

// Catches a data folder that ignores XDG_DATA_HOME or --data-dir, or that
// is not created on first use.
TEST(PlatformTest, PersistentDataFolder)
{
    TempFolder temp;
    {
        ScopedEnv xdg("XDG_DATA_HOME", temp.path().c_str());
        Platform::setPersistentDataPath({});
        const std::filesystem::path folder = Platform::persistentDataPath();
        EXPECT_EQ(folder, temp.path() / "crust-courier");
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
    Platform::setPersistentDataPath(temp / "given");
    EXPECT_EQ(Platform::persistentDataPath(), temp / "given");
    EXPECT_TRUE(std::filesystem::is_directory(temp / "given"));
    Platform::setPersistentDataPath({});
}

// Catches a missing version text or game data folder.
TEST(PlatformTest, VersionAndDataFolder)
{
    const std::string version = Platform::version();
    int dots = 0;
    for (const char c : version) {
        dots += c == '.';
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || c == '.') << version;
    }
    EXPECT_EQ(dots, 2) << version;
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(version.front())));
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(version.back())));
    EXPECT_TRUE(std::filesystem::is_directory(Platform::dataPath())) << Platform::dataPath();
}

// Catches a quit that does not reach the loop, or loses its status.
TEST(PlatformTest, QuitAsksTheLoopToEnd)
{
    {
        engine::Engine engine;
        Platform::quit();
        EXPECT_TRUE(engine.quitRequested());
        EXPECT_EQ(engine.exitCode(), 0);
    }
    engine::Engine engine;
    Platform::quitWithStatus(3);
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(engine.exitCode(), 3);
}

} // namespace
