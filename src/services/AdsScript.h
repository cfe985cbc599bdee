#pragma once
#include "services/VideoComplete.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// The ad manager: rewarded videos and interstitials behind a few static
// calls, over the ad network of engine::Ads. It counts shows and clicks per
// network id ("ironsource" is the one network that can serve; "admob",
// "toutiao", "gdt" and "tt" are ids of the configuration only) and refuses a
// network once its show or click limit is reached. The counters go to the
// preference "adsLimit" after every change. Main thread only.
//
// One rewarded video at a time: m_hasVideo is true from the show until the
// video's ended, rewarded, closed or show-failed event. The completion
// handlers are added by the caller before RequestVideo and dropped by the
// caller's handler or by the next canplayVideo(); the ad manager never drops
// them itself. A video closed before its reward calls no handler: the caller
// stays as it was and may ask again (canplayVideo() answers true).
class AdsScript {
public:
    // A network without a limit entry may show and be clicked this often.
    static constexpr int noLimit = 100000;
    // The configuration used when none was fetched (ParserCustomConfig with a
    // state other than 1).
    static const char* const defaultConfig;
    // A configuration text above this size is refused.
    static constexpr std::size_t maxConfigBytes = 64 * 1024;
    // A network list with more ids than this is refused.
    static constexpr std::size_t maxNetworks = 64;

    static VideoComplete mVideoCallback;
    // Network ids in priority order, and their "show-click" limit entries.
    static std::vector<std::string> mVedioList;
    static std::vector<std::string> mInstlList;
    static std::map<std::string, std::string> mLimitVideo;
    static std::map<std::string, std::string> mLimitInstersitil;
    static bool m_hasVideo;
    static bool isgetreward;
    static bool isclose;
    static std::map<std::string, int> mVideoClickNum;
    static std::map<std::string, int> mVideoShowNum;
    static std::map<std::string, int> mInterstitalShowNum;
    static std::map<std::string, int> mInterstitalClickNum;

    // Starts the ad network with the application's key; only on Android,
    // elsewhere nothing. Called by the boot before initAds, with the key from
    // the build settings. An empty key starts nothing (warned, never logged).
    static void initSdk(const std::string& appKey);
    // Registers the event handlers below with the ad network; called once at
    // boot (calling again replaces them, it never adds a second set).
    static void initAds();
    // False while a video is running for someone; otherwise drops any
    // leftover completion handlers and answers true.
    static bool canplayVideo();
    // Shows a rewarded video, or calls the completion at once with
    // (false, "ironsource") when none can be shown. In the editors it
    // succeeds at once with (true, "admob"). The argument is not used.
    static void RequestVideo(const std::string& platom = "");
    // Shows an interstitial when a network may serve; silently nothing
    // otherwise, and nothing in the editors.
    static void RequestInterstitial();
    // End of a video shown outside the ad network: completion (getreward, "tt").
    static void VideoRewardCallback(bool getreward);

    // Counters: one more for the network (saturating at the largest int),
    // then saveLimit(); the get forms answer 0 for a network never counted.
    static void addVideoShowNum(const std::string& platom);
    static void addVideoClickNum(const std::string& platom);
    static void addInsterstitalShowNum(const std::string& platom);
    static void addInsterstitalClickNum(const std::string& platom);
    static int getVideoShowNum(const std::string& platom);
    static int getVideoClickNum(const std::string& platom);
    static int getInsterstitalShowNum(const std::string& platom);
    static int getInsterstitalClickNum(const std::string& platom);
    // Limits from the "show-click" entry of the network; noLimit when it has
    // none (or, with a warning, when the entry is not two whole numbers).
    static int getLimitVideoShow(const std::string& platom);
    static int getLimitVideoClick(const std::string& platom);
    static int getLimitInsterstitalShow(const std::string& platom);
    static int getLimitInsterstitalClick(const std::string& platom);

    // Stores "id,show-click;...|id,show-click;..." (the networks of the two
    // lists, in order) under "adsLimit" and flushes the preferences.
    static void saveLimit();
    // Deletes "adsLimit", flushes, and starts every listed network from 0.
    static void clearAdsClickNum();

    // Reads an ad configuration: `data` when `state` is 1 (the form of an
    // HTTP text completion), defaultConfig otherwise. A configuration
    // replaces the lists and limits of an earlier one; a network named twice
    // in a list counts once, with its first limit entry. A text that is
    // malformed, too large or not plain ASCII is refused as a whole with one
    // warning, and the lists and limits stay as they were. True when read.
    static bool ParserCustomConfig(int state, const std::string& data);

    // The game shows no banner.
    static void showBanner();
    static void DisBanner();

    // The ad network's events (registered by initAds).
    static void RewardedVideoAdOpenedEvent();
    static void RewardedVideoAvailabilityChangedEvent(bool available);
    static void RewardedVideoAdStartedEvent();
    static void RewardedVideoAdEndedEvent();
    static void RewardedVideoAdRewardedEvent(const std::string& placement);
    static void RewardedVideoAdClosedEvent();
    static void RewardedVideoAdShowFailedEvent(const std::string& error);
    static void RewardedVideoAdClickedEvent(const std::string& placement);
    static void InterstitialAdClickedEvent();
    static void InterstitialAdClosedEvent();

private:
    // The current video has paid its reward: a repeated end event of it
    // pays nothing more. Cleared by the next request.
    static bool isSettled;

    static bool isEditor();
    static bool usesNetworkList();
    static bool mayServe(const std::string& platom, bool video);
    static void showVideo();
    static void setMusicMuted(bool muted);
};
