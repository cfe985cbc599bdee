#pragma once
#include <functional>
#include <string>

namespace engine {

// The handlers the game registers for the events of the ad network (see
// Ads::events()). An empty handler is "not registered": the event is traced
// and dropped. `placement` names where the ad was shown; `error` is the
// network's own description of a failed show.
struct AdEvents {
    std::function<void()> rewardedVideoAdOpened;
    std::function<void(bool available)> rewardedVideoAvailabilityChanged;
    std::function<void()> rewardedVideoAdStarted;
    std::function<void()> rewardedVideoAdEnded;
    std::function<void(const std::string& placement)> rewardedVideoAdRewarded;
    std::function<void()> rewardedVideoAdClosed;
    std::function<void(const std::string& error)> rewardedVideoAdShowFailed;
    std::function<void(const std::string& placement)> rewardedVideoAdClicked;
    std::function<void()> interstitialAdClicked;
    std::function<void()> interstitialAdClosed;
};

} // namespace engine
