#include "standins/SdkFixture.h"
#include "standins/AndroidHostSimulator.h"
#include "support/LogCapture.h"

#include "platform/sdk/Attribution.h"
#include "standins/EventRecord.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

namespace {

using engine::Analytics;
using engine::Attribution;

using AnalyticsTest = SdkFixture;

// Catches calls lost, merged or written without their arguments: one event
// line and one trace line per call, arguments by name.
TEST_F(AnalyticsTest, EachCallIsOneLineInTheEventFileAndTheTrace)
{
    ASSERT_TRUE(Analytics::startTracking("5B7F0A2C9E41D8B3F6A07C2E9D14B850", "GooglePlay"));
    Analytics::onMissionBegin("mission:3");
    Analytics::onMissionFailed("mission:3", "Lose_level_3");
    Analytics::onEvent("Relive", {{"param", "1"}, {"q\"uote", "x"}});
    const auto events = lines(Analytics::eventFile());
    ASSERT_EQ(events.size(), 4u);
    EXPECT_NE(events[0].find("\"call\":\"startTracking\""), std::string::npos);
    EXPECT_NE(events[1].find("\"call\":\"missionBegin\",\"args\":{\"mission\":\"mission:3\"}"), std::string::npos)
        << events[1];
    EXPECT_NE(events[2].find("\"args\":{\"mission\":\"mission:3\",\"cause\":\"Lose_level_3\"}"), std::string::npos)
        << events[2];
    EXPECT_NE(events[3].find("\"params\":{\"param\":\"1\",\"q\\\"uote\":\"x\"}"), std::string::npos) << events[3];
    EXPECT_EQ(traced("analytics").size(), 4u);
}

// Catches the application id written into the event file or the trace.
TEST_F(AnalyticsTest, TheApplicationIdIsNeverRecorded)
{
    ASSERT_TRUE(Analytics::startTracking(engine::BuildSettings::analyticsAppId(), "GooglePlay"));
    const std::string events = readFile(Analytics::eventFile());
    EXPECT_EQ(events.find("5B7F0A2C9E41D8B3F6A07C2E9D14B850"), std::string::npos) << events;
    EXPECT_NE(events.find("<analytics.appId>"), std::string::npos);
    for (const std::string& line : traced("analytics"))
        EXPECT_EQ(line.find("5B7F0A2C9E41D8B3F6A07C2E9D14B850"), std::string::npos);
}

// Catches analytics running on without its keys, and events sent before
// tracking started or after it stopped.
TEST_F(AnalyticsTest, NothingIsSentWhileTrackingIsOff)
{
    EXPECT_FALSE(Analytics::startTracking("", "GooglePlay"));
    Analytics::onMissionBegin("mission:0");
    ASSERT_TRUE(Analytics::startTracking("5B7F0A2C9E41D8B3F6A07C2E9D14B850", "GooglePlay"));
    Analytics::stopTracking();
    Analytics::onMissionBegin("mission:1");
    const auto events = lines(Analytics::eventFile());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[1].find("stopTracking"), std::string::npos);
    EXPECT_EQ(readFile(Analytics::eventFile()).find("mission:"), std::string::npos);
}

// Catches a device id that changes between runs on one folder, or is shared
// between folders.
TEST_F(AnalyticsTest, DeviceIdIsStablePerDataFolder)
{
    const std::string first = Analytics::deviceId();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(Analytics::deviceId(), first);
    TempFolder other;
    engine::Platform::setPersistentDataPath(other.path());
    EXPECT_NE(Analytics::deviceId(), first);
    engine::Platform::setPersistentDataPath(data.path());
    EXPECT_EQ(Analytics::deviceId(), first);
    // A damaged kept id is replaced, then kept.
    std::ofstream(data / "analytics-device-id") << "not an id";
    const std::string fresh = Analytics::deviceId();
    EXPECT_NE(fresh, "not an id");
    EXPECT_EQ(Analytics::deviceId(), fresh);
}

// Catches the device id reaching the trace, which must read the same on
// every data folder.
TEST_F(AnalyticsTest, TheAccountIdStaysOutOfTheTrace)
{
    ASSERT_TRUE(Analytics::startTracking("5B7F0A2C9E41D8B3F6A07C2E9D14B850", "GooglePlay"));
    const std::string id = Analytics::deviceId();
    EXPECT_NE(Analytics::setAccount(id), 0);
    EXPECT_NE(readFile(Analytics::eventFile()).find(id), std::string::npos);
    for (const std::string& line : traced("analytics"))
        EXPECT_EQ(line.find(id), std::string::npos) << line;
}

