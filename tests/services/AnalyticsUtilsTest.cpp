#include "standins/SdkFixture.h"
#include "support/LogCapture.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "services/AnalyticsUtils.h"
#include "services/NativeMethd.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using engine::Analytics;
using engine::DevicePlatform;

class AnalyticsUtilsTest : public SdkFixture {
protected:
    AnalyticsUtilsTest() { engine::Platform::setPlatform(DevicePlatform::LinuxPlayer); }

    // The boot's object, started.
    AnalyticsUtils& booted()
    {
        AnalyticsUtils* analytics = AnalyticsUtils::bootCreate();
        runFrames(1);
        return *analytics;
    }

    std::vector<std::string> events() { return lines(Analytics::eventFile()); }

    std::string lastEvent()
    {
        const auto all = events();
        return all.empty() ? std::string() : all.back();
    }
};

// Catches the boot object dying with a scene load, or not being named for
// its component; and a start that does not start tracking with an account.
TEST_F(AnalyticsUtilsTest, BootObjectSurvivesSceneLoadsAndStartsTracking)
{
    AnalyticsUtils& analytics = booted();
    EXPECT_EQ(analytics.sceneObject().name(), "AnalyticsUtils");
    EXPECT_EQ(AnalyticsUtils::m_Instance(), &analytics);
    EXPECT_TRUE(Analytics::tracking());
    EXPECT_NE(analytics.account, 0);
    world().destroyAllExceptKept();
    EXPECT_EQ(AnalyticsUtils::m_Instance(), &analytics);
    const auto all = events();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_NE(all[1].find("setAccount"), std::string::npos);
    EXPECT_NE(all[2].find("\"type\":\"anonymous\""), std::string::npos);
    EXPECT_NE(all[3].find("\"server\":\"" + engine::Platform::version() + "\""), std::string::npos) << all[3];
}

// Catches a second copy taking over, or its self-destruction stopping the
// first one's tracking.
TEST_F(AnalyticsUtilsTest, ASecondCopyDestroysItselfAndTheFirstGoesOn)
{
    AnalyticsUtils& first = booted();
    world().createObject("again").addComponent<AnalyticsUtils>();
    runFrames(1);
    EXPECT_EQ(AnalyticsUtils::m_Instance(), &first);
    EXPECT_EQ(world().find("again")->getComponent<AnalyticsUtils>(), nullptr);
    EXPECT_TRUE(Analytics::tracking());
    NativeMethd::onMissionBegin("mission:0");
    EXPECT_NE(lastEvent().find("mission:0"), std::string::npos);
}

// Catches tracking left on after the instance is gone, and a stale instance.
TEST_F(AnalyticsUtilsTest, DestroyingTheInstanceStopsTracking)
{
    AnalyticsUtils& analytics = booted();
    world().destroyImmediate(analytics.sceneObject());
    EXPECT_EQ(AnalyticsUtils::m_Instance(), nullptr);
    EXPECT_FALSE(Analytics::tracking());
    EXPECT_NE(lastEvent().find("stopTracking"), std::string::npos);
    // The wrappers do nothing without an instance.
    NativeMethd::onMissionBegin("mission:0");
    EXPECT_EQ(lastEvent().find("mission:0"), std::string::npos);
}

// Catches the log hook sending plain errors, or the message text instead of
// the stack trace.
TEST_F(AnalyticsUtilsTest, ExceptionsAndAssertionsReachAnalyticsWithTheirStackTrace)
{
    booted();
    const std::size_t before = events().size();
    engine::Log::error("plain error");
    engine::Log::warning("a warning");
    EXPECT_EQ(events().size(), before);
    engine::Log::exception("it broke", "at Frame.cs:12");
    EXPECT_NE(lastEvent().find("\"name\":\"ErrorMessage\",\"params\":{\"msg\":\"at Frame.cs:12\"}"), std::string::npos)
        << lastEvent();
    EXPECT_EQ(lastEvent().find("it broke"), std::string::npos);
    engine::Log::assertion("assumed wrong");
    EXPECT_EQ(events().size(), before + 2);
    EXPECT_EQ(lastEvent().find("\"msg\":\"\""), std::string::npos) << "an assertion sent without a stack";
    // Messages from another thread are not delivered.
    std::thread([] { engine::Log::exception("elsewhere", "trace"); }).join();
    runFrames(1);
    EXPECT_EQ(events().size(), before + 2);
}

