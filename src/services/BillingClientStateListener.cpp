/*
 * Turns the host's calls by method name into the two stored callbacks, either of which may be
 * empty and is then skipped.
 */
#include "services/BillingClientStateListener.h"

#include "platform/sdk/AndroidHost.h"

void BillingClientStateListener::onBillingSetupFinished(int result) const
{
    if (onSetupFinished_)
        onSetupFinished_(result);
}

void BillingClientStateListener::onBillingServiceDisconnected() const
{
    if (onDisconnected_)
        onDisconnected_();
}

engine::AndroidRef BillingClientStateListener::proxy() const
{
    // The lambda owns a copy of the listener, so the original may go out of scope. A setup call
    // without exactly one int is ignored.
    return engine::AndroidHost::proxy(interfaceName, [self = *this](const std::string& method, const auto& args) {
        if (method == "onBillingSetupFinished" && args.size() == 1 && std::holds_alternative<int>(args[0]))
            self.onBillingSetupFinished(std::get<int>(args[0]));
        else if (method == "onBillingServiceDisconnected")
            self.onBillingServiceDisconnected();
        return engine::AndroidValue{};
    });
}