// Catches an event file that cannot be written stopping the game or
// flooding the log: one warning, the trace still gets the calls.
TEST_F(AnalyticsTest, AnUnwritableEventFileIsOneWarning)
{
    std::filesystem::create_directories(Analytics::eventFile());
    LogCapture log;
    ASSERT_TRUE(Analytics::startTracking("5B7F0A2C9E41D8B3F6A07C2E9D14B850", "GooglePlay"));
    Analytics::onMissionBegin("mission:0");
    EXPECT_EQ(log.of(engine::LogLevel::Warning).size(), 1u);
    EXPECT_EQ(traced("analytics").size(), 2u);
}

// Catches an event file that is a named pipe blocking the game for ever at
// its first event: it is refused, with one warning naming what it is.
TEST_F(AnalyticsTest, AnEventFileThatIsAPipeIsRefusedWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(Analytics::eventFile().c_str(), 0600), 0);
    LogCapture log;
    ASSERT_TRUE(Analytics::startTracking("5B7F0A2C9E41D8B3F6A07C2E9D14B850", "GooglePlay"));
    Analytics::onMissionBegin("mission:0");
    const auto warnings = log.of(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("is a named pipe, not a regular file"), std::string::npos) << warnings[0];
    EXPECT_EQ(traced("analytics").size(), 2u);
}

// Catches an event file growing without bound (about 650 bytes a run, for
// ever): a full one is moved aside as ".1", replacing the one before, and
// the new line starts a new file.
TEST_F(AnalyticsTest, AFullEventFileIsMovedAside)
{
    const auto file = Analytics::eventFile();
    const auto older = file.string() + ".1";
    std::ofstream(older) << "the oldest\n";
    std::ofstream(file) << std::string(engine::EventRecord::maxFileBytes, '#');
    ASSERT_TRUE(Analytics::startTracking("5B7F0A2C9E41D8B3F6A07C2E9D14B850", "GooglePlay"));
    Analytics::onMissionBegin("mission:0");
    EXPECT_EQ(std::filesystem::file_size(older), engine::EventRecord::maxFileBytes);
    const auto events = lines(file);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[1].find("mission:0"), std::string::npos) << events[1];
    Analytics::onMissionBegin("mission:1");
    EXPECT_EQ(lines(file).size(), 3u) << "a file below the size is appended to";
}

// Catches the analytics append taking the last free space of the data
// folder before the save does: below the reserve nothing is appended, with
// one warning, and the trace still gets the calls.
TEST_F(AnalyticsTest, ANearlyFullDataFolderIsKeptForTheSave)
{
    engine::EventRecord::simulateFreeBytes(engine::EventRecord::reservedFreeBytes - 1);
    LogCapture log;
    ASSERT_TRUE(Analytics::startTracking("5B7F0A2C9E41D8B3F6A07C2E9D14B850", "GooglePlay"));
    Analytics::onMissionBegin("mission:0");
    Analytics::onMissionBegin("mission:1");
    engine::EventRecord::simulateFreeBytes(std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(Analytics::eventFile()));
    const auto warnings = log.of(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("nearly full"), std::string::npos) << warnings[0];
    EXPECT_EQ(traced("analytics").size(), 3u);
}

// Catches a call from another thread writing the trace from there.
TEST_F(AnalyticsTest, ACallFromAnotherThreadIsRecordedOnTheMainThread)
{
    ASSERT_TRUE(Analytics::startTracking("5B7F0A2C9E41D8B3F6A07C2E9D14B850", "GooglePlay"));
    std::thread([] { Analytics::onMissionBegin("mission:7"); }).join();
    EXPECT_EQ(lines(Analytics::eventFile()).size(), 1u);
    runFrames(1);
    EXPECT_EQ(lines(Analytics::eventFile()).size(), 2u);
}

// Catches a verdict that does not match what the store sold.
TEST_F(AnalyticsTest, AttributionVerifiesAgainstTheStore)
{
    const std::string token = engine::AndroidHostSimulator::giveOwnedPurchase("gems");
    const struct {
        std::string sku, token;
        const char* state;
    } cases[] = {
        {"gems", token, "passed"},
        {"coins", token, "failed"},
        {"gems", "forged", "failed"},
        {"gems", "", "notVerified"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        Attribution::Verdict got;
        bool called = false;
        Attribution::verifyAndroidPurchase(c.sku, c.token, "1001", [&](Attribution::Verdict v) {
            got = v;
            called = true;
        });
        ASSERT_TRUE(called);
        EXPECT_STREQ(Attribution::stateName(got), c.state);
    }
    const std::string records = readFile(Attribution::eventFile());
    EXPECT_EQ(records.find(token), std::string::npos) << "purchase token in the clear";
    LogCapture log;
    Attribution::trackEvent("");
    Attribution::trackEvent("t9hm3z");
    EXPECT_EQ(log.of(engine::LogLevel::Warning).size(), 1u);
    EXPECT_NE(lines(Attribution::eventFile()).back().find("\"token\":\"t9hm3z\""), std::string::npos);
    EXPECT_EQ(traced("attribution").size(), 5u);
}

} // namespace
