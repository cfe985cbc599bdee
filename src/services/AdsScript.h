#pragma once
#include "services/VideoComplete.h"

#include <string>

// The ad manager: rewarded videos and interstitials behind a few static
// calls. Scaffold: no ad network is attached yet, so no video can be shown
// and every request fails at once through the completion.
class AdsScript {
public:
    static VideoComplete mVideoCallback;
    static bool m_hasVideo;

    static void initAds();
    // False while a video is running for someone; otherwise drops any
    // leftover completion handlers and answers true.
    static bool canplayVideo();
    static void RequestVideo(const std::string& platom = "");
    static void RequestInterstitial();
};