// Catches an exception thrown by a hook not reaching analytics: the engine
// logs it at exception level with a stack trace.
TEST_F(AnalyticsUtilsTest, AThrownExceptionIsSent)
{
    struct Thrower : engine::Component {
        void onFrame() override { throw std::runtime_error("thrown in a hook"); }
    };
    booted();
    world().createObject("thrower").addComponent<Thrower>();
    runFrames(1);
    EXPECT_NE(lastEvent().find("ErrorMessage"), std::string::npos) << lastEvent();
}

// Catches the Windows player sending anything, and the editor's OnEvent not
// logging its exact line.
TEST_F(AnalyticsUtilsTest, WhatEachPlatformSends)
{
    const struct {
        DevicePlatform platform;
        bool tracks;
        bool eventSent;
        const char* onEventLine;
    } cases[] = {
        {DevicePlatform::WindowsPlayer, false, false, "OnEvent  key=Relive   param=param,1"},
        {DevicePlatform::WindowsEditor, true, false, "OnEvent  key=Relive   param=param,1"},
        {DevicePlatform::OSXEditor, true, false, "OnEvent  key=Relive   param=param,1"},
        {DevicePlatform::Android, true, true, "------------------onEvent Relive 3"},
        {DevicePlatform::IPhonePlayer, true, true, "------------------onEvent Relive 3"},
        {DevicePlatform::LinuxPlayer, true, true, "------------------onEvent Relive 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::Platform::platformName(c.platform));
        engine::Platform::setPlatform(c.platform);
        AnalyticsUtils& analytics = booted();
        EXPECT_EQ(Analytics::tracking(), c.tracks);
        LogCapture log;
        analytics.OnEvent("Relive", "param,1");
        ASSERT_FALSE(log.of(engine::LogLevel::Info).empty());
        EXPECT_EQ(log.of(engine::LogLevel::Info).back(), c.onEventLine);
        EXPECT_EQ(lastEvent().find("\"name\":\"Relive\",\"params\":{\"param\":\"1\"}") != std::string::npos,
                  c.eventSent);
        analytics.onMissionFaild("mission:2", "player giveup!");
        EXPECT_EQ(lastEvent().find("player giveup!") != std::string::npos, c.tracks);
        world().destroyImmediate(analytics.sceneObject());
        std::filesystem::remove(Analytics::eventFile());
    }
}

// Catches bad parameter text crashing OnEvent or sending broken names.
TEST_F(AnalyticsUtilsTest, ParameterDecoding)
{
    using Params = engine::Analytics::Params;
    const std::string longName(AnalyticsUtils::maxParamName + 1, 'n');
    const std::string longValue(AnalyticsUtils::maxParamValue + 1, 'v');
    std::string many;
    for (std::size_t i = 0; i < AnalyticsUtils::maxParams + 5; ++i)
        many += "k" + std::to_string(i) + ",1;";
    const struct {
        const char* what;
        std::string param;
        Params want;
        bool warns;
    } cases[] = {
        {"one pair", "param,1", {{"param", "1"}}, false},
        {"two pairs", "a,1;b,2", {{"a", "1"}, {"b", "2"}}, false},
        {"empty", "", {}, false},
        {"further pieces ignored", "a,1,2,3", {{"a", "1"}}, false},
        {"empty value", "a,", {{"a", ""}}, false},
        {"trailing and doubled ;", "a,1;;b,2;", {{"a", "1"}, {"b", "2"}}, false},
        {"pair without ,", "a,1;broken;b,2", {{"a", "1"}, {"b", "2"}}, true},
        {"empty name", ",1;b,2", {{"b", "2"}}, true},
        {"name given twice", "a,1;a,2", {{"a", "1"}}, true},
        {"huge name", longName + ",1;b,2", {{"b", "2"}}, true},
        {"huge value", "a," + longValue + ";b,2", {{"b", "2"}}, true},
        {"not UTF-8", "a\xff,1;b,\xc3;c,\xc3\xa9", {{"c", "\xc3\xa9"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_EQ(AnalyticsUtils::decodeParams(c.param), c.want);
        EXPECT_EQ(log.of(engine::LogLevel::Warning).size(), c.warns ? 1u : 0u);
    }
    EXPECT_EQ(AnalyticsUtils::decodeParams(many).size(), AnalyticsUtils::maxParams);
}

// Catches an event with a bad name being sent.
TEST_F(AnalyticsUtilsTest, BadEventNamesAreNotSent)
{
    AnalyticsUtils& analytics = booted();
    const std::size_t before = events().size();
    LogCapture log;
    for (const std::string& key : {std::string(), std::string(200, 'k'), std::string("k\xff")})
        analytics.OnEvent(key, "a,1");
    EXPECT_EQ(events().size(), before);
    EXPECT_EQ(log.of(engine::LogLevel::Warning).size(), 3u);
}

// Catches an order id in another format (exponent, fixed zeros, too many
// digits), and a success with no id.
TEST_F(AnalyticsUtilsTest, ChargeOrderIds)
{
    EXPECT_EQ(AnalyticsUtils::orderIdAt(1766563200.5), "1766563200.5");
    EXPECT_EQ(AnalyticsUtils::orderIdAt(1766563200.0), "1766563200");
    EXPECT_EQ(AnalyticsUtils::orderIdAt(1766563200.123456789), "1766563200.12346");
    AnalyticsUtils& analytics = booted();
    analytics.ChargeSuccess();
    ASSERT_FALSE(analytics.m_trade.empty());
    const double seconds = std::strtod(analytics.m_trade.c_str(), nullptr);
    EXPECT_GT(seconds, 1.7e9);
    EXPECT_NE(lastEvent().find("\"call\":\"chargeSuccess\",\"args\":{\"order\":\"" + analytics.m_trade + "\"}"),
              std::string::npos);
    analytics.ChargeRequest("gems", 0.99f, 100);
    const std::string request = lastEvent();
    EXPECT_NE(request.find("\"order\":\"" + analytics.m_trade + "\",\"product\":\"gems\""), std::string::npos)
        << request;
    EXPECT_NE(request.find("\"currency\":\"USD\",\"virtualAmount\":100,\"paymentType\":\"default\""), std::string::npos)
        << request;
}

// Catches a wrapper that forwards to the wrong operation or drops arguments.
TEST_F(AnalyticsUtilsTest, TheWrappersForward)
{
    booted();
    LogCapture log;
    NativeMethd::onEvent("Relive", "param,1");
    EXPECT_EQ(log.of(engine::LogLevel::Info).front(), "Relive:param,1");
    EXPECT_NE(lastEvent().find("\"name\":\"Relive\""), std::string::npos);
    NativeMethd::onMissionSuccess("mission:4");
    EXPECT_NE(lastEvent().find("\"call\":\"missionCompleted\",\"args\":{\"mission\":\"mission:4\"}"),
              std::string::npos);
    NativeMethd::onMissionFaild("mission:4", "Lose_level_4");
    EXPECT_NE(lastEvent().find("\"cause\":\"Lose_level_4\""), std::string::npos);
    NativeMethd::EventLevel(5);
    EXPECT_NE(lastEvent().find("\"call\":\"setLevel\""), std::string::npos);
    NativeMethd::onPurchase("sword", 2, 10.0f);
    EXPECT_NE(lastEvent().find("\"item\":\"sword\",\"count\":2,\"price\":10"), std::string::npos) << lastEvent();
    NativeMethd::onUse("sword", 1);
    EXPECT_NE(lastEvent().find("\"call\":\"itemUse\""), std::string::npos);
    NativeMethd::onTdReward("daily", 50);
    EXPECT_NE(lastEvent().find("\"amount\":50,\"reason\":\"daily\""), std::string::npos) << lastEvent();
}

// Catches analytics starting without its keys: a damaged build-settings file
// leaves the game running with analytics off.
TEST_F(AnalyticsUtilsTest, WithoutBuildSettingsAnalyticsIsOff)
{
    engine::BuildSettings::reset();
    AnalyticsUtils& analytics = booted();
    EXPECT_FALSE(Analytics::tracking());
    analytics.onMissionBegin("mission:0");
    EXPECT_TRUE(events().empty());
}

} // namespace
