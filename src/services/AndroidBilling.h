#pragma once
#include "services/StoreBilling.h"

// The game's billing client over the Android store (logs the names of its connection callbacks).
// Static; every operation is StoreBilling's.
class AndroidBilling {
public:
    static void StartSetup(PurchasesUpdatedListener::Callback PurchasesListener)
    {
        client().StartSetup(std::move(PurchasesListener));
    }
    static bool isBillingReady() { return client().isBillingReady(); }
    static void QuryPuches() { client().QuryPuches(); }
    static void consumeAsync(const engine::AndroidRef& purchase) { client().consumeAsync(purchase); }
    static void pay(const std::string& sku) { client().pay(sku); }

    static const engine::AndroidRef& m_billingClient() { return client().m_billingClient; }
    static bool m_isClientReady() { return client().m_isClientReady; }
    // Forgets the client (tests, after the host was reset).
    static void reset();

private:
    static StoreBilling& client();
};
