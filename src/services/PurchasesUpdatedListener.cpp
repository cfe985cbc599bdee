/*
 * Unpacks the host's update call into a response code and a purchases list for the callback; with
 * an empty callback the update is dropped.
 */
#include "services/PurchasesUpdatedListener.h"

#include "platform/sdk/AndroidHost.h"

void PurchasesUpdatedListener::onPurchasesUpdated(int responseCode, engine::AndroidRef purchases) const
{
    if (onUpdated_)
        onUpdated_(responseCode, std::move(purchases));
}

engine::AndroidRef PurchasesUpdatedListener::proxy() const
{
    return engine::AndroidHost::proxy(interfaceName, [self = *this](const std::string& method, const auto& args) {
        if (method == "onPurchasesUpdated" && args.size() == 2 && std::holds_alternative<int>(args[0])) {
            // A second argument that holds no object becomes nullptr, and the update is still
            // forwarded with its response code.
            const auto* list = std::get_if<engine::AndroidRef>(&args[1]);
            self.onPurchasesUpdated(std::get<int>(args[0]), list ? *list : nullptr);
        }
        return engine::AndroidValue{};
    });
}
