#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine {

enum class VerificationState { Passed, Failed, Unknown, NotVerified };

// The attribution service of this build: purchase verification and event
// tracking, each call one JSON line in "attribution-events.jsonl" of the data
// folder and one trace line of kind "attribution" (docs/services.md). Main
// thread only; a call from another thread is handed to it.
class Attribution {
public:
    // The verdict on one purchase; nothing is "no state".
    using Verdict = std::optional<VerificationState>;
    using VerifyCallback = std::function<void(Verdict)>;
    using Verifier =
        std::function<Verdict(const std::string& sku, const std::string& token, const std::string& payload)>;

    // Asks for a verdict and calls `done` with it before returning. The
    // verifier of this build asks the simulated store whether it sold `sku`
    // under `token`: passed if so, failed if not, not verified for an empty
    // sku or token.
    static void verifyAndroidPurchase(const std::string& sku, const std::string& token, const std::string& payload,
                                      VerifyCallback done);
    // Tracks one event; an empty token is refused with a warning.
    static void trackEvent(const std::string& eventToken);

    // Replaces the verifier; an empty one restores the store's (tests).
    static void setVerifier(Verifier verifier);
    static std::filesystem::path eventFile();
    static const char* stateName(Verdict verdict);
};

} // namespace engine
