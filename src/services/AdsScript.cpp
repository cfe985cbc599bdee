#include "services/AdsScript.h"

VideoComplete AdsScript::mVideoCallback;
bool AdsScript::m_hasVideo = false;

void AdsScript::initAds() {}

bool AdsScript::canplayVideo()
{
    if (mVideoCallback && m_hasVideo)
        return false;
    mVideoCallback.clear();
    return true;
}

void AdsScript::RequestVideo(const std::string&)
{
    // No network can serve: the caller hears of the failure at once.
    if (mVideoCallback)
        mVideoCallback(false, "ironsource");
}

void AdsScript::RequestInterstitial() {}
