#pragma once
#include "platform/sdk/AndroidObject.h"

#include <functional>

// Implements the store's purchases-updated listener by forwarding each
// update to the callback, as it comes: on the host's thread.
class PurchasesUpdatedListener {
public:
    // (response code, the purchases list or nullptr)
    using Callback = std::function<void(int, engine::AndroidRef)>;
    static constexpr const char* interfaceName = "com.android.billingclient.api.PurchasesUpdatedListener";

    explicit PurchasesUpdatedListener(Callback onUpdated) : onUpdated_(std::move(onUpdated)) {}
    void onPurchasesUpdated(int responseCode, engine::AndroidRef purchases) const;
    // The host object that stands for this listener; it keeps a copy.
    engine::AndroidRef proxy() const;

private:
    Callback onUpdated_;
};
