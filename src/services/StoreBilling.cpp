/*
 * Drives the store's billing client through calls to the Android host. StartSetup has to come
 * first: it builds the client and opens the connection, whose result is posted to the main thread,
 * where setupFinished raises the ready flag and consumes the purchases still owned. After that pay
 * launches the purchase flow, and its outcome comes back through the listener given when the
 * client was built. The client reference and the ready flag are shared by all these steps and
 * belong to the main thread.
 */
#include "services/StoreBilling.h"

#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/sdk/AndroidHost.h"
#include "platform/sdk/MainThreadQueue.h"
#include "services/AndroidUtil.h"
#include "services/BillingClientStateListener.h"
#include "services/ConsumeResponseListener.h"

namespace {

using engine::AndroidHost;
using engine::AndroidRef;

bool android()
{
    return engine::Platform::platform() == engine::DevicePlatform::Android;
}

} // namespace

void StoreBilling::StartSetup(PurchasesUpdatedListener::Callback PurchasesListener)
{
    // The flag is raised only by a successful connection, so after a failed one StartSetup can be
    // called again to retry.
    if (!android() || m_isClientReady)
        return;
    // A retry reuses the client built earlier. The listener was fixed at that build, so the
    // PurchasesListener passed to a later call is dropped.
    if (!m_billingClient) {
        AndroidRef builder =
            AndroidHost::callStaticAs<AndroidRef>(AndroidUtil::GetClass("com.android.billingclient.api.BillingClient"),
                                                  "newBuilder", {AndroidUtil::acitivity()});
        builder = AndroidHost::callAs<AndroidRef>(builder, "setListener",
                                                  {PurchasesUpdatedListener(std::move(PurchasesListener)).proxy()});
        m_billingClient = AndroidHost::callAs<AndroidRef>(builder, "build");
        // The member stays null when the build fails, so the next StartSetup builds from the
        // start.
        if (!m_billingClient)
            return;
    }
    // This object lives as long as the process (a static of its owner).
    const BillingClientStateListener listener(
        [this](int result) { engine::MainThreadQueue::post([this, result] { setupFinished(result); }); },
        [this] {
            engine::MainThreadQueue::post([this] {
                if (logs_)
                    engine::Log::info("onBillingServiceDisconnected");
            });
        });
    AndroidHost::call(m_billingClient, "startConnection", {listener.proxy()});
}

void StoreBilling::setupFinished(int result)
{
    if (logs_)
        engine::Log::info("onBillingSetupFinished");
    // The ready flag stays down after a failure, which leaves StartSetup free to connect again.
    if (result != 0) {
        AndroidUtil::Toast("can not connect google play");
        return;
    }
    // Must come before the query, because QuryPuches returns at once unless isBillingReady sees
    // this flag.
    m_isClientReady = true;
    QuryPuches();
}

bool StoreBilling::isBillingReady() const
{
    // The flag only records that a connection once succeeded; the disconnect callback does not
    // lower it, so the client is asked as well. The order of the tests keeps isReady from being
    // called on a null client.
    return m_isClientReady && m_billingClient && AndroidHost::callAs<bool>(m_billingClient, "isReady");
}

void StoreBilling::QuryPuches()
{
    if (!android() || !isBillingReady())
        return;
    // Asks for the "inapp" type, the same one pay sets, so other product types are left alone.
    const AndroidRef result =
        AndroidHost::callAs<AndroidRef>(m_billingClient, "queryPurchases", {std::string("inapp")});
    if (!result)
        return;
    const AndroidRef list = AndroidHost::callAs<AndroidRef>(result, "getPurchasesList");
    if (!list)
        return;
    const int size = AndroidHost::callAs<int>(list, "size");
    for (int i = 0; i < size; ++i) {
        const AndroidRef purchase = AndroidHost::callAs<AndroidRef>(list, "get", {i});
        const std::string token = AndroidHost::callAs<std::string>(purchase, "getPurchaseToken");
        AndroidHost::call(m_billingClient, "consumeAsync", {token, ConsumeResponseListener().proxy()});
    }
}

void StoreBilling::consumeAsync(const AndroidRef& purchase)
{
    // Needs only a client, not the ready flag, so it is less strict than QuryPuches.
    if (!android() || !m_billingClient || !purchase)
        return;
    const std::string token = AndroidHost::callAs<std::string>(purchase, "getPurchaseToken");
    AndroidHost::call(m_billingClient, "consumeAsync", {token, ConsumeResponseListener().proxy()});
}

void StoreBilling::pay(const std::string& sku)
{
    if (!android())
        return;
    if (!m_billingClient) {
        engine::Log::warning("billing: pay(" + sku + ") before the billing client was set up");
        return;
    }
    // Taken here: the UI thread must not read this object's fields.
    const AndroidRef client = m_billingClient;
    const AndroidRef activity = AndroidUtil::acitivity();
    // The lambda may run after pay has returned, so it holds its own copies of the client, the
    // activity and the sku.
    AndroidUtil::RunOnUiThread([client, activity, sku] {
        AndroidRef builder = AndroidHost::callStaticAs<AndroidRef>(
            AndroidHost::findClass("com.android.billingclient.api.BillingFlowParams"), "newBuilder");
        // The result of each step becomes the target of the next, so a step that yields null
        // leaves nothing for the following ones to work on.
        builder = AndroidHost::callAs<AndroidRef>(builder, "setSku", {sku});
        builder = AndroidHost::callAs<AndroidRef>(builder, "setType", {std::string("inapp")});
        const AndroidRef params = AndroidHost::callAs<AndroidRef>(builder, "build");
        AndroidHost::call(client, "launchBillingFlow", {activity, params});
    });
}
