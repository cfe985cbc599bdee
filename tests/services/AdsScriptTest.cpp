#include "services/AdsScript.h"

#include "audio/AudioManager.h"
#include "localization/Language.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Platform.h"
#include "platform/core/World.h"
#include "platform/prefs/Preferences.h"
#include "platform/sdk/AdMediation.h"
#include "platform/core/Time.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/sdk/Ads.h"
#include "standins/HouseAdNetwork.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::DevicePlatform;

// The ad network at the boundary: answers what the test says, records what
// it is asked. The test raises the network's events itself, in any order.
class ScriptedNetwork : public engine::AdMediation {
public:
    void start(const std::string& appKey) override { keys.push_back(appKey); }
    bool isRewardedVideoAvailable() override
    {
        calls.push_back("isRewardedVideoAvailable");
        return videoAvailable;
    }
    void showRewardedVideo() override { calls.push_back("showRewardedVideo"); }
    bool isInterstitialReady() override
    {
        calls.push_back("isInterstitialReady");
        return interstitialReady;
    }
    void showInterstitial() override { calls.push_back("showInterstitial"); }
    void loadInterstitial() override { calls.push_back("loadInterstitial"); }

    bool videoAvailable = true;
    bool interstitialReady = true;
    std::vector<std::string> calls;
    std::vector<std::string> keys;
};

using Result = std::pair<bool, std::string>;
using Calls = std::vector<std::string>;

// The ad manager as a new process has it, on Linux in English, with a fresh
// preference store, a music source on a camera and the scripted network.
class AdsScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset();
        engine::Platform::setPersistentDataPath(folder.path());
        engine::Preferences::reload();
        engine::Platform::setPlatform(DevicePlatform::LinuxPlayer);
        Language::init(engine::DeviceLanguage::English);
        music = engine_.world().createObject("Main Camera").addComponent<engine::AudioSource>();
        AudioManager::m_defaultPlayer = music;
        engine::Ads::install(&network);
        AdsScript::initAds();
    }
    void TearDown() override
    {
        reset();
        engine::Ads::install(nullptr);
        engine::Ads::events() = {};
        AudioManager::m_defaultPlayer.reset();
        engine::Platform::setPlatform(DevicePlatform::LinuxPlayer);
        Language::init(engine::DeviceLanguage::English);
        engine::Preferences::reload();
    }
    static void reset()
    {
        AdsScript::mVideoCallback.clear();
        AdsScript::mVedioList.clear();
        AdsScript::mInstlList.clear();
        AdsScript::mLimitVideo.clear();
        AdsScript::mLimitInstersitil.clear();
        AdsScript::m_hasVideo = false;
        AdsScript::isgetreward = false;
        AdsScript::isclose = false;
        AdsScript::mVideoClickNum.clear();
        AdsScript::mVideoShowNum.clear();
        AdsScript::mInterstitalShowNum.clear();
        AdsScript::mInterstitalClickNum.clear();
    }
    // What the settlement screen does on its continue button: ask, add the
    // handler, request. The handler keeps every result.
    bool pressContinue()
    {
        if (!AdsScript::canplayVideo())
            return false;
        AdsScript::mVideoCallback += [this](bool ok, std::string served) { results.emplace_back(ok, served); };
        AdsScript::RequestVideo("");
        return true;
    }
    static std::string stored() { return engine::Preferences::getString("adsLimit", "<none>"); }

    TempFolder folder;
    engine::Engine engine_;
    engine::AudioSource* music = nullptr;
    ScriptedNetwork network;
    std::vector<Result> results;
};

