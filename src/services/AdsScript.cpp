/*
 * Decides whether a rewarded video or an interstitial may be shown, shows it, and turns the ad
 * network's events into an answer through mVideoCallback. ParserCustomConfig fills the network
 * lists and limits; mayServe compares those limits with counters kept per network, which are saved
 * to the preferences at each count. Reward and close may arrive in either order: the first is
 * remembered in isgetreward or isclose, the second pays, and isSettled stops a repeat. The state
 * is static and shared by all callers, and initAds must run before ad events can reach these
 * handlers.
 */
#include "services/AdsScript.h"

#include "audio/AudioManager.h"
#include "localization/Language.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/prefs/Preferences.h"
#include "platform/sdk/Ads.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>

namespace {

// The one network id whose ads the game can show.
const char* const servingNetwork = "ironsource";
// What an editor run reports as the network of its instant reward.
const char* const editorNetwork = "admob";
// What a video shown outside the ad network reports.
const char* const outsideNetwork = "tt";
// Holds the counters as text; saveLimit writes it and clearAdsClickNum deletes it.
const char* const prefsKey = "adsLimit";

// Keeps empty parts: "a,,b" gives "a", "" and "b", and an empty text gives one empty part. The
// parts are views into the text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos)
            return parts;
        from = at + 1;
    }
}

