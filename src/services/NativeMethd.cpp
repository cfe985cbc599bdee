/*
 * Routes device features to the Android host or the iPhone bridge by the platform found at each
 * call, passes analytics calls on to the live AnalyticsUtils, and handles the store's purchase
 * updates. The purchase path runs on the main thread: a failure becomes a toast, while the
 * purchases of a good update are checked against the tokens seen so far, consumed and handed to
 * attribution, whose verdict comes back through trackVerdict. A message to the main camera ends
 * the update. The token set is the only state kept here.
 */
#include "services/NativeMethd.h"

#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/sdk/AndroidHost.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/BuildSettings.h"
#include "platform/sdk/MainThreadQueue.h"
#include "services/AnalyticsUtils.h"
#include "services/AndroidBilling.h"
#include "services/AndroidUtil.h"
#include "services/CameraMessage.h"
#include "services/IOSBrige.h"

// Lives in memory only, so after a restart a token counts as new again. The purchase handler
// touches it after its hop to the main thread, which is why it needs no lock there.
std::set<std::string> NativeMethd::handledTokens_;

namespace {

using engine::AndroidHost;
using engine::AndroidRef;

bool android()
{
    return engine::Platform::platform() == engine::DevicePlatform::Android;
}
bool iphone()
{
    return engine::Platform::platform() == engine::DevicePlatform::IPhonePlayer;
}

// Static methods of the class of the object in the host activity class's "sContext".
AndroidRef contextClass()
{
    const AndroidRef activityClass = AndroidHost::callAs<AndroidRef>(AndroidUtil::acitivity(), "getClass");
    const engine::AndroidValue context = AndroidHost::getStatic(activityClass, "sContext");
    // The field's value is a variant: get_if gives null when it is missing or holds something
    // other than an object, and the getClass call below then gets a null target instead of a bad
    // read.
    const auto* object = std::get_if<AndroidRef>(&context);
    return AndroidHost::callAs<AndroidRef>(object ? *object : nullptr, "getClass");
}

void trackVerdict(engine::Attribution::Verdict verdict)
{
    using engine::BuildSettings;
    using engine::VerificationState;
    // Starts from the "not verified" token, so a verdict that matches none of the three cases
    // below is still tracked under it.
    const std::string* token = &BuildSettings::tokenPurchaseNotVerified();
    if (verdict == VerificationState::Passed)
        token = &BuildSettings::tokenPurchasePassed();
    else if (verdict == VerificationState::Failed)
        token = &BuildSettings::tokenPurchaseFailed();
    else if (verdict == VerificationState::Unknown)
        token = &BuildSettings::tokenPurchaseUnknown();
    // Without the build settings attribution is off.
    if (!token->empty())
        engine::Attribution::trackEvent(*token);
}

} // namespace

void NativeMethd::showMobileToast(const std::string& str)
{
    if (android())
        AndroidUtil::Toast(str);
}

void NativeMethd::vibrate(int times)
{
    if (!android())
        return;
    // Looks for the method on the activity's own class, while Rate and showExitGameDialog use the
    // class of the object in "sContext". The host must declare each method on the matching class.
    const AndroidRef activityClass = AndroidHost::callAs<AndroidRef>(AndroidUtil::acitivity(), "getClass");
    AndroidHost::callStatic(activityClass, "vibrate", {times});
}

void NativeMethd::Rate()
{
    if (android()) {
        AndroidHost::callStatic(contextClass(), "Rate");
    } else if (iphone()) {
        if (IOSBrige* bridge = IOSBrige::mInstance())
            bridge->requestRate();
    }
}

void NativeMethd::showExitGameDialog()
{
    if (android())
        AndroidHost::callStatic(contextClass(), "showExitGameDialog");
}

void NativeMethd::onEvent(const std::string& key, const std::string& param)
{
    // Logged before the instance check, so the line appears even when no AnalyticsUtils is live to
    // receive the event.
    engine::Log::info(key + ":" + param);
    if (AnalyticsUtils* analytics = AnalyticsUtils::m_Instance())
        analytics->OnEvent(key, param);
}

