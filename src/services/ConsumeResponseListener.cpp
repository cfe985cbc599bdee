/*
 * Gives the host an object to report consume results to; a call with other argument types is
 * ignored, and the proxy keeps its own copy.
 */
#include "services/ConsumeResponseListener.h"

#include "platform/sdk/AndroidHost.h"

engine::AndroidRef ConsumeResponseListener::proxy() const
{
    return engine::AndroidHost::proxy(interfaceName, [self = *this](const std::string& method, const auto& args) {
        if (method == "onConsumeResponse" && args.size() == 2 && std::holds_alternative<int>(args[0]) &&
            std::holds_alternative<std::string>(args[1]))
            self.onConsumeResponse(std::get<int>(args[0]), std::get<std::string>(args[1]));
        return engine::AndroidValue{};
    });
}
