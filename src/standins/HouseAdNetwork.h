#pragma once
#include "platform/core/EngineSystem.h"
#include "platform/render/Rect2D.h"
#include "platform/sdk/AdMediation.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class DrawList2D;

// The desktop ad network: house ads drawn by the game on the 2D layer, above
// everything else (sorting order `sortingOrder`).
//
// - A rewarded video is a full-screen card with a count-down and a close
//   button. The reward is earned only when the count-down has run out;
//   closing before that closes without a reward. When the card closes after
//   the count-down, the network raises ended and then rewarded and closed,
//   in the order set (reward first unless told otherwise); closed early, it
//   raises closed only.
// - An interstitial is a card with a close button. It is ready from the
//   start (house ads need no download); a show uses it up and a load makes
//   it ready again.
// - Tapping a card outside its close button is a click on the ad.
// - On Android the network serves only once started with a key, as the
//   phone's would (no key in the build settings: no ads); elsewhere it
//   serves from the start.
// - With `closesItself` (headless runs) a rewarded video closes itself when
//   its count-down ends and an interstitial after `interstitialSeconds`;
//   in a window the player closes them.
//
// The outcome of the ads from then on is steered by fill(): Fill (shown and,
// for a video, rewarded at the end), NoFill (nothing to show: no video is
// available, a show fails, an interstitial shows nothing) or ClosedEarly
// (the ad closes itself after `closedEarlySeconds`, before the reward).
// The input script's "ad" lines reach the network through handleScriptWord.
//
// Times are unscaled game time, so a paused game (time scale 0) still plays
// its ad. Events are raised from the frame loop (animate, readInput, the
// script), never from inside a call of AdMediation.
class HouseAdNetwork : public AdMediation, public EngineSystem {
public:
    enum class Fill { Fill, NoFill, ClosedEarly };
    enum class Order { RewardFirst, CloseFirst };
    enum class Showing { None, RewardedVideo, Interstitial };

    static constexpr float rewardedSeconds = 5.0f;
    static constexpr float interstitialSeconds = 3.0f;
    static constexpr float closedEarlySeconds = 1.0f;
    static constexpr int sortingOrder = 1000000;
    static constexpr const char* placement = "house_video";

    // The network registers itself for the input script's "ad" lines and
    // for drawing; one network at a time, the newest wins.
    explicit HouseAdNetwork(bool closesItself);
    ~HouseAdNetwork() override;
    HouseAdNetwork(const HouseAdNetwork&) = delete;
    HouseAdNetwork& operator=(const HouseAdNetwork&) = delete;

    void start(const std::string& appKey) override;
    bool isRewardedVideoAvailable() override;
    void showRewardedVideo() override;
    bool isInterstitialReady() override;
    void showInterstitial() override;
    void loadInterstitial() override;

    // Taps on the card (frame step 1, after the input step).
    void readInput() override;
    // The count-down and the events that are due (frame step 5).
    void animate(float deltaTime, float unscaledDeltaTime) override;

    // One word of an "ad" script line: fill, nofill, closed, reward-first,
    // close-first (how ads go from then on), click, close (the player taps
    // the card or its close button now). False for any other word.
    bool handleScriptWord(const std::string& word);

    void setFill(Fill fill);
    Fill fill() const { return fill_; }
    void setOrder(Order order) { order_ = order; }
    Order order() const { return order_; }
    bool started() const { return started_; }

    // The player's own actions on the card showing; nothing when none is.
    void pressClose();
    void tapCard();

    Showing showing() const { return showing_; }
    // Seconds of the count-down still to run (0 once earned or when none).
    float secondsLeft() const;
    bool rewardEarned() const { return earned_; }

    // Layout for a window of width x height pixels (2D layer frame: from the
    // top-left, y down).
    static Rect2D cardRect(Showing kind, float width, float height);
    static Rect2D closeButtonRect(Showing kind, float width, float height);
    // Records the card showing (nothing when none) into `list`.
    void record(DrawList2D& list, float width, float height) const;

private:
    static void recordCurrent();
    bool serving() const;
    void queue(std::function<void()> event);
    void finishRewarded();
    void finishInterstitial();

    bool closesItself_;
    bool started_ = false;
    Fill fill_ = Fill::Fill;
    Order order_ = Order::RewardFirst;
    Showing showing_ = Showing::None;
    bool interstitialLoaded_ = true;
    bool earned_ = false;
    bool closesEarly_ = false;
    bool justShown_ = false;
    float elapsed_ = 0.0f;
    std::vector<std::function<void()>> pending_;
};

} // namespace engine
