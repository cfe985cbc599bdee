/*
 * Answers purchase checks from the simulated store's sales and writes each check and each tracked
 * event as a JSON line. Calls from another thread are posted to the main thread and start again
 * there, because EventRecord may be used on the main thread only. A verifier that has been set
 * takes the place of the store's answer, and the record is written before the callback hears the
 * verdict.
 */
#include "platform/sdk/Attribution.h"

#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/sdk/AndroidHost.h"
#include "standins/AndroidHostSimulator.h"
#include "standins/EventRecord.h"
#include "platform/sdk/MainThreadQueue.h"

namespace engine {
namespace {

Attribution::Verifier& verifier()
{
    static Attribution::Verifier v;
    return v;
}

Attribution::Verdict storeVerdict(const std::string& sku, const std::string& token, const std::string&)
{
    // With no sku or no token there is nothing to look up, which is kept apart from a purchase the
    // store did not sell.
    if (sku.empty() || token.empty())
        return VerificationState::NotVerified;
    return AndroidHostSimulator::storeSold(sku, token) ? VerificationState::Passed : VerificationState::Failed;
}

} // namespace

void Attribution::verifyAndroidPurchase(const std::string& sku, const std::string& token, const std::string& payload,
                                        VerifyCallback done)
{
    if (!MainThreadQueue::isMainThread()) {
        // The lambda copies its arguments, so the caller's strings may be gone when the main
        // thread runs the call.
        MainThreadQueue::post([=] { verifyAndroidPurchase(sku, token, payload, done); });
        return;
    }
    // An empty verifier, which is also the state at start, falls back to the simulated store.
    const Verdict verdict = verifier() ? verifier()(sku, token, payload) : storeVerdict(sku, token, payload);
    EventRecord("attribution", eventFile(), "verifyAndroidPurchase")
        .arg("sku", sku)
        .arg("token", AndroidHostSimulator::maskToken(token))
        .arg("payload", payload)
        .arg("state", stateName(verdict))
        .write();
    if (done)
        done(verdict);
}

void Attribution::trackEvent(const std::string& eventToken)
{
    if (!MainThreadQueue::isMainThread()) {
        MainThreadQueue::post([=] { trackEvent(eventToken); });
        return;
    }
    if (eventToken.empty()) {
        Log::warning("attribution: an event without a token is not tracked");
        return;
    }
    EventRecord("attribution", eventFile(), "trackEvent").arg("token", eventToken).write();
}

void Attribution::setVerifier(Verifier v)
{
    verifier() = std::move(v);
}

std::filesystem::path Attribution::eventFile()
{
    return Platform::persistentDataPath() / "attribution-events.jsonl";
}

const char* Attribution::stateName(Verdict verdict)
{
    // A verifier may give no verdict at all.
    if (!verdict)
        return "none";
    switch (*verdict) {
    case VerificationState::Passed: return "passed";
    case VerificationState::Failed: return "failed";
    case VerificationState::Unknown: return "unknown";
    case VerificationState::NotVerified: return "notVerified";
    }
    return "none";
}

} // namespace engine
