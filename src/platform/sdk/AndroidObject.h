#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class AndroidObject;
// A handle on an object of the simulated Android host; nullptr is Java's null.
using AndroidRef = std::shared_ptr<AndroidObject>;
// What crosses the bridge: nothing (void or null), boolean, int, String, object.
using AndroidValue = std::variant<std::monostate, bool, int, std::string, AndroidRef>;

// An object living in the simulated Android host: an instance of a host
// class, a class object (className "java.lang.Class"), or a proxy that
// implements a host interface by handing each call to game code. Its state
// belongs to the host and is read and changed only under the host's lock.
class AndroidObject {
public:
    using ProxyHandler = std::function<AndroidValue(const std::string& method, const std::vector<AndroidValue>& args)>;

    explicit AndroidObject(std::string className) : className_(std::move(className)) {}
    AndroidObject(std::string interfaceName, ProxyHandler handler)
        : className_("$Proxy"), interface_(std::move(interfaceName)), handler_(std::move(handler))
    {}

    const std::string& className() const { return className_; }
    bool isProxy() const { return static_cast<bool>(handler_); }
    // The interface a proxy implements; "" for other objects.
    const std::string& interfaceName() const { return interface_; }
    const ProxyHandler& handler() const { return handler_; }

    // Host state.
    std::map<std::string, AndroidValue> fields;
    std::vector<AndroidValue> items;

private:
    std::string className_;
    std::string interface_;
    ProxyHandler handler_;
};

} // namespace engine