// Catches the reward paid on the first of the two events, paid twice, paid
// on a close alone, or the music left muted; the two events may come in
// either order, and a close without a reward pays nothing.
TEST_F(AdsScriptTest, RewardAndCloseInEitherOrderPayOnceOnTheSecond)
{
    enum Event { Rewarded, Closed };
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<Result> afterFirst;
        std::vector<Result> atEnd;
    };
    const std::vector<Result> none;
    const std::vector<Result> paid{{true, "ironsource"}};
    const Case cases[] = {
        {"reward then close", {Rewarded, Closed}, none, paid},
        {"close then reward", {Closed, Rewarded}, none, paid},
        {"close without reward", {Closed}, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        results.clear();
        network.calls.clear();
        ASSERT_TRUE(pressContinue());
        EXPECT_EQ(network.calls, (Calls{"isRewardedVideoAvailable", "showRewardedVideo"}));
        EXPECT_TRUE(AdsScript::m_hasVideo);
        EXPECT_TRUE(music->mute()) << "the music is muted while the video shows";
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            if (c.events[i] == Rewarded)
                engine::Ads::raiseRewardedVideoAdRewarded("house_video");
            else
                engine::Ads::raiseRewardedVideoAdClosed();
            if (i == 0) {
                EXPECT_EQ(results, c.afterFirst);
            }
        }
        EXPECT_EQ(results, c.atEnd);
        EXPECT_FALSE(AdsScript::m_hasVideo);
        EXPECT_FALSE(music->mute());
        EXPECT_EQ(AdsScript::getVideoShowNum("ironsource"), 1) << "every close counts as a show";
    }
}

// Catches a second video requested by a second tap while one runs, and a
// handler left over from a video closed without reward being called by (or
// blocking) the next request.
TEST_F(AdsScriptTest, SecondTapWhileRunningIsIgnoredAndALeftoverHandlerIsDropped)
{
    ASSERT_TRUE(pressContinue());
    EXPECT_FALSE(pressContinue()) << "a video is still running for the first tap";
    EXPECT_EQ(network.calls, (Calls{"isRewardedVideoAvailable", "showRewardedVideo"}));
    EXPECT_EQ(AdsScript::mVideoCallback.size(), 1u);

    engine::Ads::raiseRewardedVideoAdClosed(); // closed early: nobody is told
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(AdsScript::mVideoCallback.size(), 1u) << "the handler waits until the next canplayVideo";

    ASSERT_TRUE(pressContinue());
    EXPECT_EQ(AdsScript::mVideoCallback.size(), 1u) << "the leftover was dropped, only the new handler is there";
    engine::Ads::raiseRewardedVideoAdRewarded("house_video");
    engine::Ads::raiseRewardedVideoAdClosed();
    EXPECT_EQ(results, (std::vector<Result>{{true, "ironsource"}}));
}

// Catches a repeated end event of a video paying its reward again to a
// handler that stays registered.
TEST_F(AdsScriptTest, ARepeatedEndEventDoesNotPayAgain)
{
    ASSERT_TRUE(pressContinue());
    engine::Ads::raiseRewardedVideoAdRewarded("house_video");
    engine::Ads::raiseRewardedVideoAdClosed();
    engine::Ads::raiseRewardedVideoAdClosed();
    engine::Ads::raiseRewardedVideoAdRewarded("house_video");
    EXPECT_EQ(results, (std::vector<Result>{{true, "ironsource"}}));
}

