/*
 * Simulates the store's billing library on top of the shared host state. A client is built with a
 * purchases listener, connected with a state listener, and then used to query, buy and consume.
 * Calls that have a listener check their arguments at once and deliver the outcome later from the
 * UI thread. Connection and purchase outcomes come from the scripts, and success is assumed when a
 * script is empty. The mutex guards the state and the object fields, and it must be released
 * before a listener is called or before field and setField, which take it themselves.
 */
#include "standins/HostClasses.h"

#include "standins/HostState.h"
#include "standins/HostUiThread.h"

namespace engine::host {
namespace {

// The store's response codes used here.
inline constexpr int ok = 0;
inline constexpr int userCanceled = 1;
// Returned straight from launchBillingFlow for a misused call; the listener does not hear of it.
inline constexpr int developerError = 5;
inline constexpr int itemNotOwned = 8;
inline constexpr int serviceDisconnected = -1;

} // namespace

void buildBillingClasses(State& s)
{
    ClassDef& client = s.classes[billingClientClass];
    // The argument may be any object or null, and nothing is kept from it.
    client.staticMethods.insert({"newBuilder", {"O", [](const AndroidRef&, const Args&) {
                                                    return AndroidValue{newObject(billingBuilderClass)};
                                                }}});
    ClassDef& builder = s.classes[billingBuilderClass];
    // A listener of the wrong kind is logged and not stored, so the chain goes on and build then
    // fails for want of a listener.
    builder.methods.insert(
        {"setListener", {"O", [](const AndroidRef& self, const Args& a) {
                             if (implements(obj(a[0]), updatedListener, "BillingClient.Builder.setListener"))
                                 setField(self, "listener", a[0]);
                             return AndroidValue{self};
                         }}});
    builder.methods.insert(
        {"build", {"", [](const AndroidRef& self, const Args&) {
                       const AndroidRef listener = obj(field(self, "listener"));
                       if (!listener) {
                           hostError(
                               "IllegalArgumentException: BillingClient.Builder.build without a purchases listener");
                           return AndroidValue{};
                       }
                       auto c = newObject(billingClientClass);
                       // The fields are set without the lock because no other thread can reach the
                       // new client until it is in the clients list. Setting ready here also
                       // matters later: queryPurchases and launchBillingFlow read it as a bool and
                       // would throw if it were absent.
                       c->fields["listener"] = listener;
                       c->fields["ready"] = false;
                       std::lock_guard lock(state().mutex);
                       // Listed so that disconnectStore can find the client. The list shares
                       // ownership, so a client lives at least until reset clears it.
                       state().clients.push_back(c);
                       return AndroidValue{c};
                   }}});
    client.methods.insert(
        {"startConnection", {"O", [](const AndroidRef& self, const Args& a) {
                                 const AndroidRef listener = obj(a[0]);
                                 if (!implements(listener, stateListener, "BillingClient.startConnection"))
                                     return AndroidValue{};
                                 // Stored at once, before the connection has an outcome, so that a
                                 // later disconnectStore knows whom to tell.
                                 setField(self, "stateListener", listener);
                                 HostUiThread::post([self, listener] {
                                     int code = ok;
                                     {
                                         State& st = state();
                                         std::lock_guard lock(st.mutex);
                                         // Each connection uses up one scripted code. With only 3
                                         // scripted, the first connection reports 3 and leaves the
                                         // client not ready; the next finds the script empty,
                                         // reports 0 and makes it ready.
                                         if (!st.connectionScript.empty()) {
                                             code = st.connectionScript.front();
                                             st.connectionScript.pop_front();
                                         }
                                         self->fields["ready"] = code == ok;
                                     }
                                     // Called after the lock is released, with ready already
                                     // updated, so a listener that asks isReady or queries
                                     // purchases right away sees the new state.
                                     callBack(listener, "onBillingSetupFinished", {code});
                                 });
                                 return AndroidValue{};
                             }}});
    client.methods.insert({"isReady", {"", [](const AndroidRef& self, const Args&) {
                                           const bool* ready = nullptr;
                                           const AndroidValue v = field(self, "ready");
                                           // A missing field comes back as null, for which get_if
                                           // gives nullptr, so the answer is then false.
                                           ready = std::get_if<bool>(&v);
                                           return AndroidValue{ready && *ready};
                                       }}});
    client.methods.insert({"queryPurchases", {"S", [](const AndroidRef& self, const Args& a) {
                                                  auto result = newObject(purchasesResultClass);
                                                  // Read before the lock is taken, because field locks
                                                  // the same mutex.
                                                  const AndroidValue ready = field(self, "ready");
                                                  std::lock_guard lock(state().mutex);
                                                  if (!std::get<bool>(ready)) {
                                                      // Only the code is set here, so getPurchasesList on
                                                      // this result returns null and not an empty list.
                                                      result->fields["code"] = serviceDisconnected;
                                                      return AndroidValue{result};
                                                  }
                                                  std::vector<AndroidValue> items;
                                                  // Any other product type gets the ok code with an
                                                  // empty list.
                                                  if (str(a[0]) == "inapp") {
                                                      for (const auto& [token, sku] : state().owned)
                                                          items.emplace_back(newPurchase(sku, token));
                                                  }
                                                  result->fields["code"] = ok;
                                                  result->fields["list"] = newList(std::move(items));
                                                  return AndroidValue{result};
                                              }}});
    client.methods.insert(
        {"consumeAsync", {"SO", [](const AndroidRef&, const Args& a) {
                              const AndroidRef listener = obj(a[1]);
                              if (!implements(listener, consumeListener, "BillingClient.consumeAsync"))
                                  return AndroidValue{};
                              const std::string token = str(a[0]);
                              HostUiThread::post([token, listener] {
                                  int code;
                                  {
                                      std::lock_guard lock(state().mutex);
                                      // erase returns how many entries it removed, so the first
                                      // consume of a token reports ok and a second one reports
                                      // itemNotOwned. The purchase stays owned until the UI thread
                                      // gets here, and a query made before that still lists it.
                                      code = state().owned.erase(token) ? ok : itemNotOwned;
                                  }
                                  callBack(listener, "onConsumeResponse", {code, token});
                              });
                              return AndroidValue{};
                          }}});
    client.methods.insert(
        {"launchBillingFlow",
         {"OO", [](const AndroidRef& self, const Args& a) {
              // The checks from here to the ready test return a code directly. They neither call
              // the listener nor use up a scripted purchase, so the script still applies to the
              // next launch that passes them.
              if (!HostUiThread::isCurrent()) {
                  hostError("BillingClient.launchBillingFlow off the UI thread");
                  return AndroidValue{developerError};
              }
              const AndroidRef params = obj(a[1]);
              // dispatch has only made sure that this is an object or null, so the class is
              // checked here.
              if (!params || params->className() != flowParamsClass) {
                  hostError("IllegalArgumentException: BillingClient.launchBillingFlow needs BillingFlowParams");
                  return AndroidValue{developerError};
              }
              const AndroidValue ready = field(self, "ready");
              if (!std::get<bool>(ready))
                  return AndroidValue{serviceDisconnected};
              const std::string sku = str(field(params, "sku"));
              const AndroidRef listener = obj(field(self, "listener"));
              PurchaseScript script{AndroidHostSimulator::PurchaseOutcome::Ok, 0};
              {
                  // The script is taken at launch and not when the outcome is delivered, so
                  // outcomes belong to purchases in the order they were launched.
                  std::lock_guard lock(state().mutex);
                  if (!state().purchaseScript.empty()) {
                      script = state().purchaseScript.front();
                      state().purchaseScript.pop_front();
                  }
              }
              // The store's sheet is on screen now; its outcome arrives later.
              HostUiThread::post([sku, listener, script] {
                  switch (script.outcome) {
                  case AndroidHostSimulator::PurchaseOutcome::Ok: {
                      std::string token;
                      {
                          std::lock_guard lock(state().mutex);
                          // The token is issued only now, so the product does not count as owned
                          // or sold while the sheet is still open. With nextToken at 3 and the sku
                          // "gems" the token is "ptok.3.gems".
                          token = issueToken(state(), sku);
                      }
                      // The purchase is already in owned when the listener hears of it, so a
                      // listener can consume it at once.
                      callBack(listener, "onPurchasesUpdated", {ok, AndroidValue{newList({newPurchase(sku, token)})}});
                      break;
                  }
                  case AndroidHostSimulator::PurchaseOutcome::UserCancelled:
                      // A purchase that did not go through passes null in place of the list.
                      callBack(listener, "onPurchasesUpdated", {userCanceled, AndroidValue{}});
                      break;
                  case AndroidHostSimulator::PurchaseOutcome::Error:
                      // The scripted code is passed on unchanged.
                      callBack(listener, "onPurchasesUpdated", {script.errorCode, AndroidValue{}});
                      break;
                  }
              });
              // This says that the sheet was opened, not that anything was bought; the result
              // comes through the listener.
              return AndroidValue{ok};
          }}});

    ClassDef& flow = s.classes[flowParamsClass];
    flow.staticMethods.insert(
        {"newBuilder", {"", [](const AndroidRef&, const Args&) { return AndroidValue{newObject(flowBuilderClass)}; }}});
    ClassDef& flowBuilder = s.classes[flowBuilderClass];
    // Returns the builder itself so that calls can be chained. A second call replaces the sku.
    flowBuilder.methods.insert({"setSku", {"S", [](const AndroidRef& self, const Args& a) {
                                               setField(self, "sku", a[0]);
                                               return AndroidValue{self};
                                           }}});
    flowBuilder.methods.insert({"setType", {"S", [](const AndroidRef& self, const Args& a) {
                                                setField(self, "type", a[0]);
                                                return AndroidValue{self};
                                            }}});
    flowBuilder.methods.insert({"build", {"", [](const AndroidRef& self, const Args&) {
                                              auto p = newObject(flowParamsClass);
                                              // The values are copied into a new object, so
                                              // changing the builder afterwards does not alter
                                              // parameters already built. A value that was not set
                                              // is copied as null, and the launch then reads a
                                              // null sku as empty text.
                                              p->fields["sku"] = field(self, "sku");
                                              p->fields["type"] = field(self, "type");
                                              return AndroidValue{p};
                                          }}});

    ClassDef& result = s.classes[purchasesResultClass];
    result.methods.insert(
        {"getPurchasesList", {"", [](const AndroidRef& self, const Args&) { return field(self, "list"); }}});
    result.methods.insert(
        {"getResponseCode", {"", [](const AndroidRef& self, const Args&) { return field(self, "code"); }}});

    ClassDef& purchase = s.classes[purchaseClass];
    purchase.methods.insert(
        {"getPurchaseToken", {"", [](const AndroidRef& self, const Args&) { return field(self, "token"); }}});
    // The purchase carries its own copy of the sku and token, so it can still be read after it has
    // been consumed.
    purchase.methods.insert({"getSku", {"", [](const AndroidRef& self, const Args&) { return field(self, "sku"); }}});

    ClassDef& list = s.classes[listClass];
    list.methods.insert({"size", {"", [](const AndroidRef& self, const Args&) {
                                      std::lock_guard lock(state().mutex);
                                      // AndroidValue carries int and not size_t, hence the cast.
                                      return AndroidValue{static_cast<int>(self->items.size())};
                                  }}});
    list.methods.insert({"get", {"I", [](const AndroidRef& self, const Args& a) {
                                     const int index = std::get<int>(a[0]);
                                     std::lock_guard lock(state().mutex);
                                     // Valid indexes run from 0 to size - 1: on a list of two,
                                     // get(2) logs the error and returns null where Java would
                                     // throw. The error can be logged with the lock held, because
                                     // hostError does not take the host's mutex.
                                     if (index < 0 || static_cast<std::size_t>(index) >= self->items.size()) {
                                         hostError("IndexOutOfBoundsException: ArrayList.get(" + std::to_string(index) +
                                                   ")");
                                         return AndroidValue{};
                                     }
                                     return self->items[static_cast<std::size_t>(index)];
                                 }}});
}

} // namespace engine::host
