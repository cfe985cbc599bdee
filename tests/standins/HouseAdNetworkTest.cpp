#include "standins/HouseAdNetwork.h"

#include "platform/core/Engine.h"
#include "platform/core/Platform.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/input/TouchTracker.h"
#include "platform/render/DrawList2D.h"
#include "platform/sdk/Ads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <string>
#include <vector>

namespace {

using engine::HouseAdNetwork;
using Showing = HouseAdNetwork::Showing;

// The real loop at 1/60 s a frame, with the input step playing a script and
// the house network installed; every ad event is written down in order.
class HouseAdNetworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Input::reset();
        engine::Screen::setSize(540, 960);
        engine::Ads::events() = {};
        engine::AdEvents& events = engine::Ads::events();
        events.rewardedVideoAdOpened = [this] { log.push_back("opened"); };
        events.rewardedVideoAvailabilityChanged = [this](bool a) { log.push_back(a ? "available" : "unavailable"); };
        events.rewardedVideoAdStarted = [this] { log.push_back("started"); };
        events.rewardedVideoAdEnded = [this] { log.push_back("ended"); };
        events.rewardedVideoAdRewarded = [this](const std::string&) { log.push_back("rewarded"); };
        events.rewardedVideoAdClosed = [this] { log.push_back("closed"); };
        events.rewardedVideoAdShowFailed = [this](const std::string& e) { log.push_back("failed: " + e); };
        events.rewardedVideoAdClicked = [this](const std::string&) { log.push_back("clicked"); };
        events.interstitialAdClicked = [this] { log.push_back("interstitial clicked"); };
        events.interstitialAdClosed = [this] { log.push_back("interstitial closed"); };
        engine_.addSystem(input_);
    }
    void TearDown() override
    {
        engine::Ads::events() = {};
        engine::Input::reset();
        engine::Platform::setPlatform(engine::DevicePlatform::LinuxPlayer);
    }

    // A network for this test, driven by the loop.
    HouseAdNetwork& network(bool closesItself)
    {
        if (network_)
            engine_.removeSystem(*network_);
        network_ = std::make_unique<HouseAdNetwork>(closesItself);
        engine_.addSystem(*network_);
        engine::Ads::install(network_.get());
        return *network_;
    }
    void play(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(script_.parse(text, "ads.txt", error)) << error;
        input_.setScript(&script_);
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            engine_.runFrame(1.0f / 60.0f);
    }
    // Runs until the game time reaches `seconds`.
    void until(double seconds)
    {
        while (engine::Time::time() + 1e-9 < seconds)
            engine_.runFrame(1.0f / 60.0f);
    }

    std::vector<std::string> log;
    engine::InputScript script_;
    engine::InputSystem input_;
    std::unique_ptr<HouseAdNetwork> network_;
    engine::Engine engine_;
};

using Events = std::vector<std::string>;