// A whole non-negative decimal number that fits an int, nothing else.
std::optional<int> wholeNumber(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    int value = 0;
    // from_chars skips no spaces, takes no plus sign and ignores the locale. In "12x" it stops
    // before the x, so end is not the end of the text and the number is refused; a value too large
    // for an int comes back as an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// A default Limit restricts neither shows nor clicks; limitOf returns it for networks without a
// usable entry.
struct Limit {
    int show = AdsScript::noLimit;
    int click = AdsScript::noLimit;
};

// "show-click", two whole numbers.
std::optional<Limit> parseLimit(std::string_view entry)
{
    // Splits at the first dash: "5-3" is 5 shows and 3 clicks. "5-3-1" fails because "3-1" is not
    // a number, and "-5" because nothing stands before the dash.
    const std::size_t dash = entry.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const auto show = wholeNumber(entry.substr(0, dash));
    const auto click = wholeNumber(entry.substr(dash + 1));
    if (!show || !click)
        return std::nullopt;
    return Limit{*show, *click};
}

Limit limitOf(const std::map<std::string, std::string>& limits, const std::string& platom)
{
    const auto it = limits.find(platom);
    if (it == limits.end())
        return {};
    const auto limit = parseLimit(it->second);
    // A malformed entry is logged and then treated as no limit, so it does not block the network.
    if (!limit) {
        engine::Log::warning("ad limits: the entry of " + platom + " is not show-click; it has no limit");
        return {};
    }
    return *limit;
}

int countOf(const std::map<std::string, int>& counts, const std::string& platom)
{
    // Uses find and not operator[], so asking for a count adds no entry to the map.
    const auto it = counts.find(platom);
    return it == counts.end() ? 0 : it->second;
}

void addOne(std::map<std::string, int>& counts, const std::string& platom)
{
    int& count = counts[platom];
    // Stops at INT_MAX, because overflowing a signed int is undefined behaviour.
    if (count < INT_MAX)
        ++count;
    // Saved at each count, so the limits still hold if the program is killed afterwards.
    AdsScript::saveLimit();
}

// The text as it may go to the log: printable ASCII, other bytes as \xNN,
// cut after `keep` characters.
std::string shown(std::string_view text, std::size_t keep = 200)
{
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < keep; ++i) {
        // Through unsigned char, since a plain char may be signed and a byte such as 0xe9 would
        // then be negative and print as more than two digits.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            // Room for the backslash, the x, two digits and the terminating zero.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    // keep counts bytes of the input, not of the output: 200 escaped bytes make 800 characters.
    // The suffix gives the full size, so a cut text can be told from a short one.
    if (text.size() > keep)
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

// What a configuration yields before it replaces the ad manager's own.
struct Config {
    std::vector<std::string> videos;
    std::vector<std::string> interstitials;
    std::map<std::string, std::string> videoLimits;
    std::map<std::string, std::string> interstitialLimits;
};

// Reads "networks:weights|limits", where each part holds up to three lists separated by ';'. For
// example "a,b;c:2,1;1|9-3,8-2;7-1" gives the videos a (9 shows, 3 clicks) and b (8, 2), and the
// interstitial c (7, 1). Reading stops at the first problem, and the caller must then discard the
// Config.
class ConfigReader {
public:
    // Empty when the text was read; else the problem.
    std::string read(std::string_view text, Config& out)
    {
        // Tested first, so the passes below work on a text of bounded size.
        if (text.size() > AdsScript::maxConfigBytes)
            return "too large (" + std::to_string(text.size()) + " bytes, at most " +
                   std::to_string(AdsScript::maxConfigBytes) + ")";
        if (text.empty())
            return "empty";
        for (const char c : text) {
            const unsigned char byte = static_cast<unsigned char>(c);
            // The range begins after the space, so "a, b" is refused as well.
            if (byte < 0x21 || byte > 0x7e)
                return "holds a byte that is not printable ASCII (\\x" + hex(byte) + ")";
        }
        const auto sections = split(text, '|');
        if (sections.size() != 2)
            return "needs a network section and a limits section separated by one '|'";
        // A third field after the weights is accepted but not read.
        const auto fields = split(sections[0], ':');
        if (fields.size() < 2 || fields.size() > 3)
            return "the network section needs the network lists and the weights separated by ':'";
        std::vector<std::vector<std::string>> networks;
        if (std::string problem = readNetworks(fields[0], networks); !problem.empty())
            return problem;
        std::vector<bool> weighted;
        if (std::string problem = readWeights(fields[1], weighted); !problem.empty())
            return problem;
        std::vector<std::vector<Limit>> limits;
        // "null" means no limits at all: the vector stays empty, which take has to test before it
        // indexes.
        if (sections[1] != "null") {
            if (std::string problem = readLimits(sections[1], limits); !problem.empty())
                return problem;
        }
        // A list counts only when its weights are given.
        take(0, networks, weighted, limits, out.videos, out.videoLimits);
        // List 0 holds the videos and list 1 the interstitials. A third list is checked by the
        // readers but not taken.
        take(1, networks, weighted, limits, out.interstitials, out.interstitialLimits);
        return {};
    }

private:
    static std::string hex(unsigned char byte)
    {
        char text[3];
        std::snprintf(text, sizeof text, "%02x", byte);
        return text;
    }

    // Up to three lists separated by ';' (a list left out is empty).
    static std::string lists(std::string_view text, const char* what, std::vector<std::string_view>& out)
    {
        out = split(text, ';');
        // Counted before the resize, which would otherwise drop a fourth list without a word.
        if (out.size() > 3)
            return std::string(what) + " hold more than three lists";
        // Pads with empty lists, so "a;b" becomes "a", "b" and "", and the readers can index 0 to
        // 2 without a test.
        out.resize(3);
        return {};
    }

    static std::string readNetworks(std::string_view text, std::vector<std::vector<std::string>>& out)
    {
        std::vector<std::string_view> parts;
        if (std::string problem = lists(text, "the network lists", parts); !problem.empty())
            return problem;
        out.assign(3, {});
        for (std::size_t i = 0; i < 3; ++i) {
            // A list may be empty, but an id inside a list may not: "a,,b" or a trailing comma
            // refuses the whole configuration.
            if (parts[i].empty())
                continue;
            const auto ids = split(parts[i], ',');
            if (ids.size() > AdsScript::maxNetworks)
                return "a network list names more than " + std::to_string(AdsScript::maxNetworks) + " networks";
            for (const auto id : ids) {
                if (id.empty())
                    return "a network list has an empty network id";
                out[i].emplace_back(id);
            }
        }
        return {};
    }

    static std::string readWeights(std::string_view text, std::vector<bool>& weighted)
    {
        std::vector<std::string_view> parts;
        if (std::string problem = lists(text, "the weights", parts); !problem.empty())
            return problem;
        weighted.assign(3, false);
        for (std::size_t i = 0; i < 3; ++i) {
            if (parts[i].empty())
                continue;
            const auto numbers = split(parts[i], ',');
            if (numbers.size() > AdsScript::maxNetworks)
                return "a weight list has more than " + std::to_string(AdsScript::maxNetworks) + " weights";
            for (const auto number : numbers) {
                // The number is checked and then dropped. What counts is that the list has
                // weights, so "3,2,1" and "1" have the same effect.
                if (!wholeNumber(number))
                    return "the weight '" + std::string(number) + "' is not a whole number";
            }
            weighted[i] = true;
        }
        return {};
    }

    static std::string readLimits(std::string_view text, std::vector<std::vector<Limit>>& out)
    {
        std::vector<std::string_view> parts;
        if (std::string problem = lists(text, "the limits", parts); !problem.empty())
            return problem;
        out.assign(3, {});
        for (std::size_t i = 0; i < 3; ++i) {
            if (parts[i].empty())
                continue;
            const auto entries = split(parts[i], ',');
            if (entries.size() > AdsScript::maxNetworks)
                return "a limit list has more than " + std::to_string(AdsScript::maxNetworks) + " entries";
            for (const auto entry : entries) {
                const auto limit = parseLimit(entry);
                if (!limit)
                    return "the limit '" + std::string(entry) + "' is not show-click (two whole numbers)";
                // Limits go by position: the second entry belongs to the second network of the
                // same list. The pairing happens in take.
                out[i].push_back(*limit);
            }
        }
        return {};
    }

    static void take(std::size_t list, const std::vector<std::vector<std::string>>& networks,
                     const std::vector<bool>& weighted, const std::vector<std::vector<Limit>>& limits,
                     std::vector<std::string>& ids, std::map<std::string, std::string>& limitTexts)
    {
        // For "a,b;c:1,1|null" the second list has no weights, so c is not taken.
        if (!weighted[list])
            return;
        std::set<std::string> seen;
        for (std::size_t i = 0; i < networks[list].size(); ++i) {
            const std::string& id = networks[list][i];
            // The first mention of a network wins. The index still counts the repeats, which keeps
            // the limits aligned: the networks a, a, b with 5-1, 6-1, 7-1 give a 5-1 and b 7-1.
            if (!seen.insert(id).second)
                continue;
            ids.push_back(id);
            // The emptiness test must come first, as limits[list] does not exist after "null".
            // Networks beyond the end of the limit list get no entry and so no limit.
            if (!limits.empty() && i < limits[list].size()) {
                const Limit& limit = limits[list][i];
                // Written in the form parseLimit reads back later; "007-1" is stored as "7-1".
                limitTexts[id] = std::to_string(limit.show) + "-" + std::to_string(limit.click);
            }
        }
    }
};

std::string counterText(const std::vector<std::string>& networks, const std::map<std::string, int>& shows,
                        const std::map<std::string, int>& clicks)
{
    std::string text;
    for (std::size_t i = 0; i < networks.size(); ++i) {
        if (i > 0)
            text += ";";
        // One entry reads "ironsource,3-1" for 3 shows and 1 click. A network never counted is
        // written as 0-0.
        text += networks[i] + "," + std::to_string(countOf(shows, networks[i])) + "-" +
                std::to_string(countOf(clicks, networks[i]));
    }
    return text;
}

} // namespace

// Read by the same ConfigReader as a delivered configuration, so an edit has to keep its format; a
// mistake would make ParserCustomConfig return false for the default too.
const char* const AdsScript::defaultConfig =
    "admob,ironsource,toutiao;admob,ironsource,toutiao;admob:3,2,1;3,2,1;1:1|100000-100000,100000-100000,100000-100000;"
    "100000-100000,100000-100000,100000-100000;100000-100000";

// Holds the answer to a requested video. Whoever adds a callback also clears it after being
// answered.
VideoComplete AdsScript::mVideoCallback;
std::vector<std::string> AdsScript::mVedioList;
std::vector<std::string> AdsScript::mInstlList;
std::map<std::string, std::string> AdsScript::mLimitVideo;
std::map<std::string, std::string> AdsScript::mLimitInstersitil;
// True from showVideo until the video ends, pays, closes or fails. The settlement screen reads it
// to ignore the back key meanwhile.
bool AdsScript::m_hasVideo = false;
// The next three describe the current request: the reward came before the close, the close came
// before the reward, the reward has been paid. RequestVideo resets them together.
bool AdsScript::isgetreward = false;
bool AdsScript::isclose = false;
bool AdsScript::isSettled = false;
std::map<std::string, int> AdsScript::mVideoClickNum;
std::map<std::string, int> AdsScript::mVideoShowNum;
std::map<std::string, int> AdsScript::mInterstitalShowNum;
std::map<std::string, int> AdsScript::mInterstitalClickNum;

bool AdsScript::isEditor()
{
    const engine::DevicePlatform platform = engine::Platform::platform();
    return platform == engine::DevicePlatform::WindowsEditor || platform == engine::DevicePlatform::OSXEditor;
}

// Both conditions must hold. Elsewhere the configured lists do not choose a network and
// servingNetwork is asked directly, though its configured limits still apply.
bool AdsScript::usesNetworkList()
{
    return Language::getLanguageCode() == "zh_CN" &&
           engine::Platform::platform() == engine::DevicePlatform::IPhonePlayer;
}

void AdsScript::setMusicMuted(bool muted)
{
    // Before a music source exists there is nothing to mute.
    if (engine::AudioSource* music = AudioManager::m_defaultPlayer.get())
        music->setMute(muted);
}

void AdsScript::initSdk(const std::string& appKey)
{
    // On other platforms the call returns without starting the network.
    if (engine::Platform::platform() != engine::DevicePlatform::Android)
        return;
    engine::Ads::start(appKey);
}

void AdsScript::initAds()
{
    // The handlers are static, so no object has to live as long as the events. Calling this again
    // stores the same handlers once more.
    engine::AdEvents& events = engine::Ads::events();
    events.rewardedVideoAdOpened = &RewardedVideoAdOpenedEvent;
    events.rewardedVideoAvailabilityChanged = &RewardedVideoAvailabilityChangedEvent;
    events.rewardedVideoAdStarted = &RewardedVideoAdStartedEvent;
    events.rewardedVideoAdEnded = &RewardedVideoAdEndedEvent;
    events.rewardedVideoAdRewarded = &RewardedVideoAdRewardedEvent;
    events.rewardedVideoAdClosed = &RewardedVideoAdClosedEvent;
    events.rewardedVideoAdShowFailed = &RewardedVideoAdShowFailedEvent;
    events.rewardedVideoAdClicked = &RewardedVideoAdClickedEvent;
    events.interstitialAdClicked = &InterstitialAdClickedEvent;
    events.interstitialAdClosed = &InterstitialAdClosedEvent;
}

bool AdsScript::canplayVideo()
{
    if (mVideoCallback && m_hasVideo)
        return false;
    // More than a question: unless a video is on with a callback waiting, it drops leftover
    // callbacks from an earlier request. Callers must therefore ask first and add their own
    // callback afterwards.
    mVideoCallback.clear();
    return true;
}

bool AdsScript::mayServe(const std::string& platom, bool video)
{
    // Shows and clicks must both be below their limits. With a limit of 3 shows, counts of 0, 1
    // and 2 pass and 3 does not; a limit of 0 blocks the network.
    if (video)
        return getVideoShowNum(platom) < getLimitVideoShow(platom) &&
               getVideoClickNum(platom) < getLimitVideoClick(platom);
    return getInsterstitalClickNum(platom) < getLimitInsterstitalClick(platom) &&
           getInsterstitalShowNum(platom) < getLimitInsterstitalShow(platom);
}

void AdsScript::showVideo()
{
    engine::Ads::showRewardedVideo();
    // The music stays muted until the close or the failure event lifts it.
    setMusicMuted(true);
    m_hasVideo = true;
}

void AdsScript::RequestVideo(const std::string&)
{
    // An editor run shows no video and pays at once, within this call.
    if (isEditor()) {
        if (mVideoCallback)
            mVideoCallback(true, editorNetwork);
        return;
    }
    // Cleared before anything is shown; otherwise a reward or close left from the previous video
    // could pay for this one.
    isgetreward = false;
    isclose = false;
    isSettled = false;
    if (!usesNetworkList()) {
        if (mayServe(servingNetwork, true) && engine::Ads::isRewardedVideoAvailable()) {
            showVideo();
            return;
        }
    } else {
        // Walks a copy, so the loop holds even if mVedioList is replaced during it. Only
        // servingNetwork can pass the test, so the other ids in the list are passed over.
        for (const std::string& network : std::vector<std::string>(mVedioList)) {
            if (mayServe(network, true) && network == servingNetwork && engine::Ads::isRewardedVideoAvailable()) {
                showVideo();
                return;
            }
        }
    }
    // No video could be shown: the caller hears false before RequestVideo returns.
    if (mVideoCallback)
        mVideoCallback(false, servingNetwork);
}

void AdsScript::RequestInterstitial()
{
    if (isEditor())
        return;
    if (!usesNetworkList()) {
        if (mayServe(servingNetwork, false)) {
            engine::Ads::showInterstitial();
            // Loads another one straight away, for a later request.
            engine::Ads::loadInterstitial();
        }
        return;
    }
    // As with the videos, only servingNetwork can match. Nothing is reported when no interstitial
    // is shown.
    for (const std::string& network : std::vector<std::string>(mInstlList)) {
        if (mayServe(network, false) && network == servingNetwork && engine::Ads::isInterstitialReady()) {
            engine::Ads::showInterstitial();
            return;
        }
    }
}

void AdsScript::VideoRewardCallback(bool getreward)
{
    // The state is put back before the callback runs, so a callback that asks canplayVideo for
    // another video is not refused.
    setMusicMuted(false);
    m_hasVideo = false;
    if (mVideoCallback)
        mVideoCallback(getreward, outsideNetwork);
}

void AdsScript::addVideoShowNum(const std::string& platom)
{
    addOne(mVideoShowNum, platom);
}

void AdsScript::addVideoClickNum(const std::string& platom)
{
    addOne(mVideoClickNum, platom);
}

void AdsScript::addInsterstitalShowNum(const std::string& platom)
{
    addOne(mInterstitalShowNum, platom);
}

void AdsScript::addInsterstitalClickNum(const std::string& platom)
{
    addOne(mInterstitalClickNum, platom);
}

int AdsScript::getVideoShowNum(const std::string& platom)
{
    return countOf(mVideoShowNum, platom);
}

int AdsScript::getVideoClickNum(const std::string& platom)
{
    return countOf(mVideoClickNum, platom);
}

int AdsScript::getInsterstitalShowNum(const std::string& platom)
{
    return countOf(mInterstitalShowNum, platom);
}

int AdsScript::getInsterstitalClickNum(const std::string& platom)
{
    return countOf(mInterstitalClickNum, platom);
}

int AdsScript::getLimitVideoShow(const std::string& platom)
{
    return limitOf(mLimitVideo, platom).show;
}

int AdsScript::getLimitVideoClick(const std::string& platom)
{
    return limitOf(mLimitVideo, platom).click;
}

int AdsScript::getLimitInsterstitalShow(const std::string& platom)
{
    return limitOf(mLimitInstersitil, platom).show;
}

int AdsScript::getLimitInsterstitalClick(const std::string& platom)
{
    return limitOf(mLimitInstersitil, platom).click;
}

void AdsScript::saveLimit()
{
    // Videos stand before the '|', interstitials after it, for example
    // "ironsource,3-1|ironsource,2-0". Only networks in the current lists are written.
    const std::string text = counterText(mVedioList, mVideoShowNum, mVideoClickNum) + "|" +
                             counterText(mInstlList, mInterstitalShowNum, mInterstitalClickNum);
    engine::Preferences::setString(prefsKey, text);
    engine::Preferences::flush();
}

void AdsScript::clearAdsClickNum()
{
    // The stored text and the counters in memory go together; otherwise the next saveLimit would
    // write the old numbers back.
    engine::Preferences::deleteKey(prefsKey);
    engine::Preferences::flush();
    mVideoShowNum.clear();
    mVideoClickNum.clear();
    mInterstitalShowNum.clear();
    mInterstitalClickNum.clear();
    // A zero entry reads the same as a missing one, because countOf returns 0 for both.
    for (const std::string& network : mVedioList) {
        mVideoShowNum[network] = 0;
        mVideoClickNum[network] = 0;
    }
    for (const std::string& network : mInstlList) {
        mInterstitalShowNum[network] = 0;
        mInterstitalClickNum[network] = 0;
    }
}

bool AdsScript::ParserCustomConfig(int state, const std::string& data)
{
    engine::Log::info("ad configuration: " + shown(data));
    // Only state 1 uses the delivered text; for another state data is logged but defaultConfig is
    // read.
    const std::string_view text = state == 1 ? std::string_view(data) : std::string_view(defaultConfig);
    // Filled apart from the live lists, so a text that fails halfway changes nothing.
    Config config;
    const std::string problem = ConfigReader().read(text, config);
    if (!problem.empty()) {
        engine::Log::warning("ad configuration: " + problem + "; the ad networks and limits stay as they were");
        return false;
    }
    // The four move together after a successful read, so the limits belong to the lists beside
    // them. The counters are kept: shows already counted still weigh against the new limits.
    mVedioList = std::move(config.videos);
    mInstlList = std::move(config.interstitials);
    mLimitVideo = std::move(config.videoLimits);
    mLimitInstersitil = std::move(config.interstitialLimits);
    return true;
}

void AdsScript::showBanner() {}

void AdsScript::DisBanner() {}

void AdsScript::RewardedVideoAdOpenedEvent() {}

void AdsScript::RewardedVideoAvailabilityChangedEvent(bool) {}

void AdsScript::RewardedVideoAdStartedEvent() {}

void AdsScript::RewardedVideoAdEndedEvent()
{
    // The end alone neither pays nor unmutes; the reward and close events do that.
    m_hasVideo = false;
}

void AdsScript::RewardedVideoAdRewardedEvent(const std::string&)
{
    m_hasVideo = false;
    if (isSettled)
        return;
    // The reward came after the close, so both halves are here and it pays. Otherwise it is only
    // remembered, and the close event pays.
    if (mVideoCallback && isclose) {
        isSettled = true;
        mVideoCallback(true, servingNetwork);
    } else {
        isgetreward = true;
    }
}

void AdsScript::RewardedVideoAdClosedEvent()
{
    m_hasVideo = false;
    if (isSettled) {
        // A repeated close of a video already paid.
    } else if (mVideoCallback && isgetreward) {
        // Set before the callback runs, so a further reward or close event for this video finds it
        // settled.
        isSettled = true;
        mVideoCallback(true, servingNetwork);
    } else {
        // Closed with no reward so far. No answer is given yet, as the reward event may still
        // follow and pay.
        isclose = true;
    }
    setMusicMuted(false);
    // A show is counted at the close, so a video that fails to show uses up none of the limit.
    addVideoShowNum(servingNetwork);
}

void AdsScript::RewardedVideoAdShowFailedEvent(const std::string& error)
{
    m_hasVideo = false;
    setMusicMuted(false);
    // With no callback waiting, nobody is answered and the error is not logged.
    if (mVideoCallback) {
        mVideoCallback(false, servingNetwork);
        // The error text comes from outside the game, so it goes through shown, which escapes and
        // shortens it.
        engine::Log::info(shown(error));
    }
}

void AdsScript::RewardedVideoAdClickedEvent(const std::string&)
{
    // Counts towards the click limit in mayServe, so clicks can block further videos even while
    // shows remain.
    addVideoClickNum(servingNetwork);
}

void AdsScript::InterstitialAdClickedEvent()
{
    addInsterstitalClickNum(servingNetwork);
}

void AdsScript::InterstitialAdClosedEvent()
{
    // Counted at the close, as for the videos.
    addInsterstitalShowNum(servingNetwork);
}