// Catches a request that waits for nothing when no video can be shown, a
// limit that lets one show too many, or availability asked past a limit.
TEST_F(AdsScriptTest, WithoutAVideoTheCallerHearsOfTheFailureAtOnce)
{
    struct Case {
        const char* name;
        bool available;
        std::string limit; // "" for none
        int shown;
        int clicked;
        Calls calls;
    };
    const Case cases[] = {
        {"nothing loaded", false, "", 0, 0, {"isRewardedVideoAvailable"}},
        {"show limit reached", true, "2-5", 2, 0, {}},
        {"click limit reached", true, "9-1", 0, 1, {}},
        {"zero limits", true, "0-0", 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        results.clear();
        network.calls.clear();
        network.videoAvailable = c.available;
        if (!c.limit.empty())
            AdsScript::mLimitVideo["ironsource"] = c.limit;
        AdsScript::mVideoShowNum["ironsource"] = c.shown;
        AdsScript::mVideoClickNum["ironsource"] = c.clicked;
        ASSERT_TRUE(pressContinue());
        EXPECT_EQ(results, (std::vector<Result>{{false, "ironsource"}}));
        EXPECT_EQ(network.calls, c.calls);
        EXPECT_FALSE(AdsScript::m_hasVideo);
        EXPECT_FALSE(music->mute());
    }
    // One below both limits still serves.
    reset();
    network.calls.clear();
    network.videoAvailable = true;
    AdsScript::mLimitVideo["ironsource"] = "2-2";
    AdsScript::mVideoShowNum["ironsource"] = 1;
    AdsScript::mVideoClickNum["ironsource"] = 1;
    AdsScript::RequestVideo();
    EXPECT_EQ(network.calls, (Calls{"isRewardedVideoAvailable", "showRewardedVideo"}));
}

// Catches a failed show leaving the music muted, the caller waiting, or its
// error text going to the log unescaped.
TEST_F(AdsScriptTest, ShowFailureReportsFailureAndUnmutes)
{
    ASSERT_TRUE(pressContinue());
    LogCapture log;
    engine::Ads::raiseRewardedVideoAdShowFailed("gone\x1b[2J");
    EXPECT_EQ(results, (std::vector<Result>{{false, "ironsource"}}));
    EXPECT_FALSE(AdsScript::m_hasVideo);
    EXPECT_FALSE(music->mute());
    EXPECT_EQ(log.of(engine::LogLevel::Info), (std::vector<std::string>{"gone\\x1b[2J"}));
    EXPECT_TRUE(AdsScript::canplayVideo());
}

// Catches the editors asking the network for ads, or their instant reward
// not reaching the caller with "admob".
TEST_F(AdsScriptTest, EditorsSucceedAtOnceAndShowNoInterstitial)
{
    for (DevicePlatform platform : {DevicePlatform::WindowsEditor, DevicePlatform::OSXEditor}) {
        SCOPED_TRACE(engine::Platform::platformName(platform));
        engine::Platform::setPlatform(platform);
        results.clear();
        network.calls.clear();
        ASSERT_TRUE(pressContinue());
        EXPECT_EQ(results, (std::vector<Result>{{true, "admob"}}));
        AdsScript::RequestInterstitial();
        EXPECT_TRUE(network.calls.empty());
        EXPECT_FALSE(AdsScript::m_hasVideo);
    }
}

// Catches the single-network interstitial asking for readiness or skipping
// its load, a limit that is not applied, or the list path taking a network
// other than the one that can serve.
TEST_F(AdsScriptTest, InterstitialPaths)
{
    AdsScript::RequestInterstitial();
    EXPECT_EQ(network.calls, (Calls{"showInterstitial", "loadInterstitial"}));

    network.calls.clear();
    AdsScript::mLimitInstersitil["ironsource"] = "3-100";
    AdsScript::mInterstitalShowNum["ironsource"] = 3;
    AdsScript::RequestInterstitial();
    EXPECT_TRUE(network.calls.empty()) << "the show limit is reached";

    // Simplified Chinese on an iPhone goes through the configured list.
    reset();
    engine::Platform::setPlatform(DevicePlatform::IPhonePlayer);
    Language::init(engine::DeviceLanguage::ChineseSimplified);
    ASSERT_EQ(Language::getLanguageCode(), "zh_CN");
    struct Case {
        std::vector<std::string> list;
        bool ready;
        Calls calls;
    };
    const Case cases[] = {
        {{}, true, {}},
        {{"gdt", "toutiao", "admob"}, true, {}},
        {{"gdt", "ironsource"}, true, {"isInterstitialReady", "showInterstitial"}},
        {{"gdt", "ironsource"}, false, {"isInterstitialReady"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.size());
        network.calls.clear();
        network.interstitialReady = c.ready;
        AdsScript::mInstlList = c.list;
        AdsScript::RequestInterstitial();
        EXPECT_EQ(network.calls, c.calls);
    }
}

// Catches the list path being used off the iPhone or in another language,
// or passing over the one network that can serve.
TEST_F(AdsScriptTest, VideoListPathOnlyForSimplifiedChineseOnIPhone)
{
    struct Case {
        const char* name;
        DevicePlatform platform;
        engine::DeviceLanguage language;
        std::vector<std::string> list;
        bool shows;
    };
    const Case cases[] = {
        {"iPhone zh_CN, serving network listed",
         DevicePlatform::IPhonePlayer,
         engine::DeviceLanguage::ChineseSimplified,
         {"gdt", "ironsource"},
         true},
        {"iPhone zh_CN, not listed",
         DevicePlatform::IPhonePlayer,
         engine::DeviceLanguage::ChineseSimplified,
         {"gdt", "toutiao", "admob"},
         false},
        {"iPhone en: single network", DevicePlatform::IPhonePlayer, engine::DeviceLanguage::English, {}, true},
        {"Android zh_CN: single network", DevicePlatform::Android, engine::DeviceLanguage::ChineseSimplified, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        results.clear();
        network.calls.clear();
        engine::Platform::setPlatform(c.platform);
        Language::init(c.language);
        AdsScript::mVedioList = c.list;
        ASSERT_TRUE(pressContinue());
        EXPECT_EQ(AdsScript::m_hasVideo, c.shows);
        const std::vector<Result> expected =
            c.shows ? std::vector<Result>{} : std::vector<Result>{{false, "ironsource"}};
        EXPECT_EQ(results, expected);
    }
}

// Catches clicks and closes not counted, counts of unlisted networks being
// written, or a stored text other than "|" with empty lists.
TEST_F(AdsScriptTest, CountersWithEmptyListsStoreABar)
{
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pressContinue());
        engine::Ads::raiseRewardedVideoAdClosed();
    }
    engine::Ads::raiseRewardedVideoAdClicked("house_video");
    EXPECT_EQ(AdsScript::getVideoShowNum("ironsource"), 3);
    EXPECT_EQ(AdsScript::getVideoClickNum("ironsource"), 1);
    EXPECT_EQ(AdsScript::getVideoShowNum("admob"), 0);
    engine::Ads::raiseInterstitialAdClicked();
    engine::Ads::raiseInterstitialAdClosed();
    engine::Ads::raiseInterstitialAdClosed();
    EXPECT_EQ(AdsScript::getInsterstitalClickNum("ironsource"), 1);
    EXPECT_EQ(AdsScript::getInsterstitalShowNum("ironsource"), 2);
    EXPECT_EQ(stored(), "|");
    // Flushed: a fresh read of the file has it too.
    engine::Preferences::reload();
    EXPECT_EQ(stored(), "|");
}

// Catches the listed networks missing from the stored text, or counts put
// on the wrong network or kind.
TEST_F(AdsScriptTest, DefaultConfigurationTextAfterOneClose)
{
    ASSERT_TRUE(AdsScript::ParserCustomConfig(0, "timed out"));
    ASSERT_TRUE(pressContinue());
    engine::Ads::raiseRewardedVideoAdClosed();
    EXPECT_EQ(stored(), "admob,0-0;ironsource,1-0;toutiao,0-0|admob,0-0;ironsource,0-0;toutiao,0-0");
    engine::Preferences::reload();
    EXPECT_EQ(stored(), "admob,0-0;ironsource,1-0;toutiao,0-0|admob,0-0;ironsource,0-0;toutiao,0-0");
}

// Catches a counter that wraps to a negative number (which would pass every
// limit check again).
TEST_F(AdsScriptTest, CountersStopAtTheLargestInt)
{
    AdsScript::mVideoShowNum["ironsource"] = INT_MAX - 1;
    AdsScript::addVideoShowNum("ironsource");
    AdsScript::addVideoShowNum("ironsource");
    EXPECT_EQ(AdsScript::getVideoShowNum("ironsource"), INT_MAX);
    AdsScript::mLimitVideo["ironsource"] = "2147483647-100000";
    network.calls.clear();
    AdsScript::RequestVideo();
    EXPECT_TRUE(network.calls.empty());
}

// Catches clearAdsClickNum leaving the stored text, or missing the zero
// entries of the listed networks.
TEST_F(AdsScriptTest, ClearingStartsListedNetworksFromZero)
{
    ASSERT_TRUE(AdsScript::ParserCustomConfig(0, ""));
    AdsScript::addVideoClickNum("ironsource");
    AdsScript::addInsterstitalShowNum("gdt");
    ASSERT_NE(stored(), "<none>");
    AdsScript::clearAdsClickNum();
    engine::Preferences::reload();
    EXPECT_EQ(stored(), "<none>");
    EXPECT_EQ(AdsScript::mVideoClickNum, (std::map<std::string, int>{{"admob", 0}, {"ironsource", 0}, {"toutiao", 0}}));
    EXPECT_EQ(AdsScript::mInterstitalShowNum,
              (std::map<std::string, int>{{"admob", 0}, {"ironsource", 0}, {"toutiao", 0}}));
}

// Catches a limit entry that is not two whole numbers crashing or blocking
// the network instead of counting as no limit.
TEST_F(AdsScriptTest, MalformedLimitEntryCountsAsNoLimit)
{
    LogCapture log;
    for (const char* entry : {"", "5", "a-b", "-3-4", "99999999999-1", "3-"}) {
        SCOPED_TRACE(entry);
        AdsScript::mLimitVideo["ironsource"] = entry;
        EXPECT_EQ(AdsScript::getLimitVideoShow("ironsource"), AdsScript::noLimit);
        EXPECT_EQ(AdsScript::getLimitVideoClick("ironsource"), AdsScript::noLimit);
    }
    EXPECT_FALSE(log.of(engine::LogLevel::Warning).empty());
    AdsScript::mLimitInstersitil["gdt"] = "7-8";
    EXPECT_EQ(AdsScript::getLimitInsterstitalShow("gdt"), 7);
    EXPECT_EQ(AdsScript::getLimitInsterstitalClick("gdt"), 8);
    EXPECT_EQ(AdsScript::getLimitInsterstitalShow("admob"), AdsScript::noLimit);
}

using Lists = std::vector<std::string>;
using Limits = std::map<std::string, std::string>;

// Catches the sections read into the wrong lists, limits paired with the
// wrong network, a list taken without weights, or duplicates counted twice.
TEST_F(AdsScriptTest, ConfigurationsThatAreRead)
{
    struct Case {
        const char* name;
        int state;
        std::string text;
        Lists videos, interstitials;
        Limits videoLimits, interstitialLimits;
    };
    const Limits full{{"admob", "100000-100000"}, {"ironsource", "100000-100000"}, {"toutiao", "100000-100000"}};
    const Case cases[] = {
        {"default when not fetched",
         0,
         "anything",
         {"admob", "ironsource", "toutiao"},
         {"admob", "ironsource", "toutiao"},
         full,
         full},
        {"default text fetched",
         1,
         AdsScript::defaultConfig,
         {"admob", "ironsource", "toutiao"},
         {"admob", "ironsource", "toutiao"},
         full,
         full},
        {"no limits", 1, "gdt,ironsource;ironsource;x:1,1;1;1:0|null", {"gdt", "ironsource"}, {"ironsource"}, {}, {}},
        {"interstitials without weights", 1, "gdt;ironsource:5;:z|1-2;3-4", {"gdt"}, {}, {{"gdt", "1-2"}}, {}},
        {"extra limit entries ignored, missing ones none",
         1,
         "a,b;c:1,1;1|1-1,2-2,3-3;",
         {"a", "b"},
         {"c"},
         {{"a", "1-1"}, {"b", "2-2"}},
         {}},
        {"a network named twice counts once with its first limit",
         1,
         "a,b,a;:1;|1-1,2-2,3-3",
         {"a", "b"},
         {},
         {{"a", "1-1"}, {"b", "2-2"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        ASSERT_TRUE(AdsScript::ParserCustomConfig(c.state, c.text));
        EXPECT_EQ(AdsScript::mVedioList, c.videos);
        EXPECT_EQ(AdsScript::mInstlList, c.interstitials);
        EXPECT_EQ(AdsScript::mLimitVideo, c.videoLimits);
        EXPECT_EQ(AdsScript::mLimitInstersitil, c.interstitialLimits);
    }
    // A second configuration replaces the first instead of adding to it.
    ASSERT_TRUE(AdsScript::ParserCustomConfig(1, "x;y:1;1:|9-9;8-8"));
    EXPECT_EQ(AdsScript::mVedioList, (Lists{"x"}));
    EXPECT_EQ(AdsScript::mInstlList, (Lists{"y"}));
    EXPECT_EQ(AdsScript::mLimitVideo, (Limits{{"x", "9-9"}}));
}

// Catches bad configuration text crashing, being half applied, or reaching
// the log as raw bytes or at full size.
TEST_F(AdsScriptTest, BadConfigurationsAreRefusedWholeWithOneWarning)
{
    struct Case {
        const char* name;
        std::string text;
        const char* problem;
    };
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "|;:,";
    const Case cases[] = {
        {"empty", "", "empty"},
        {"no limits section", "a;b:1;1:1", "one '|'"},
        {"two bars", "a;b:1;1:1|null|null", "one '|'"},
        {"no weights", "a;b|null", "':'"},
        {"four fields", "a:1:1:1|null", "':'"},
        {"four network lists", "a;b;c;d:1|null", "more than three lists"},
        {"empty id", "a,,b:1|null", "empty network id"},
        {"weight not a number", "a:x|null", "weight 'x'"},
        {"limit without dash", "a:1|5", "limit '5'"},
        {"limit too large", "a:1|99999999999-1", "limit '99999999999-1'"},
        {"negative limit", "a:1|-1-2", "limit '-1-2'"},
        {"too large", std::string(AdsScript::maxConfigBytes + 1, 'a'), "too large"},
        {"deep nesting of separators", deep, "one '|'"},
        {"too many networks",
         [] {
             std::string ids;
             for (std::size_t i = 0; i <= AdsScript::maxNetworks; ++i)
                 ids += (i ? "," : "") + std::string("n") + std::to_string(i);
             return ids + ":1|null";
         }(),
         "more than 64 networks"},
        {"UTF-8 id", "admob,\xc3\xafronsource:1|null", "\\xc3"},
        {"Latin-1 id", "gdt\xe9:1|null", "\\xe9"},
        {"binary", std::string("a\0b:1|null", 10), "\\x00"},
        {"space inside", "a b:1|null", "\\x20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        AdsScript::mVedioList = {"kept"};
        AdsScript::mLimitVideo = {{"kept", "1-1"}};
        LogCapture log;
        EXPECT_FALSE(AdsScript::ParserCustomConfig(1, c.text));
        EXPECT_EQ(AdsScript::mVedioList, (Lists{"kept"}));
        EXPECT_TRUE(AdsScript::mInstlList.empty());
        EXPECT_EQ(AdsScript::mLimitVideo, (Limits{{"kept", "1-1"}}));
        const auto warnings = log.of(engine::LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind("ad configuration: ", 0), 0u) << warnings[0];
        EXPECT_NE(warnings[0].find(c.problem), std::string::npos) << warnings[0];
        for (const auto& [level, line] : log.lines()) {
            EXPECT_LT(line.size(), 400u) << "the log gets a cut of the text";
            for (const char ch : line)
                EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 && static_cast<unsigned char>(ch) < 0x7f)
                    << "raw byte in: " << line;
        }
    }
}

// Catches the network started off Android, started with another key, or
// started with an empty one.
TEST_F(AdsScriptTest, SdkStartsOnlyOnAndroidWithTheGivenKey)
{
    AdsScript::initSdk("7e4a2b9d3");
    EXPECT_TRUE(network.keys.empty()) << "not on Linux";
    engine::Platform::setPlatform(DevicePlatform::Android);
    LogCapture log;
    AdsScript::initSdk("");
    EXPECT_TRUE(network.keys.empty());
    EXPECT_EQ(log.of(engine::LogLevel::Warning).size(), 1u);
    AdsScript::initSdk("7e4a2b9d3");
    EXPECT_EQ(network.keys, (std::vector<std::string>{"7e4a2b9d3"}));
}

// Catches the outside video's result not reaching the caller with "tt", or
// the music left muted.
TEST_F(AdsScriptTest, VideoShownOutsideTheNetworkReportsThroughTt)
{
    ASSERT_TRUE(pressContinue());
    ASSERT_TRUE(music->mute());
    AdsScript::VideoRewardCallback(false);
    EXPECT_EQ(results, (std::vector<Result>{{false, "tt"}}));
    EXPECT_FALSE(music->mute());
    EXPECT_FALSE(AdsScript::m_hasVideo);
}

// Catches initAds called twice adding a second set of handlers (every event
// would count twice).
TEST_F(AdsScriptTest, InitAdsTwiceCountsOnce)
{
    AdsScript::initAds();
    engine::Ads::raiseRewardedVideoAdClicked("house_video");
    EXPECT_EQ(AdsScript::getVideoClickNum("ironsource"), 1);
}

// Catches the ended event not ending the running video (the next tap would
// be refused for ever).
TEST_F(AdsScriptTest, EndedEventEndsTheRunningVideo)
{
    ASSERT_TRUE(pressContinue());
    engine::Ads::raiseRewardedVideoAdOpened();
    engine::Ads::raiseRewardedVideoAdStarted();
    EXPECT_TRUE(AdsScript::m_hasVideo);
    engine::Ads::raiseRewardedVideoAdEnded();
    EXPECT_FALSE(AdsScript::m_hasVideo);
}

// The ad manager over the desktop network, through the real loop, headless,
// with the script's "ad" lines steering the outcome.
class AdsScriptHouseTest : public AdsScriptTest {
protected:
    void SetUp() override
    {
        AdsScriptTest::SetUp();
        engine_.addSystem(input_);
        engine_.addSystem(house_);
        engine::Ads::install(&house_);
    }
    void TearDown() override
    {
        engine_.removeSystem(house_);
        engine_.removeSystem(input_);
        AdsScriptTest::TearDown();
    }
    void play(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(script_.parse(text, "ads.txt", error)) << error;
        input_.setScript(&script_);
    }
    void until(double seconds)
    {
        while (engine::Time::time() + 1e-9 < seconds)
            engine_.runFrame(1.0f / 60.0f);
    }

    engine::InputScript script_;
    engine::InputSystem input_;
    engine::HouseAdNetwork house_{true};
};

// Catches the reward paid before the count-down ends, or not at all, in
// either order of the events; a video closed early paying; "nofill" leaving
// the caller waiting; or the music left muted after any of them.
TEST_F(AdsScriptHouseTest, ContinueThroughTheDesktopNetwork)
{
    struct Case {
        const char* line;
        std::vector<Result> whilePlaying;
        std::vector<Result> atEnd;
        int shows;
    };
    const std::vector<Result> none;
    const std::vector<Result> paid{{true, "ironsource"}};
    const Case cases[] = {
        {"ad reward-first", none, paid, 1},
        {"ad close-first", none, paid, 1},
        {"ad closed", none, none, 1},
        {"ad nofill", {{false, "ironsource"}}, {{false, "ironsource"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset();
        results.clear();
        house_.setFill(engine::HouseAdNetwork::Fill::Fill);
        const double now = engine::Time::time();
        play(std::to_string(now) + " " + c.line + "\n");
        until(now + 0.05);
        ASSERT_TRUE(pressContinue());
        until(now + 0.5);
        EXPECT_EQ(results, c.whilePlaying);
        EXPECT_EQ(music->mute(), c.shows == 1) << "muted while the card shows";
        until(now + engine::HouseAdNetwork::rewardedSeconds + 0.5);
        EXPECT_EQ(results, c.atEnd);
        EXPECT_FALSE(music->mute());
        EXPECT_FALSE(AdsScript::m_hasVideo);
        EXPECT_EQ(AdsScript::getVideoShowNum("ironsource"), c.shows);
        EXPECT_TRUE(AdsScript::canplayVideo()) << "the next press may start again";
    }
}

// Catches an interstitial not shown, not reloaded (the next one would never
// show) or its close not counted.
TEST_F(AdsScriptHouseTest, InterstitialsShowAndCountTheirClose)
{
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        AdsScript::RequestInterstitial();
        EXPECT_EQ(house_.showing(), engine::HouseAdNetwork::Showing::Interstitial);
        until(engine::Time::time() + engine::HouseAdNetwork::interstitialSeconds + 0.2);
        EXPECT_EQ(house_.showing(), engine::HouseAdNetwork::Showing::None);
        EXPECT_EQ(AdsScript::getInsterstitalShowNum("ironsource"), i);
    }
}

} // namespace
