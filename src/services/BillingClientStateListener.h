#pragma once
#include "platform/sdk/AndroidObject.h"

#include <functional>

// Implements the store's connection-state listener by forwarding to the two
// callbacks, as they come: on the host's thread.
class BillingClientStateListener {
public:
    static constexpr const char* interfaceName = "com.android.billingclient.api.BillingClientStateListener";

    BillingClientStateListener(std::function<void(int)> onSetupFinished, std::function<void()> onDisconnected)
        : onSetupFinished_(std::move(onSetupFinished)), onDisconnected_(std::move(onDisconnected))
    {}
    void onBillingSetupFinished(int result) const;
    void onBillingServiceDisconnected() const;
    engine::AndroidRef proxy() const;

private:
    std::function<void(int)> onSetupFinished_;
    std::function<void()> onDisconnected_;
};
