#include "standins/HouseAdNetwork.h"

#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/Screen.h"
#include "platform/core/Trace.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/TouchTracker.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/DrawList2D.h"
#include "platform/sdk/Ads.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace {

HouseAdNetwork* current = nullptr;

const glm::vec4 tomato{0.91f, 0.30f, 0.24f, 1.0f};
const glm::vec4 cheese{0.99f, 0.80f, 0.26f, 1.0f};
const glm::vec4 basil{0.30f, 0.62f, 0.28f, 1.0f};
const glm::vec4 cream{1.0f, 0.97f, 0.88f, 1.0f};
const glm::vec4 crust{0.42f, 0.24f, 0.12f, 1.0f};
const glm::vec4 white{1.0f};
const glm::vec4 dim{0.0f, 0.0f, 0.0f, 0.6f};

} // namespace

HouseAdNetwork::HouseAdNetwork(bool closesItself) : closesItself_(closesItself)
{
    current = this;
    Canvas2D::addRecorder(&HouseAdNetwork::recordCurrent);
    InputScript::setCommandHandler("ad", [](const InputScript::Event& event) {
        if (!current || event.arguments.size() != 1 || !current->handleScriptWord(event.arguments[0]))
            Log::warning("input script line " + std::to_string(event.line) + ": no ad network takes this 'ad' line");
    });
}

HouseAdNetwork::~HouseAdNetwork()
{
    if (showing_ != Showing::None)
        Input::setOverlayShowing(false);
    if (current == this) {
        current = nullptr;
        InputScript::setCommandHandler("ad", nullptr);
    }
    if (Ads::installed() == this)
        Ads::install(nullptr);
}

void HouseAdNetwork::start(const std::string&)
{
    // House ads need no account: the key only marks the network started.
    started_ = true;
}

bool HouseAdNetwork::serving() const
{
    return started_ || Platform::platform() != DevicePlatform::Android;
}

bool HouseAdNetwork::isRewardedVideoAvailable()
{
    return serving() && fill_ != Fill::NoFill && showing_ == Showing::None;
}

void HouseAdNetwork::showRewardedVideo()
{
    if (showing_ != Showing::None) {
        queue([] { Ads::raiseRewardedVideoAdShowFailed("an ad is already showing"); });
        return;
    }
    if (!serving()) {
        queue([] { Ads::raiseRewardedVideoAdShowFailed("the ad network has not been started"); });
        return;
    }
    if (fill_ == Fill::NoFill) {
        queue([] { Ads::raiseRewardedVideoAdShowFailed("no ad to show"); });
        return;
    }
    showing_ = Showing::RewardedVideo;
    Input::setOverlayShowing(true);
    earned_ = false;
    closesEarly_ = fill_ == Fill::ClosedEarly;
    elapsed_ = 0.0f;
    justShown_ = true;
    queue([] {
        Ads::raiseRewardedVideoAdOpened();
        Ads::raiseRewardedVideoAdStarted();
    });
}

bool HouseAdNetwork::isInterstitialReady()
{
    return serving() && interstitialLoaded_ && fill_ != Fill::NoFill && showing_ == Showing::None;
}

void HouseAdNetwork::showInterstitial()
{
    if (!isInterstitialReady()) {
        Trace::record("ad").field("network", "house").field("shown", false).write();
        return;
    }
    interstitialLoaded_ = false;
    showing_ = Showing::Interstitial;
    Input::setOverlayShowing(true);
    closesEarly_ = fill_ == Fill::ClosedEarly;
    elapsed_ = 0.0f;
    justShown_ = true;
}

void HouseAdNetwork::loadInterstitial()
{
    interstitialLoaded_ = true;
}

void HouseAdNetwork::queue(std::function<void()> event)
{
    pending_.push_back(std::move(event));
}

