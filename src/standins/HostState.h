#pragma once
#include "platform/sdk/AndroidObject.h"
#include "platform/sdk/AndroidHost.h"
#include "standins/AndroidHostSimulator.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// The simulated Android host's shared state, and the helpers its classes
// (activity, toast, billing library) are written with. Internal to the
// stand-ins: the game sees only platform/sdk/AndroidHost.h.
namespace engine::host {

inline constexpr const char* billingClientClass = "com.android.billingclient.api.BillingClient";
inline constexpr const char* billingBuilderClass = "com.android.billingclient.api.BillingClient$Builder";
inline constexpr const char* flowParamsClass = "com.android.billingclient.api.BillingFlowParams";
inline constexpr const char* flowBuilderClass = "com.android.billingclient.api.BillingFlowParams$Builder";
inline constexpr const char* purchasesResultClass = "com.android.billingclient.api.Purchase$PurchasesResult";
inline constexpr const char* purchaseClass = "com.android.billingclient.api.Purchase";
inline constexpr const char* updatedListener = "com.android.billingclient.api.PurchasesUpdatedListener";
inline constexpr const char* stateListener = "com.android.billingclient.api.BillingClientStateListener";
inline constexpr const char* consumeListener = "com.android.billingclient.api.ConsumeResponseListener";
inline constexpr const char* listClass = "java.util.ArrayList";
inline constexpr const char* toastClass = "android.widget.Toast";
inline constexpr const char* classClass = "java.lang.Class";

using Args = std::vector<AndroidValue>;
using Body = std::function<AndroidValue(const AndroidRef& self, const Args& args)>;

struct Method {
    std::string signature; // one letter per argument: I int, Z boolean, S String, O object
    Body body;
};

struct ClassDef {
    std::map<std::string, AndroidValue> statics;
    std::multimap<std::string, Method> staticMethods;
    std::multimap<std::string, Method> methods;
};

struct PurchaseScript {
    AndroidHostSimulator::PurchaseOutcome outcome;
    int errorCode;
};

struct State {
    std::mutex mutex; // everything below but `classes` (fixed once built) and `worker`
    std::map<std::string, ClassDef> classes;
    std::map<std::string, AndroidRef> classObjects;
    AndroidRef activity;
    AndroidRef context;
    std::set<std::string> installed{"com.crustcourier.game"};
    std::string signature = "debug-signature";
    std::vector<std::string> toasts;
    std::vector<AndroidHostSimulator::Call> calls;
    std::deque<int> connectionScript;
    std::deque<PurchaseScript> purchaseScript;
    std::vector<AndroidRef> clients;
    std::map<std::string, std::string> owned;           // token -> sku, in the user's hands
    std::set<std::pair<std::string, std::string>> sold; // (sku, token)
    std::uint64_t nextToken = 1;
};

// The host's state, built with every class on first use and never destroyed:
// the UI thread may still run while statics go away.
State& state();

// The log and the trace belong to the main thread.
void onMain(std::function<void()> work);
void hostError(const std::string& message);
std::string argsJson(const Args& args);
std::string targetName(const AndroidRef& object);
void record(const char* op, std::string target, std::string name, const Args& args);
AndroidValue dispatch(const std::multimap<std::string, Method>& table, const std::string& owner,
                      const std::string& method, const AndroidRef& self, const Args& args);
std::string str(const AndroidValue& v);
AndroidRef obj(const AndroidValue& v);
// The proxy's interface must be the one the library asks for.
bool implements(const AndroidRef& proxy, const char* interfaceName, const std::string& where);
// Calls a listener proxy from the host, traced as the host calling game code.
void callBack(const AndroidRef& proxy, const std::string& method, const Args& args);
AndroidRef newObject(const char* className);
AndroidRef newPurchase(const std::string& sku, const std::string& token);
AndroidRef newList(std::vector<AndroidValue> items);
std::string issueToken(State& s, const std::string& sku);
// Reads an object field under the host's lock.
AndroidValue field(const AndroidRef& o, const std::string& name);
void setField(const AndroidRef& o, const std::string& name, AndroidValue v);
AndroidRef classObject(const std::string& name);
// The class a class object names, or nullptr (error logged).
const ClassDef* classOf(const AndroidRef& classObject, std::string& name);

} // namespace engine::host
