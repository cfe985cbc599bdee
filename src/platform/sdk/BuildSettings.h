#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The keys a build is made with (the ad network's application key, the
// analytics application id and channel, the attribution event tokens, the
// store's developer payload), read once at start from the resource
// "Settings/build" (Settings/build.settings; format in docs/build-settings.md).
//
// A file that is missing or damaged logs one error naming the file and the
// problem (never a value), and then every value reads "": the game runs with
// ads, analytics and attribution off. Values are never logged or traced.
class BuildSettings {
public:
    static constexpr std::string_view resourcePath = "Settings/build";

    // Reads the resource; false (error logged) when it is missing or damaged.
    static bool load();
    // Reads this file instead; the same checks and messages.
    static bool loadFile(const std::filesystem::path& file);
    // Back to "not loaded": every value "".
    static void reset();
    static bool loaded();

    static const std::string& adAppKey();
    static const std::string& analyticsAppId();
    static const std::string& analyticsChannel();
    // The attribution event token tracked for a purchase verification that
    // passed, failed, ended unknown, or did not verify (or gave no state).
    static const std::string& tokenPurchasePassed();
    static const std::string& tokenPurchaseFailed();
    static const std::string& tokenPurchaseUnknown();
    static const std::string& tokenPurchaseNotVerified();
    // The decimal developer-payload number sent with purchase verifications.
    static const std::string& developerPayload();

    // `text` with the values that identify this build to outside services
    // (the ad key, the analytics application id) replaced by "<ads.appKey>"
    // and "<analytics.appId>", for anything that goes to the log, the trace
    // or a local record.
    static std::string redact(std::string text);
};

} // namespace engine