void HouseAdNetwork::readInput()
{
    if (showing_ == Showing::None)
        return;
    const float width = static_cast<float>(Screen::width());
    const float height = static_cast<float>(Screen::height());
    if (width <= 0.0f || height <= 0.0f)
        return;
    // The device's own touches: while a card shows, the game sees none.
    for (const Touch& touch : Input::tracker().touches()) {
        if (touch.phase != TouchPhase::Began || showing_ == Showing::None)
            continue;
        const glm::vec2 at = Rect2D::fromBottomLeft(touch.position, height);
        if (closeButtonRect(showing_, width, height).contains(at))
            pressClose();
        else if (cardRect(showing_, width, height).contains(at))
            tapCard();
    }
}

void HouseAdNetwork::animate(float, float unscaledDeltaTime)
{
    // Events queued by the calls go out first, in the order they were made.
    std::vector<std::function<void()>> due;
    due.swap(pending_);
    for (const auto& event : due)
        event();

    if (showing_ == Showing::None)
        return;
    if (justShown_) {
        // The frame of the show does not count: the card has not been seen yet.
        justShown_ = false;
        return;
    }
    elapsed_ += std::max(0.0f, unscaledDeltaTime);
    if (showing_ == Showing::RewardedVideo) {
        if (!earned_ && closesEarly_ && elapsed_ + 1e-6f >= closedEarlySeconds) {
            finishRewarded();
            return;
        }
        if (!earned_ && elapsed_ + 1e-6f >= rewardedSeconds) {
            earned_ = true;
            if (closesItself_)
                finishRewarded();
        }
    } else if (showing_ == Showing::Interstitial) {
        const float limit = closesEarly_ ? closedEarlySeconds : interstitialSeconds;
        if ((closesItself_ || closesEarly_) && elapsed_ + 1e-6f >= limit)
            finishInterstitial();
    }
}

void HouseAdNetwork::finishRewarded()
{
    showing_ = Showing::None;
    Input::setOverlayShowing(false);
    const bool earned = earned_;
    earned_ = false;
    if (!earned) {
        Ads::raiseRewardedVideoAdClosed();
        return;
    }
    Ads::raiseRewardedVideoAdEnded();
    if (order_ == Order::RewardFirst) {
        Ads::raiseRewardedVideoAdRewarded(placement);
        Ads::raiseRewardedVideoAdClosed();
    } else {
        Ads::raiseRewardedVideoAdClosed();
        Ads::raiseRewardedVideoAdRewarded(placement);
    }
}

void HouseAdNetwork::finishInterstitial()
{
    showing_ = Showing::None;
    Input::setOverlayShowing(false);
    Ads::raiseInterstitialAdClosed();
}

void HouseAdNetwork::pressClose()
{
    if (showing_ == Showing::RewardedVideo)
        finishRewarded();
    else if (showing_ == Showing::Interstitial)
        finishInterstitial();
}

void HouseAdNetwork::tapCard()
{
    if (showing_ == Showing::RewardedVideo)
        Ads::raiseRewardedVideoAdClicked(placement);
    else if (showing_ == Showing::Interstitial)
        Ads::raiseInterstitialAdClicked();
}

void HouseAdNetwork::setFill(Fill fill)
{
    const bool wasAvailable = fill_ != Fill::NoFill;
    fill_ = fill;
    const bool available = fill_ != Fill::NoFill;
    if (available != wasAvailable)
        queue([available] { Ads::raiseRewardedVideoAvailabilityChanged(available); });
}

bool HouseAdNetwork::handleScriptWord(const std::string& word)
{
    if (word == "fill")
        setFill(Fill::Fill);
    else if (word == "nofill")
        setFill(Fill::NoFill);
    else if (word == "closed")
        setFill(Fill::ClosedEarly);
    else if (word == "reward-first")
        setOrder(Order::RewardFirst);
    else if (word == "close-first")
        setOrder(Order::CloseFirst);
    else if (word == "click")
        tapCard();
    else if (word == "close")
        pressClose();
    else if (word == "manual")
        closesItself_ = false; // as in a window: the player closes every ad
    else
        return false;
    return true;
}

