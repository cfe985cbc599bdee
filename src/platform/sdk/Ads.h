#pragma once
#include "platform/sdk/AdEvents.h"

#include <string>

namespace engine {

class AdMediation;

// The ad network of the process: one installed AdMediation, the handlers of
// its events, and a trace line (kind "ad") for every call and every event.
// With no network installed a query answers false and a show or load does
// nothing (traced with "network": "none"). Main thread only.
class Ads {
public:
    // `network` is not owned and must outlive its installation; nullptr
    // uninstalls. Installing does not touch the registered handlers.
    static void install(AdMediation* network);
    static AdMediation* installed();

    // The handlers the game registers (AdsScript::initAds).
    static AdEvents& events();

    // The calls, traced, forwarded to the installed network. start() traces
    // whether a key was given, never the key itself; an empty key is refused
    // with a warning and starts nothing.
    static void start(const std::string& appKey);
    static bool isRewardedVideoAvailable();
    static void showRewardedVideo();
    static bool isInterstitialReady();
    static void showInterstitial();
    static void loadInterstitial();

    // What a network calls to deliver an event: traced, then handed to the
    // registered handler, if any.
    static void raiseRewardedVideoAdOpened();
    static void raiseRewardedVideoAvailabilityChanged(bool available);
    static void raiseRewardedVideoAdStarted();
    static void raiseRewardedVideoAdEnded();
    static void raiseRewardedVideoAdRewarded(const std::string& placement);
    static void raiseRewardedVideoAdClosed();
    static void raiseRewardedVideoAdShowFailed(const std::string& error);
    static void raiseRewardedVideoAdClicked(const std::string& placement);
    static void raiseInterstitialAdClicked();
    static void raiseInterstitialAdClosed();
};

} // namespace engine
