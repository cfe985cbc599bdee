#pragma once
#include <string>

namespace engine {

// An ad network as the game sees it, behind engine::Ads. Calls come from the
// main thread. What an implementation promises:
// - it never raises an event from inside one of these calls: events go out
//   through Ads::raise... later, from the main thread (the frame loop), so a
//   caller may change its own state after asking for a show;
// - every showRewardedVideo() ends in exactly one closed or show-failed
//   event, so nobody waits for a video that will never end;
// - every showInterstitial() that puts an ad on screen ends in one
//   interstitial-closed event.
class AdMediation {
public:
    virtual ~AdMediation() = default;

    // Starts the network with the application's key. The key is not written
    // to the log or the trace.
    virtual void start(const std::string& appKey) = 0;
    virtual bool isRewardedVideoAvailable() = 0;
    virtual void showRewardedVideo() = 0;
    virtual bool isInterstitialReady() = 0;
    virtual void showInterstitial() = 0;
    virtual void loadInterstitial() = 0;
};

} // namespace engine
