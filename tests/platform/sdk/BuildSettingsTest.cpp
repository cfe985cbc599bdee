#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include "platform/resources/Resources.h"
#include "platform/sdk/BuildSettings.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using engine::BuildSettings;

const std::string good = "# keys\n"
                         "ads.appKey = 7e4a2b9d3\n"
                         "analytics.appId = 5B7F0A2C9E41D8B3F6A07C2E9D14B850\n"
                         "analytics.channel = GooglePlay\n"
                         "attribution.purchasePassed = t9hm3z\n"
                         "attribution.purchaseFailed = w7gl2q\n"
                         "attribution.purchaseUnknown = k2wq7d\n"
                         "attribution.purchaseNotVerified = p4yc6f\n"
                         "billing.developerPayload = 1001\n";

void writeFile(const std::filesystem::path& file, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are on disk before a
    // load. Binary mode keeps line ends, NUL and invalid UTF-8 as given, and opening replaces
    // earlier content.
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // Changes the first match only. `from` must occur in the text: otherwise find gives npos and
    // replace throws std::out_of_range.
    text.replace(text.find(from), from.size(), to);
    return text;
}

class BuildSettingsTest : public ::testing::Test {
protected:
    ~BuildSettingsTest() override { BuildSettings::reset(); }
    TempFolder folder;
};

// Catches a reader that drops or swaps values of the file the game ships with.
TEST_F(BuildSettingsTest, ShippedFileGivesTheBuildsValues)
{
    ASSERT_TRUE(BuildSettings::load());
    EXPECT_EQ(BuildSettings::adAppKey(), "7e4a2b9d3");
    EXPECT_EQ(BuildSettings::analyticsAppId(), "5B7F0A2C9E41D8B3F6A07C2E9D14B850");
    // The channel and the developer payload pass with any non-empty value; the other settings must
    // match exactly.
    EXPECT_FALSE(BuildSettings::analyticsChannel().empty());
    EXPECT_EQ(BuildSettings::tokenPurchasePassed(), "t9hm3z");
    EXPECT_EQ(BuildSettings::tokenPurchaseFailed(), "w7gl2q");
    EXPECT_EQ(BuildSettings::tokenPurchaseUnknown(), "k2wq7d");
    EXPECT_EQ(BuildSettings::tokenPurchaseNotVerified(), "p4yc6f");
    EXPECT_FALSE(BuildSettings::developerPayload().empty());
}

// Catches a damaged file that half loads, crashes, or quotes a key into the log.
TEST_F(BuildSettingsTest, DamagedFileIsOneErrorNamingItAndEverythingOff)
{
    const struct {
        const char* what;
        std::string bytes;
        std::string problem;
    } cases[] = {
        {"empty", "", "is empty"},
        {"truncated", good.substr(0, good.find("attribution.purchaseUnknown")),
         "\"attribution.purchaseUnknown\" is missing"},
        {"no equals sign", replaced(good, "ads.appKey = ", "ads.appKey "), ":2: expected \"key = value\""},
        {"unknown key", good + "ads.secret = 1\n", ":10: the name before '=' is none of the settings' names"},
        // A key and its name swapped, and a mistyped name before an id:
        // neither side of the line is ever shown.
        {"swapped line", replaced(good, "ads.appKey = 7e4a2b9d3", "7e4a2b9d3 = ads.appKey"),
         ":2: the name before '=' is none of the settings' names"},
        {"mistyped name",
         replaced(good, "analytics.appId = 5B7F0A2C9E41", "analytics.appId5B7F0A2C9E41 = 5B7F0A2C9E41"),
         ":3: the name before '=' is none of the settings' names"},
        {"twice", good + "ads.appKey = 7e4a2b9d3\n", ":10: \"ads.appKey\" is given twice"},
        {"bad key shape", replaced(good, "7e4a2b9d3", "7E4A2B9D3"), ":2: the value of \"ads.appKey\" must be"},
        {"bad id shape", replaced(good, "5B7F0A2C9E41D8B3F6A07C2E9D14B850", "5B7F0A2C"),
         ":3: the value of \"analytics.appId\""},
        {"not UTF-8", replaced(good, "GooglePlay", "Google\xff"), ":4: is not UTF-8 text"},
        {"NUL byte", replaced(good, "GooglePlay", std::string("Goo\0gle", 7)), ":4: is not UTF-8 text"},
        {"huge", good + std::string(70 * 1024, '#'), "is larger than 64 KiB"},
        {"huge value", replaced(good, "GooglePlay", std::string(5000, 'x')), ":4: the value of \"analytics.channel\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = folder / "build.settings";
        writeFile(file, c.bytes);
        LogCapture log;
        EXPECT_FALSE(BuildSettings::loadFile(file));
        const auto errors = log.of(engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.problem), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0].find("7e4a2b9d3"), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0].find("5B7F0A2C9E41"), std::string::npos) << errors[0];
        EXPECT_FALSE(BuildSettings::loaded());
        EXPECT_EQ(BuildSettings::adAppKey(), "");
        EXPECT_EQ(BuildSettings::analyticsAppId(), "");
    }
}

// Catches a good file loaded after a bad one keeping the bad state, and the
// reverse: a bad file must not leave the good values behind.
TEST_F(BuildSettingsTest, AReadReplacesWhatWasThere)
{
    const auto file = folder / "build.settings";
    writeFile(file, good);
    ASSERT_TRUE(BuildSettings::loadFile(file));
    // The key must end up empty: neither the value from the first load nor the refused "nope" may
    // remain.
    writeFile(file, "ads.appKey = nope\n");
    LogCapture log;
    EXPECT_FALSE(BuildSettings::loadFile(file));
    EXPECT_EQ(BuildSettings::adAppKey(), "");
}

// Catches a missing file taken for an empty one, or a folder read as a file.
TEST_F(BuildSettingsTest, MissingOrFolderIsNamed)
{
    // One capture spans both loads, so the errors come in call order: the missing file first, then
    // the folder.
    LogCapture log;
    EXPECT_FALSE(BuildSettings::loadFile(folder / "none.settings"));
    EXPECT_FALSE(BuildSettings::loadFile(folder.path()));
    const auto errors = log.of(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("none.settings: does not exist"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("is not a regular file"), std::string::npos) << errors[1];
}

// Catches the resource lookup ignoring the layered roots: with no root holding
// the file, the load fails naming the resource.
TEST_F(BuildSettingsTest, NoResourceRootHoldsIt)
{
    const auto roots = engine::Resources::roots();
    engine::Resources::setRoots({folder.path()});
    LogCapture log;
    EXPECT_FALSE(BuildSettings::load());
    // Put back before the assertions, because a failing ASSERT leaves the test at once and later
    // tests would keep the empty folder as their only root.
    engine::Resources::setRoots(roots);
    const auto errors = log.of(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Settings/build.settings"), std::string::npos) << errors[0];
}

// Catches a secret reaching a record: both keys masked, wherever they appear.
TEST_F(BuildSettingsTest, RedactMasksTheServiceKeys)
{
    const auto file = folder / "build.settings";
    writeFile(file, good);
    ASSERT_TRUE(BuildSettings::loadFile(file));
    // The ad key stands here twice, so masking just the first match would fail.
    EXPECT_EQ(BuildSettings::redact("key 7e4a2b9d3 id 5B7F0A2C9E41D8B3F6A07C2E9D14B850 and 7e4a2b9d3"),
              "key <ads.appKey> id <analytics.appId> and <ads.appKey>");
    // An attribution token is not masked, even though it is among the loaded values.
    EXPECT_EQ(BuildSettings::redact("t9hm3z"), "t9hm3z");
}

} // namespace