// Catches a reward paid before the count-down ends, events in the wrong
// order, or the order setting being ignored, on a headless run.
TEST_F(HouseAdNetworkTest, HeadlessVideoPlaysItsCountDownAndClosesItself)
{
    struct Case {
        HouseAdNetwork::Order order;
        Events end;
    };
    const Case cases[] = {
        {HouseAdNetwork::Order::RewardFirst, {"ended", "rewarded", "closed"}},
        {HouseAdNetwork::Order::CloseFirst, {"ended", "closed", "rewarded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.order));
        log.clear();
        HouseAdNetwork& ads = network(true);
        ads.setOrder(c.order);
        ASSERT_TRUE(engine::Ads::isRewardedVideoAvailable());
        engine::Ads::showRewardedVideo();
        EXPECT_TRUE(log.empty()) << "no event from inside the show call";
        EXPECT_EQ(ads.showing(), Showing::RewardedVideo);
        EXPECT_FALSE(engine::Ads::isRewardedVideoAvailable()) << "one video at a time";

        frames(1);
        EXPECT_EQ(log, (Events{"opened", "started"}));
        // Just short of the count-down: still playing, nothing paid.
        const double shownAt = engine::Time::time();
        until(shownAt + HouseAdNetwork::rewardedSeconds - 0.05);
        EXPECT_EQ(log, (Events{"opened", "started"}));
        EXPECT_GT(ads.secondsLeft(), 0.0f);
        until(shownAt + HouseAdNetwork::rewardedSeconds + 0.05);
        Events expected{"opened", "started"};
        expected.insert(expected.end(), c.end.begin(), c.end.end());
        EXPECT_EQ(log, expected);
        EXPECT_EQ(ads.showing(), Showing::None);
        frames(10);
        EXPECT_EQ(log, expected) << "nothing after the close";
    }
}

// Catches a video that is closed early still paying, or one that never ends.
TEST_F(HouseAdNetworkTest, ClosedEarlyEndsWithoutReward)
{
    HouseAdNetwork& ads = network(true);
    play("0 ad closed\n");
    frames(1);
    EXPECT_EQ(ads.fill(), HouseAdNetwork::Fill::ClosedEarly);
    ASSERT_TRUE(engine::Ads::isRewardedVideoAvailable()) << "an ad is there; it is closed before the reward";
    engine::Ads::showRewardedVideo();
    until(engine::Time::time() + HouseAdNetwork::rewardedSeconds + 1.0);
    EXPECT_EQ(log, (Events{"opened", "started", "closed"}));
    EXPECT_EQ(ads.showing(), Showing::None);
}

// Catches "nofill" still showing ads, a show without a video never ending
// (the caller would wait for ever), or availability changes going unheard.
TEST_F(HouseAdNetworkTest, NoFillRefusesAndEverySettledShowEnds)
{
    HouseAdNetwork& ads = network(true);
    play("0 ad nofill\n1 ad fill\n");
    frames(1);
    EXPECT_FALSE(engine::Ads::isRewardedVideoAvailable());
    EXPECT_FALSE(engine::Ads::isInterstitialReady());
    engine::Ads::showRewardedVideo();
    engine::Ads::showInterstitial();
    frames(1);
    EXPECT_EQ(log, (Events{"unavailable", "failed: no ad to show"}));
    EXPECT_EQ(ads.showing(), Showing::None);
    until(1.1);
    EXPECT_EQ(log.back(), "available");
    EXPECT_TRUE(engine::Ads::isRewardedVideoAvailable());

    // A second show while a video runs fails; the first still ends.
    log.clear();
    engine::Ads::showRewardedVideo();
    engine::Ads::showRewardedVideo();
    until(engine::Time::time() + HouseAdNetwork::rewardedSeconds + 0.5);
    EXPECT_EQ(log, (Events{"opened", "started", "failed: an ad is already showing", "ended", "rewarded", "closed"}));
}

// In a window the player closes the card: catches a close before the
// count-down paying, a card that closes by itself, or taps missing the
// close button and the card.
TEST_F(HouseAdNetworkTest, WindowCardWaitsForThePlayersTaps)
{
    HouseAdNetwork& ads = network(false);
    const engine::Rect2D close = HouseAdNetwork::closeButtonRect(Showing::RewardedVideo, 540, 960);
    const float closeX = close.x + close.width / 2;
    const float closeY = 960 - (close.y + close.height / 2); // the script counts from the bottom
    const std::string tapClose = std::to_string(closeX) + " " + std::to_string(closeY);
    // Tap the card (a click), then close it before the reward; a second video
    // is watched to the end and closed with the button.
    play("0.5 down 270 480\n0.6 up\n"
         "1.0 down " +
         tapClose +
         "\n1.1 up\n"
         "9.0 down " +
         tapClose + "\n9.1 up\n");
    engine::Ads::showRewardedVideo();
    until(1.05);
    EXPECT_EQ(log, (Events{"opened", "started", "clicked", "closed"}));
    EXPECT_EQ(ads.showing(), Showing::None);

    log.clear();
    until(2.0);
    engine::Ads::showRewardedVideo();
    until(8.5);
    EXPECT_EQ(ads.showing(), Showing::RewardedVideo) << "a window card waits for its close button";
    EXPECT_TRUE(ads.rewardEarned());
    EXPECT_EQ(log, (Events{"opened", "started"}));
    until(9.05);
    EXPECT_EQ(log, (Events{"opened", "started", "ended", "rewarded", "closed"}));
}

// Catches a card that lets the game see the taps meant for it (a tap on the
// video went on to press RETRY beneath it; one on an interstitial showed a
// tip or replayed the level), or that keeps input from the game after it
// has closed: each kind of card owns the input exactly while it shows.
TEST_F(HouseAdNetworkTest, ACardOwnsTheInputWhileItShows)
{
    for (const Showing kind : {Showing::RewardedVideo, Showing::Interstitial}) {
        SCOPED_TRACE(kind == Showing::RewardedVideo ? "rewarded video" : "interstitial");
        HouseAdNetwork& ads = network(false);
        EXPECT_FALSE(engine::Input::overlayShowing());
        if (kind == Showing::RewardedVideo)
            engine::Ads::showRewardedVideo();
        else
            engine::Ads::showInterstitial();
        frames(2);
        ASSERT_EQ(ads.showing(), kind);
        EXPECT_TRUE(engine::Input::overlayShowing());
        engine::Input::tracker().press(0, {270, 480});
        frames(1);
        EXPECT_EQ(engine::Input::touchCount(), 0) << "the tap is the card's";
        engine::Input::tracker().release(0);
        frames(1);
        ads.pressClose();
        EXPECT_EQ(ads.showing(), Showing::None);
        EXPECT_FALSE(engine::Input::overlayShowing());
        frames(1);
        engine::Input::tracker().press(0, {270, 480});
        frames(1);
        EXPECT_EQ(engine::Input::touchCount(), 1) << "the game's again once the card has gone";
        engine::Input::tracker().release(0);
        frames(2);
    }
}

// Catches an interstitial that is shown twice without a load, never closes
// headless, or whose clicks and closes are not reported.
TEST_F(HouseAdNetworkTest, InterstitialIsUsedUpByAShowAndReadyAgainAfterALoad)
{
    HouseAdNetwork& ads = network(true);
    play("0.5 ad click\n");
    ASSERT_TRUE(engine::Ads::isInterstitialReady());
    engine::Ads::showInterstitial();
    EXPECT_EQ(ads.showing(), Showing::Interstitial);
    EXPECT_FALSE(engine::Ads::isInterstitialReady());
    until(1.0);
    EXPECT_EQ(log, (Events{"interstitial clicked"}));
    until(HouseAdNetwork::interstitialSeconds + 0.1);
    EXPECT_EQ(log, (Events{"interstitial clicked", "interstitial closed"}));

    EXPECT_FALSE(engine::Ads::isInterstitialReady()) << "used up until loaded";
    engine::Ads::showInterstitial();
    EXPECT_EQ(ads.showing(), Showing::None);
    engine::Ads::loadInterstitial();
    EXPECT_TRUE(engine::Ads::isInterstitialReady());
}

// Catches script words that are accepted but change nothing, or unknown
// words being taken.
TEST_F(HouseAdNetworkTest, ScriptWordsSteerTheNetwork)
{
    HouseAdNetwork& ads = network(true);
    EXPECT_TRUE(ads.handleScriptWord("close-first"));
    EXPECT_EQ(ads.order(), HouseAdNetwork::Order::CloseFirst);
    EXPECT_TRUE(ads.handleScriptWord("reward-first"));
    EXPECT_EQ(ads.order(), HouseAdNetwork::Order::RewardFirst);
    EXPECT_TRUE(ads.handleScriptWord("nofill"));
    EXPECT_EQ(ads.fill(), HouseAdNetwork::Fill::NoFill);
    EXPECT_TRUE(ads.handleScriptWord("fill"));
    EXPECT_EQ(ads.fill(), HouseAdNetwork::Fill::Fill);
    EXPECT_FALSE(ads.handleScriptWord("maybe"));
    // Taps with nothing on screen do nothing; only the availability changed.
    EXPECT_TRUE(ads.handleScriptWord("click"));
    EXPECT_TRUE(ads.handleScriptWord("close"));
    frames(1);
    EXPECT_EQ(log, (Events{"unavailable", "available"}));
}

// Catches script lines that parse but do not reach the network, or bad ad
// lines accepted.
TEST_F(HouseAdNetworkTest, ScriptLinesReachTheNetwork)
{
    HouseAdNetwork& ads = network(true);
    play("0.1 ad close-first\n0.1 ad closed\n");
    until(0.2);
    EXPECT_EQ(ads.order(), HouseAdNetwork::Order::CloseFirst);
    EXPECT_EQ(ads.fill(), HouseAdNetwork::Fill::ClosedEarly);
    for (const char* bad : {"0 ad\n", "0 ad fill nofill\n", "0 ad reward\n", "0 ad CLOSE\n"}) {
        engine::InputScript other;
        std::string error;
        EXPECT_FALSE(other.parse(bad, "bad.txt", error)) << bad;
        EXPECT_NE(error.find("reward-first or close-first"), std::string::npos) << error;
    }
}

// Catches a card drawn when none shows, or a count-down text that does not
// count down.
TEST_F(HouseAdNetworkTest, CardIsDrawnOnlyWhileShowingAndCountsDown)
{
    HouseAdNetwork& ads = network(false);
    const auto texts = [&] {
        engine::DrawList2D list;
        ads.record(list, 540, 960);
        std::vector<std::string> found;
        for (const auto& command : list.commands()) {
            if (command.kind == engine::DrawCommand2D::Kind::Text && command.text)
                found.push_back(command.text->text());
        }
        return std::make_pair(list.empty(), found);
    };
    EXPECT_TRUE(texts().first);
    engine::Ads::showRewardedVideo();
    frames(1);
    const auto contains = [](const std::vector<std::string>& all, const std::string& one) {
        return std::find(all.begin(), all.end(), one) != all.end();
    };
    EXPECT_TRUE(contains(texts().second, "Reward in 5"));
    until(engine::Time::time() + 2.5);
    EXPECT_TRUE(contains(texts().second, "Reward in 3"));
    until(engine::Time::time() + 3.0);
    EXPECT_TRUE(contains(texts().second, "Reward earned!"));
    ads.pressClose();
    EXPECT_TRUE(texts().first);
}

// Catches an Android run serving ads although the network was never started
// (no key in the build settings), or refusing them once it was.
TEST_F(HouseAdNetworkTest, OnAndroidServesOnlyOnceStarted)
{
    HouseAdNetwork& ads = network(true);
    engine::Platform::setPlatform(engine::DevicePlatform::Android);
    EXPECT_FALSE(engine::Ads::isRewardedVideoAvailable());
    EXPECT_FALSE(engine::Ads::isInterstitialReady());
    engine::Ads::showRewardedVideo();
    frames(1);
    EXPECT_EQ(log, (Events{"failed: the ad network has not been started"}));
    engine::Ads::start("0a1b2c3d4");
    EXPECT_TRUE(ads.started());
    EXPECT_TRUE(engine::Ads::isRewardedVideoAvailable());
    EXPECT_TRUE(engine::Ads::isInterstitialReady());
}

// Catches the network staying installed (a dangling pointer) after it is gone.
TEST_F(HouseAdNetworkTest, UninstallsItselfWhenDestroyed)
{
    network(true);
    engine_.removeSystem(*network_);
    network_.reset();
    EXPECT_EQ(engine::Ads::installed(), nullptr);
    EXPECT_FALSE(engine::Ads::isRewardedVideoAvailable());
}

} // namespace
