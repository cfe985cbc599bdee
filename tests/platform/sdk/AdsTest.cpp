/*
 * Exercises the static engine::Ads calls with and without an installed network, checking
 * forwarding, event delivery and the records left in the trace. The network pointer, handlers and
 * trace are shared static state, so the fixture resets them around each test. A test drives Ads
 * first and searches the trace text last, because reading the trace closes it.
 */
#include "platform/sdk/Ads.h"

#include "platform/core/Trace.h"
#include "platform/sdk/AdMediation.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Answers what it is told and counts what it is asked.
class CountingNetwork : public engine::AdMediation {
public:
    void start(const std::string& appKey) override { startedWith = appKey; }
    bool isRewardedVideoAvailable() override { return available; }
    void showRewardedVideo() override { ++videos; }
    bool isInterstitialReady() override { return available; }
    void showInterstitial() override { ++interstitials; }
    void loadInterstitial() override { ++loads; }

    // One flag answers both availability queries; flipping it between two calls shows that the
    // answer comes from this object rather than from a constant.
    bool available = true;
    std::string startedWith;
    int videos = 0;
    int interstitials = 0;
    int loads = 0;
};

// A file that cannot be opened yields an empty string, so searches for expected text fail instead
// of the read throwing.
std::string readAll(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Ads::install(nullptr);
        engine::Ads::events() = {};
        ASSERT_TRUE(engine::Trace::open((folder / "trace.jsonl").string()));
    }
    void TearDown() override
    {
        // After trace() this is a second close, so close() must accept being called with nothing
        // open.
        engine::Trace::close();
        // A network installed by a test is a local of its body and already destroyed here, so the
        // pointer must not survive into the next test.
        engine::Ads::install(nullptr);
        engine::Ads::events() = {};
    }
    // Closes the trace before reading it, so call this once, after the last Ads call whose record
    // matters.
    std::string trace()
    {
        engine::Trace::close();
        return readAll(folder / "trace.jsonl");
    }

    // Outlives TearDown, so the trace file is closed before its folder goes.
    TempFolder folder;
};

// Catches a call that reaches no network but still says yes, or an
// untraced call.
TEST_F(AdsTest, WithoutANetworkQueriesAnswerNoAndCallsAreTraced)
{
    EXPECT_FALSE(engine::Ads::isRewardedVideoAvailable());
    EXPECT_FALSE(engine::Ads::isInterstitialReady());
    engine::Ads::showRewardedVideo();
    engine::Ads::showInterstitial();
    engine::Ads::loadInterstitial();
    const std::string text = trace();
    for (const char* call : {"isRewardedVideoAvailable", "isInterstitialReady", "showRewardedVideo", "showInterstitial",
                             "loadInterstitial"}) {
        // The two fields must be adjacent and in this order, as in
        // "call":"showInterstitial","network":"none".
        EXPECT_NE(text.find(std::string("\"call\":\"") + call + "\",\"network\":\"none\""), std::string::npos)
            << call << " in\n"
            << text;
    }
}

// Catches calls not reaching the installed network, and events not reaching
// their handler or reaching it untraced.
TEST_F(AdsTest, CallsReachTheNetworkAndEventsTheirHandlers)
{
    CountingNetwork network;
    engine::Ads::install(&network);
    network.available = false;
    EXPECT_FALSE(engine::Ads::isRewardedVideoAvailable());
    network.available = true;
    EXPECT_TRUE(engine::Ads::isRewardedVideoAvailable());
    engine::Ads::showRewardedVideo();
    engine::Ads::showInterstitial();
    engine::Ads::loadInterstitial();
    EXPECT_EQ(network.videos, 1);
    EXPECT_EQ(network.interstitials, 1);
    EXPECT_EQ(network.loads, 1);

    std::string placement;
    // Captures a local by reference, so the event may be raised only while this body runs.
    engine::Ads::events().rewardedVideoAdRewarded = [&](const std::string& p) { placement = p; };
    engine::Ads::raiseRewardedVideoAdRewarded("Home");
    engine::Ads::raiseRewardedVideoAdClosed(); // no handler: traced and dropped
    EXPECT_EQ(placement, "Home");
    const std::string text = trace();
    EXPECT_NE(text.find("\"event\":\"rewardedVideoAdRewarded\",\"placement\":\"Home\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"event\":\"rewardedVideoAdClosed\""), std::string::npos) << text;
}

// Catches the application key reaching the log or the trace, or an empty
// key starting the network.
TEST_F(AdsTest, StartKeepsTheKeyOutOfTheTraceAndRefusesAnEmptyKey)
{
    CountingNetwork network;
    engine::Ads::install(&network);
    LogCapture log;
    engine::Ads::start("");
    EXPECT_EQ(network.startedWith, "");
    ASSERT_EQ(log.of(engine::LogLevel::Warning).size(), 1u);
    engine::Ads::start("0a1b2c3d4");
    EXPECT_EQ(network.startedWith, "0a1b2c3d4");
    const std::string text = trace();
    EXPECT_EQ(text.find("0a1b2c3d4"), std::string::npos) << text;
    for (const auto& [level, line] : log.lines())
        EXPECT_EQ(line.find("0a1b2c3d4"), std::string::npos) << line;
    // An empty trace would lack the key too; this proves that a start was recorded.
    EXPECT_NE(text.find("\"key_given\":true"), std::string::npos) << text;
}

// Catches a handler that re-registers the handlers while it runs destroying
// itself mid-call.
TEST_F(AdsTest, AHandlerMayReplaceTheHandlersWhileItRuns)
{
    int calls = 0;
    // The first raise clears every handler, this one included, then still increments through its
    // capture, which must therefore outlive the reset. The second raise finds no handler, so calls
    // stays at 1.
    engine::Ads::events().rewardedVideoAdClosed = [&calls] {
        engine::Ads::events() = {};
        ++calls;
    };
    engine::Ads::raiseRewardedVideoAdClosed();
    engine::Ads::raiseRewardedVideoAdClosed();
    EXPECT_EQ(calls, 1);
}

} // namespace