float HouseAdNetwork::secondsLeft() const
{
    if (showing_ != Showing::RewardedVideo || earned_)
        return 0.0f;
    return std::max(0.0f, rewardedSeconds - elapsed_);
}

Rect2D HouseAdNetwork::cardRect(Showing kind, float width, float height)
{
    if (kind == Showing::RewardedVideo)
        return {0.0f, 0.0f, width, height};
    if (kind == Showing::Interstitial)
        return {width * 0.1f, height * 0.2f, width * 0.8f, height * 0.6f};
    return {};
}

Rect2D HouseAdNetwork::closeButtonRect(Showing kind, float width, float height)
{
    if (kind == Showing::None)
        return {};
    const Rect2D card = cardRect(kind, width, height);
    const float size = std::max(44.0f, std::min(width, height) * 0.1f);
    const float margin = size * 0.3f;
    return {card.right() - margin - size, card.y + margin, size, size};
}

void HouseAdNetwork::record(DrawList2D& list, float width, float height) const
{
    if (showing_ == Showing::None || width <= 0.0f || height <= 0.0f)
        return;
    const Rect2D card = cardRect(showing_, width, height);
    const Rect2D close = closeButtonRect(showing_, width, height);
    const float unit = std::min(width, height) / 20.0f;
    if (showing_ == Showing::RewardedVideo) {
        list.gradientRect(card, tomato, cheese);
        list.text({card.x, card.y + card.height * 0.28f, card.width, unit * 3.0f}, "Triple Pepperoni Tower",
                  unit * 1.6f, white, TextAlign::Center, VerticalAlign::Middle, true);
        list.text({card.x, card.y + card.height * 0.40f, card.width, unit * 2.0f}, "Stack it high, ride it home!",
                  unit * 1.0f, crust, TextAlign::Center, VerticalAlign::Middle);
        const Rect2D badge{card.x + card.width * 0.2f, card.y + card.height * 0.62f, card.width * 0.6f, unit * 3.0f};
        list.fillRoundedRect(badge, unit * 1.5f, earned_ ? basil : crust);
        const std::string status =
            earned_ ? std::string("Reward earned!")
                    : "Reward in " + std::to_string(static_cast<int>(std::ceil(secondsLeft() - 1e-6f)));
        list.text(badge, status, unit * 1.1f, white, TextAlign::Center, VerticalAlign::Middle);
    } else {
        list.fillRect({0.0f, 0.0f, width, height}, dim);
        list.fillRoundedRect(card, unit * 1.2f, cream);
        const Rect2D band{card.x, card.y + card.height * 0.25f, card.width, card.height * 0.3f};
        list.fillRect(band, tomato);
        list.text(band, "Extra cheese, extra fun", unit * 1.3f, white, TextAlign::Center, VerticalAlign::Middle, true);
        list.text({card.x, card.y + card.height * 0.65f, card.width, unit * 2.0f}, "Tap to see today's toppings",
                  unit * 0.9f, crust, TextAlign::Center, VerticalAlign::Middle);
    }
    list.fillRoundedRect(close, close.width * 0.5f, glm::vec4(0.0f, 0.0f, 0.0f, 0.55f));
    list.text(close, "X", close.height * 0.5f, white, TextAlign::Center, VerticalAlign::Middle);
    list.text({card.x + unit * 0.5f, card.y + unit * 0.5f, unit * 3.0f, unit * 1.2f}, "AD", unit * 0.8f,
              showing_ == Showing::RewardedVideo ? white : crust);
}

void HouseAdNetwork::recordCurrent()
{
    if (current && current->showing_ != Showing::None)
        current->record(Canvas2D::layer(sortingOrder), static_cast<float>(Screen::width()),
                        static_cast<float>(Screen::height()));
}

} // namespace engine
