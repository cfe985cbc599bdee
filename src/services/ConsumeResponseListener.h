#pragma once
#include "platform/sdk/AndroidObject.h"

#include <string>

// Implements the store's consume listener; consume results are not looked at.
class ConsumeResponseListener {
public:
    static constexpr const char* interfaceName = "com.android.billingclient.api.ConsumeResponseListener";

    void onConsumeResponse(int responseCode, const std::string& purchaseToken) const {}
    engine::AndroidRef proxy() const;
};
