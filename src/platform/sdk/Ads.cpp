/*
 * Keeps one network pointer and one set of handlers for the process, and sits between the game and
 * the ad network in both directions. A call from the game is traced, then forwarded if a network
 * is installed. An event from the network is traced, then given to the matching handler. The two
 * directions share no state, so raising an event works with no network installed, and handlers can
 * be registered before or after install().
 */
#include "platform/sdk/Ads.h"

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/sdk/AdMediation.h"

namespace engine {

namespace {

AdMediation* network = nullptr;

// Built on first use, so handlers can be registered from any point of the program's start without
// depending on the order in which statics are set up.
AdEvents& handlers()
{
    static AdEvents events;
    return events;
}

// Leaves the record open: the caller adds its own fields and ends with write(). With a network
// installed the "network" field is absent.
Trace::Record call(const char* name)
{
    Trace::Record record = Trace::record("ad");
    record.field("call", name);
    if (!network)
        record.field("network", "none");
    return record;
}

Trace::Record event(const char* name)
{
    Trace::Record record = Trace::record("ad");
    record.field("event", name);
    return record;
}

// A copy runs, so a handler may register other handlers while it runs.
template <class Handler, class... Args>
void deliver(const Handler& handler, const Args&... args)
{
    const Handler copy = handler;
    if (copy)
        copy(args...);
}

} // namespace

void Ads::install(AdMediation* mediation)
{
    network = mediation;
}

AdMediation* Ads::installed()
{
    return network;
}

// Gives the live set, not a copy: a handler assigned through it is used from the next raise on,
// and assigning an empty one drops that event again.
AdEvents& Ads::events()
{
    return handlers();
}

// Traced before the key is checked, so a refused start still leaves a line, with key_given false.
void Ads::start(const std::string& appKey)
{
    call("start").field("key_given", !appKey.empty()).write();
    if (appKey.empty()) {
        Log::warning("ads: no application key is set; the ad network is not started");
        return;
    }
    if (network)
        network->start(appKey);
}

// The network is asked first because the trace line carries its answer. With no network the &&
// stops early and the result is false.
bool Ads::isRewardedVideoAvailable()
{
    const bool available = network && network->isRewardedVideoAvailable();
    call("isRewardedVideoAvailable").field("result", available).write();
    return available;
}

// Traced before it is forwarded, so this line comes ahead of whatever the network traces while
// handling the show.
void Ads::showRewardedVideo()
{
    call("showRewardedVideo").write();
    if (network)
        network->showRewardedVideo();
}

bool Ads::isInterstitialReady()
{
    const bool ready = network && network->isInterstitialReady();
    call("isInterstitialReady").field("result", ready).write();
    return ready;
}

void Ads::showInterstitial()
{
    call("showInterstitial").write();
    if (network)
        network->showInterstitial();
}

void Ads::loadInterstitial()
{
    call("loadInterstitial").write();
    if (network)
        network->loadInterstitial();
}

void Ads::raiseRewardedVideoAdOpened()
{
    event("rewardedVideoAdOpened").write();
    deliver(handlers().rewardedVideoAdOpened);
}

void Ads::raiseRewardedVideoAvailabilityChanged(bool available)
{
    event("rewardedVideoAvailabilityChanged").field("available", available).write();
    deliver(handlers().rewardedVideoAvailabilityChanged, available);
}

void Ads::raiseRewardedVideoAdStarted()
{
    event("rewardedVideoAdStarted").write();
    deliver(handlers().rewardedVideoAdStarted);
}

void Ads::raiseRewardedVideoAdEnded()
{
    event("rewardedVideoAdEnded").write();
    deliver(handlers().rewardedVideoAdEnded);
}

void Ads::raiseRewardedVideoAdRewarded(const std::string& placement)
{
    event("rewardedVideoAdRewarded").field("placement", placement).write();
    deliver(handlers().rewardedVideoAdRewarded, placement);
}

void Ads::raiseRewardedVideoAdClosed()
{
    event("rewardedVideoAdClosed").write();
    deliver(handlers().rewardedVideoAdClosed);
}

void Ads::raiseRewardedVideoAdShowFailed(const std::string& error)
{
    event("rewardedVideoAdShowFailed").field("error", error).write();
    deliver(handlers().rewardedVideoAdShowFailed, error);
}

void Ads::raiseRewardedVideoAdClicked(const std::string& placement)
{
    event("rewardedVideoAdClicked").field("placement", placement).write();
    deliver(handlers().rewardedVideoAdClicked, placement);
}

void Ads::raiseInterstitialAdClicked()
{
    event("interstitialAdClicked").write();
    deliver(handlers().interstitialAdClicked);
}

void Ads::raiseInterstitialAdClosed()
{
    event("interstitialAdClosed").write();
    deliver(handlers().interstitialAdClosed);
}

} // namespace engine