void NativeMethd::EventLevel(int level)
{
    if (AnalyticsUtils* analytics = AnalyticsUtils::m_Instance())
        analytics->EventLevel(level);
}

void NativeMethd::onPurchase(const std::string& items, int num, float price)
{
    if (AnalyticsUtils* analytics = AnalyticsUtils::m_Instance())
        analytics->onPurchase(items, num, price);
}

void NativeMethd::onUse(const std::string& items, int num)
{
    if (AnalyticsUtils* analytics = AnalyticsUtils::m_Instance())
        analytics->onUse(items, num);
}

void NativeMethd::onTdReward(const std::string& describ, int num)
{
    if (AnalyticsUtils* analytics = AnalyticsUtils::m_Instance())
        analytics->onTdReward(describ, num);
}

void NativeMethd::onMissionBegin(const std::string& levelid)
{
    if (AnalyticsUtils* analytics = AnalyticsUtils::m_Instance())
        analytics->onMissionBegin(levelid);
}

void NativeMethd::onMissionSuccess(const std::string& level)
{
    if (AnalyticsUtils* analytics = AnalyticsUtils::m_Instance())
        analytics->onMissionSuccess(level);
}

void NativeMethd::onMissionFaild(const std::string& level, const std::string& type)
{
    if (AnalyticsUtils* analytics = AnalyticsUtils::m_Instance())
        analytics->onMissionFaild(level, type);
}

std::string NativeMethd::purchaseFailureText(int state)
{
    // The reason is appended to a fixed start: state 2 gives "Sorry failed to buy:Network
    // connection is down", while a state without a case, such as 1 or 7, gives just "Sorry failed
    // to buy".
    std::string text = "Sorry failed to buy";
    switch (state) {
    case 2: text += ":Network connection is down"; break;
    case 3: text += ":Billing API version is not supported for the type requested"; break;
    case 4: text += ":Requested product is not available for purchase"; break;
    case 5: text += ":Please contact the developer"; break;
    default: break;
    }
    return text;
}

void NativeMethd::onPauchesComplete(int state, AndroidRef purchases)
{
    // The log, the attribution record and the camera belong to the main thread.
    if (!engine::MainThreadQueue::isMainThread()) {
        // Captures by value, because the caller's arguments are gone by the time the main thread
        // runs this. The second entry passes the thread check and does the work.
        engine::MainThreadQueue::post([state, purchases] { onPauchesComplete(state, purchases); });
        return;
    }
    engine::Log::info("onPauchesComplete:" + std::to_string(state));
    // A state of 0 with a null list also ends here. It has no reason text of its own, so the toast
    // is the bare "Sorry failed to buy".
    if (state != 0 || !purchases) {
        if (android())
            AndroidUtil::Toast(purchaseFailureText(state));
        return;
    }
    const std::string& payload = engine::BuildSettings::developerPayload();
    const int size = AndroidHost::callAs<int>(purchases, "size");
    for (int i = 0; i < size; ++i) {
        const AndroidRef purchase = AndroidHost::callAs<AndroidRef>(purchases, "get", {i});
        if (!purchase)
            continue;
        const std::string token = AndroidHost::callAs<std::string>(purchase, "getPurchaseToken");
        // insert reports false when the token is already in the set, so one test both looks it up
        // and remembers it. If the tokens are "a", "b", "a", the third purchase is skipped. An
        // empty token cannot identify a purchase, so it is neither stored nor taken for a repeat.
        if (!token.empty() && !handledTokens_.insert(token).second) {
            engine::Log::warning("billing: a purchase delivered again is not handled twice");
            continue;
        }
        AndroidBilling::consumeAsync(purchase);
        const std::string sku = AndroidHost::callAs<std::string>(purchase, "getSku");
        engine::Attribution::verifyAndroidPurchase(sku, token, payload, trackVerdict);
    }
    // Sent once after the loop for the whole update, not once per purchase. The verdicts arrive
    // through their own callback, so this message says nothing about them.
    CameraMessage::send("PurchasesFinished", payload + ",1");
}
