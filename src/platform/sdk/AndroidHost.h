#pragma once
#include "platform/sdk/AndroidObject.h"

#include <string>
#include <type_traits>
#include <vector>

namespace engine {

// The Android host that a `--platform android` run talks to: the engine's
// player class with its current activity, the host activity's static
// methods, android.widget.Toast, and the store's billing library. On the
// desktop the stand-ins library answers it in process
// (standins/AndroidHostSimulator.h steers it in tests). It answers class and field look-ups and calls by name with
// typed arguments, calls game code back through listener proxies, and runs work on its own UI thread (a real second
// thread). Store callbacks arrive on that thread, as on a phone. Every call is recorded and traced (kind "android").
//
// Any thread may call in; the host locks its own state. Game code called back
// on the UI thread must hand engine work to the main thread (MainThreadQueue).
// A call the host cannot serve (no such class, method or signature, a wrong
// argument type, a toast off the UI thread) logs an error on the main thread
// and gives null, as a thrown host exception would end the call.
class AndroidHost {
public:
    static constexpr const char* playerClass = "com.crustcourier.engine.EnginePlayer";
    static constexpr const char* activityClass = "com.crustcourier.game.HostActivity";
    static constexpr const char* contextClass = "com.crustcourier.game.GameContext";

    // A class object, or nullptr (error logged) for a class the host lacks.
    static AndroidRef findClass(const std::string& name);
    static AndroidValue getStatic(const AndroidRef& classObject, const std::string& field);
    static AndroidValue callStatic(const AndroidRef& classObject, const std::string& method,
                                   const std::vector<AndroidValue>& args = {});
    // On a proxy this calls its handler on the calling thread.
    static AndroidValue call(const AndroidRef& object, const std::string& method,
                             const std::vector<AndroidValue>& args = {});

    // Typed results: R is void, bool, int, std::string or AndroidRef. A
    // result of another type logs an error and gives R's empty value.
    template <class R>
    static R callStaticAs(const AndroidRef& classObject, const std::string& method,
                          const std::vector<AndroidValue>& args = {})
    {
        return as<R>(callStatic(classObject, method, args), method);
    }
    template <class R>
    static R callAs(const AndroidRef& object, const std::string& method, const std::vector<AndroidValue>& args = {})
    {
        return as<R>(call(object, method, args), method);
    }

    // An object implementing `interfaceName` by calling `handler`.
    static AndroidRef proxy(const std::string& interfaceName, AndroidObject::ProxyHandler handler);

    static bool onUiThread();
    // Blocks until the UI thread has nothing left to run (tests, shutdown).
    // Not from the UI thread itself.
    static void waitIdle();

private:
    static void typeError(const std::string& method, const char* wanted);

    template <class R>
    static R as(const AndroidValue& value, const std::string& method)
    {
        if constexpr (std::is_void_v<R>) {
            return;
        } else {
            if (const R* v = std::get_if<R>(&value))
                return *v;
            if constexpr (std::is_same_v<R, AndroidRef>) {
                if (std::holds_alternative<std::monostate>(value))
                    return nullptr;
            }
            typeError(method, std::is_same_v<R, bool>          ? "boolean"
                              : std::is_same_v<R, int>         ? "int"
                              : std::is_same_v<R, std::string> ? "String"
                                                               : "object");
            return R{};
        }
    }
};

} // namespace engine
