#pragma once
#include "platform/sdk/AndroidObject.h"
#include "services/PurchasesUpdatedListener.h"

#include <string>

// One billing client over the store's library on the Android host, for
// consumable in-app products; AndroidBilling and GooglePlayBilling each keep
// one. On platforms other than Android every operation does nothing.
//
// The store's callbacks come on the host's thread; the connection callbacks
// are handed to the main thread (they log, show a toast and change the ready
// flag), the purchases callback is forwarded as it comes.
class StoreBilling {
public:
    // `logs`: whether the connection callbacks log their names.
    explicit StoreBilling(bool logs) : logs_(logs) {}

    // Builds the client on first use and connects; nothing once a connection
    // succeeded, even after a disconnect.
    void StartSetup(PurchasesUpdatedListener::Callback PurchasesListener);
    // The first connection succeeded and the client says it is ready.
    bool isBillingReady() const;
    // Consumes every in-app product the user still owns.
    void QuryPuches();
    void consumeAsync(const engine::AndroidRef& purchase);
    // Starts the store's purchase flow on the Android UI thread; the outcome
    // comes through the purchases callback. Nothing without a client.
    void pay(const std::string& sku);

    engine::AndroidRef m_billingClient;
    bool m_isClientReady = false;

private:
    void setupFinished(int result);

    bool logs_;
};
