/*
 * Plays the Java side of an Android device in memory: a table of classes whose method bodies are
 * C++ lambdas, with a billing store that can be scripted. The public calls look names up in that
 * table, dispatch picks an overload by argument types, and the body runs on the calling thread.
 * Store answers that arrive later go through runOnUi to one worker thread, which calls the game's
 * listener proxies. State and the worker each have their own mutex. Failures are logged by
 * hostError and answered with null or an error code.
 */
#include "platform/sdk/AndroidHost.h"

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/sdk/MainThreadQueue.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace engine {
namespace {

// The class names serve both as keys of State::classes and as className() of the objects made
// here, which is how call() finds an object's methods. The listener names are compared with the
// interface name of a proxy.
constexpr const char* billingClientClass = "com.android.billingclient.api.BillingClient";
constexpr const char* billingBuilderClass = "com.android.billingclient.api.BillingClient$Builder";
constexpr const char* flowParamsClass = "com.android.billingclient.api.BillingFlowParams";
constexpr const char* flowBuilderClass = "com.android.billingclient.api.BillingFlowParams$Builder";
constexpr const char* purchasesResultClass = "com.android.billingclient.api.Purchase$PurchasesResult";
constexpr const char* purchaseClass = "com.android.billingclient.api.Purchase";
constexpr const char* updatedListener = "com.android.billingclient.api.PurchasesUpdatedListener";
constexpr const char* stateListener = "com.android.billingclient.api.BillingClientStateListener";
constexpr const char* consumeListener = "com.android.billingclient.api.ConsumeResponseListener";
constexpr const char* listClass = "java.util.ArrayList";
constexpr const char* toastClass = "android.widget.Toast";
constexpr const char* classClass = "java.lang.Class";

// The store's response codes used here.
constexpr int ok = 0;
constexpr int userCanceled = 1;
constexpr int developerError = 5;
constexpr int itemNotOwned = 8;
constexpr int serviceDisconnected = -1;

// Set by the worker thread when it starts; each thread has its own copy, so it stays false
// elsewhere.
thread_local bool isUiThread = false;

using Args = std::vector<AndroidValue>;
using Body = std::function<AndroidValue(const AndroidRef& self, const Args& args)>;

// One overload. The body gets a null self when the method is static, and runs after its arguments
// have matched the signature.
struct Method {
    std::string signature; // one letter per argument: I int, Z boolean, S String, O object
    Body body;
};

// The method tables are multimaps because one name can have several overloads, told apart by
// signature.
struct ClassDef {
    std::map<std::string, AndroidValue> statics;
    std::multimap<std::string, Method> staticMethods;
    std::multimap<std::string, Method> methods;
};

// The UI thread with its queue; the mutex guards the queue and both flags. One condition variable
// serves the thread waiting for work and waitIdle() waiting for its end, so signals use
// notify_all.
struct Worker {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> work;
    // True while a job runs with the mutex released. The queue is already empty during the last
    // job, so waitIdle() needs this flag as well.
    bool busy = false;
    bool stop = false;
};

// One scripted answer to a purchase; errorCode is used when the outcome is Error.
struct PurchaseScript {
    AndroidHost::PurchaseOutcome outcome;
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
    std::vector<AndroidHost::Call> calls;
    // Both scripts are used from the front, one entry per connection or launched purchase. An
    // empty script means success.
    std::deque<int> connectionScript;
    std::deque<PurchaseScript> purchaseScript;
    // Clients that were built, kept so that disconnectStore() can reach them.
    std::vector<AndroidRef> clients;
    std::map<std::string, std::string> owned;           // token -> sku, in the user's hands
    // Unlike owned, an entry stays here when its purchase is consumed.
    std::set<std::pair<std::string, std::string>> sold; // (sku, token)
    std::uint64_t nextToken = 1;
};

// Allocated once and not freed, so StopAtExit can still use it while other statics are being
// destroyed.
Worker& worker()
{
    static Worker* w = new Worker;
    return *w;
}

void buildClasses(State& s);

// Never destroyed: the UI thread may still run while statics go away.
State& state()
{
    // The table is filled through the pointer, because calling state() again while its static is
    // being initialised is undefined. The method bodies do call state(), but they run later.
    static State* s = [] {
        auto* fresh = new State;
        buildClasses(*fresh);
        return fresh;
    }();
    return *s;
}

// Joins the UI thread at exit.
struct StopAtExit {
    ~StopAtExit()
    {
        Worker& w = worker();
        {
            // The lock must be gone before the join: the thread takes this mutex again after each
            // job and could not finish otherwise. Jobs still in the queue are not run.
            std::lock_guard lock(w.mutex);
            w.stop = true;
        }
        w.changed.notify_all();
        if (w.thread.joinable())
            w.thread.join();
    }
} stopAtExit;

const char* threadName()
{
    if (MainThreadQueue::isMainThread())
        return "main";
    return isUiThread ? "ui" : "other";
}

// The log and the trace belong to the main thread.
void onMain(std::function<void()> work)
{
    if (MainThreadQueue::isMainThread())
        work();
    else
        MainThreadQueue::post(std::move(work));
}

// Stands where Java would throw. It logs and returns, so the caller has to return a fitting result
// itself.
void hostError(const std::string& message)
{
    onMain([message] { Log::error("android: " + message); });
}

// Queues a job for the UI thread and returns without waiting. A call from the UI thread is queued
// too, not run inline, so the current job ends first. Jobs run one at a time in the order queued.
void runOnUi(std::function<void()> work)
{
    Worker& w = worker();
    {
        std::lock_guard lock(w.mutex);
        w.stop = false;
        w.work.push_back(std::move(work));
        // The thread starts with the first job, and again with the first one after reset() has
        // joined it. The new thread waits for this mutex, so it sees the job just queued.
        if (!w.thread.joinable()) {
            w.thread = std::thread([&w] {
                isUiThread = true;
                std::unique_lock held(w.mutex);
                for (;;) {
                    w.changed.wait(held, [&w] { return w.stop || !w.work.empty(); });
                    // Stop wins over waiting work: the thread leaves even if jobs are queued.
                    if (w.stop || w.work.empty())
                        return;
                    auto next = std::move(w.work.front());
                    w.work.pop_front();
                    w.busy = true;
                    // The job runs unlocked because it may queue further jobs, which takes this
                    // mutex.
                    held.unlock();
                    // An exception leaving a std::thread ends the process, so it is logged here
                    // and the loop goes on.
                    try {
                        next();
                    } catch (const std::exception& e) {
                        hostError(std::string("the UI thread's work failed: ") + e.what());
                    } catch (...) {
                        hostError("the UI thread's work failed");
                    }
                    held.lock();
                    w.busy = false;
                    // Wakes waitIdle(), which may have been waiting for this job to end.
                    w.changed.notify_all();
                }
            });
        }
    }
    w.changed.notify_all();
}

// The JSON form used in the trace and in error messages. Strings pass through maskToken() so that
// purchase tokens don't appear there, and objects are shown by name only.
std::string valueJson(const AndroidValue& v)
{
    if (std::holds_alternative<std::monostate>(v))
        return "null";
    if (const bool* b = std::get_if<bool>(&v))
        return *b ? "true" : "false";
    if (const int* i = std::get_if<int>(&v))
        return std::to_string(*i);
    if (const std::string* s = std::get_if<std::string>(&v))
        return Trace::quote(AndroidHost::maskToken(*s));
    const AndroidRef& o = std::get<AndroidRef>(v);
    if (!o)
        return "null";
    return Trace::quote(o->isProxy() ? "$Proxy:" + o->interfaceName() : o->className());
}

// For example 7, "hi" and null give [7,"hi",null].
std::string argsJson(const Args& args)
{
    std::string json = "[";
    for (std::size_t i = 0; i < args.size(); ++i)
        json += (i ? "," : "") + valueJson(args[i]);
    return json + "]";
}

std::string targetName(const AndroidRef& object)
{
    if (!object)
        return "null";
    if (object->isProxy())
        return "$Proxy:" + object->interfaceName();
    // A class object is shown as the class it stands for, so a call on the Toast class reads
    // "android.widget.Toast" and not "java.lang.Class".
    if (object->className() == classClass) {
        if (const auto* name = std::get_if<std::string>(&object->fields["name"]))
            return *name;
    }
    return object->className();
}

// Notes a call twice: in the list behind calls(), at once, and in the trace, on the main thread.
// The arguments are turned into text first, so later changes to an object do not alter the record.
// It takes the state mutex, so the caller must not hold it.
void record(const char* op, std::string target, std::string name, const Args& args)
{
    AndroidHost::Call call{threadName(), op, std::move(target), std::move(name), argsJson(args)};
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        s.calls.push_back(call);
    }
    onMain([call] {
        Trace::record("android")
            .field("thread", call.thread)
            .field("op", call.op)
            .field("target", call.target)
            .field("name", call.name)
            .rawField("args", call.args)
            .write();
    });
}

bool matches(const std::string& signature, const Args& args)
{
    if (signature.size() != args.size())
        return false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const AndroidValue& a = args[i];
        const bool null = std::holds_alternative<std::monostate>(a) ||
                          (std::holds_alternative<AndroidRef>(a) && !std::get<AndroidRef>(a));
        switch (signature[i]) {
        // The letter asks for an int; a bool does not pass as one.
        case 'I':
            if (!std::holds_alternative<int>(a))
                return false;
            break;
        case 'Z':
            if (!std::holds_alternative<bool>(a))
                return false;
            break;
        case 'S':
            if (!null && !std::holds_alternative<std::string>(a))
                return false;
            break;
        case 'O':
            if (!null && !std::holds_alternative<AndroidRef>(a))
                return false;
            break;
        default: return false;
        }
    }
    return true;
}

// Runs the first overload that fits, in the order of registration. An unknown name and a known
// name with unfitting arguments are logged differently; both give null.
AndroidValue dispatch(const std::multimap<std::string, Method>& table, const std::string& owner,
                      const std::string& method, const AndroidRef& self, const Args& args)
{
    const auto [first, last] = table.equal_range(method);
    if (first == last) {
        hostError("NoSuchMethodError: " + owner + "." + method);
        return {};
    }
    for (auto it = first; it != last; ++it) {
        if (matches(it->second.signature, args))
            return it->second.body(self, args);
    }
    hostError("NoSuchMethodError: " + owner + "." + method + " taking " + argsJson(args));
    return {};
}

// Null or a value of another type becomes an empty string, so a body that must tell null from ""
// cannot use this.
std::string str(const AndroidValue& v)
{
    const std::string* s = std::get_if<std::string>(&v);
    return s ? *s : std::string();
}

// The same for objects: a value that is not an object becomes nullptr.
AndroidRef obj(const AndroidValue& v)
{
    const AndroidRef* o = std::get_if<AndroidRef>(&v);
    return o ? *o : nullptr;
}

// The proxy's interface must be the one the library asks for.
bool implements(const AndroidRef& proxy, const char* interfaceName, const std::string& where)
{
    if (proxy && proxy->isProxy() && proxy->interfaceName() == interfaceName)
        return true;
    hostError("IllegalArgumentException: " + where + " needs a " + interfaceName);
    return false;
}

// Calls a listener proxy from the host, traced as the host calling game code.
void callBack(const AndroidRef& proxy, const std::string& method, const Args& args)
{
    record("proxy", targetName(proxy), method, args);
    proxy->handler()(method, args);
}

AndroidRef newObject(const char* className)
{
    return std::make_shared<AndroidObject>(className);
}

// Makes a new object each time, so two queries give different objects for one purchase and the
// token is what identifies it. The fields are set without the lock because nobody else has the
// object yet.
AndroidRef newPurchase(const std::string& sku, const std::string& token)
{
    auto p = newObject(purchaseClass);
    p->fields["sku"] = sku;
    p->fields["token"] = token;
    return p;
}

AndroidRef newList(std::vector<AndroidValue> items)
{
    auto l = newObject(listClass);
    l->items = std::move(items);
    return l;
}

// Books a purchase as both owned and sold. The caller must hold the state mutex. The first token
// for the sku "coins" is "ptok.1.coins"; the counter keeps tokens for the same sku apart.
// maskToken() depends on the prefix, so both must change together.
std::string issueToken(State& s, const std::string& sku)
{
    const std::string token = "ptok." + std::to_string(s.nextToken++) + "." + sku;
    s.owned[token] = sku;
    s.sold.emplace(sku, token);
    return token;
}

// Reads an object field under the host's lock.
AndroidValue field(const AndroidRef& o, const std::string& name)
{
    std::lock_guard lock(state().mutex);
    auto it = o->fields.find(name);
    return it == o->fields.end() ? AndroidValue{} : it->second;
}

void setField(const AndroidRef& o, const std::string& name, AndroidValue v)
{
    std::lock_guard lock(state().mutex);
    o->fields[name] = std::move(v);
}

// Fills the class table that dispatch() works from. A body can index its arguments and get an int
// without checks, since the signature has matched, but an S or O argument may still be null. The
// table is not changed after this, which is why it is read without the lock.
void buildClasses(State& s)
{
    s.activity = newObject(AndroidHost::activityClass);
    s.context = newObject(AndroidHost::contextClass);

    ClassDef& player = s.classes[AndroidHost::playerClass];
    player.statics["currentActivity"] = s.activity;

    ClassDef& activity = s.classes[AndroidHost::activityClass];
    activity.statics["sContext"] = s.context;
    // For methods without any effect here; the call still shows up in calls() and the trace,
    // because the host records it before dispatching.
    const Body none = [](const AndroidRef&, const Args&) { return AndroidValue{}; };
    activity.staticMethods.insert({"vibrate", {"I", none}});
    activity.staticMethods.insert({"showToast", {"S", [](const AndroidRef&, const Args& a) {
                                                     std::lock_guard lock(state().mutex);
                                                     state().toasts.push_back(str(a[0]));
                                                     return AndroidValue{};
                                                 }}});
    activity.staticMethods.insert({"getSingInfo", {"", [](const AndroidRef&, const Args&) {
                                                       std::lock_guard lock(state().mutex);
                                                       return AndroidValue{state().signature};
                                                   }}});
    // Answers with an int, 1 or 0, not a bool.
    activity.staticMethods.insert({"isInstallGame", {"S", [](const AndroidRef&, const Args& a) {
                                                         std::lock_guard lock(state().mutex);
                                                         return AndroidValue{state().installed.count(str(a[0])) ? 1
                                                                                                                : 0};
                                                     }}});
    // Two overloads under one name: the number of strings decides which is taken.
    activity.staticMethods.insert({"toWebView", {"S", none}});
    activity.staticMethods.insert({"toWebView", {"SS", none}});
    activity.staticMethods.insert({"showProgress", {"S", none}});
    activity.staticMethods.insert({"dissMissProgress", {"", none}});
    activity.methods.insert({"runOnUiThread", {"O", [](const AndroidRef&, const Args& a) {
                                                   const AndroidRef runnable = obj(a[0]);
                                                   if (!implements(runnable, "java.lang.Runnable", "runOnUiThread"))
                                                       return AndroidValue{};
                                                   // The runnable is called later on the UI thread; the
                                                   // captured reference keeps its proxy alive until
                                                   // then.
                                                   runOnUi([runnable] { callBack(runnable, "run", {}); });
                                                   return AndroidValue{};
                                               }}});

    ClassDef& context = s.classes[AndroidHost::contextClass];
    context.staticMethods.insert({"Rate", {"", none}});
    context.staticMethods.insert({"showExitGameDialog", {"", none}});

    ClassDef& toast = s.classes[toastClass];
    // Makes the toast object only; its text reaches toasts() when show() is called.
    toast.staticMethods.insert({"makeText", {"OSI", [](const AndroidRef&, const Args& a) {
                                                 if (!isUiThread) {
                                                     hostError("RuntimeException: Toast.makeText off the UI thread");
                                                     return AndroidValue{};
                                                 }
                                                 auto t = newObject(toastClass);
                                                 t->fields["text"] = str(a[1]);
                                                 return AndroidValue{t};
                                             }}});
    toast.methods.insert({"show", {"", [](const AndroidRef& self, const Args&) {
                                       // Read before locking, because field() takes the same
                                       // mutex.
                                       const std::string text = str(field(self, "text"));
                                       std::lock_guard lock(state().mutex);
                                       state().toasts.push_back(text);
                                       return AndroidValue{};
                                   }}});

    // This reference stays valid while more classes are added, since std::map does not move its
    // elements; methods are added through it further down.
    ClassDef& client = s.classes[billingClientClass];
    client.staticMethods.insert({"newBuilder", {"O", [](const AndroidRef&, const Args&) {
                                                    return AndroidValue{newObject(billingBuilderClass)};
                                                }}});
    ClassDef& builder = s.classes[billingBuilderClass];
    builder.methods.insert(
        {"setListener", {"O", [](const AndroidRef& self, const Args& a) {
                             // A listener of the wrong interface is not stored, so build() then
                             // fails as well. The builder is returned either way, so the chain of
                             // calls goes on.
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
                       c->fields["listener"] = listener;
                       // Not ready until a connection succeeds. Purchase queries and launches
                       // check this field.
                       c->fields["ready"] = false;
                       std::lock_guard lock(state().mutex);
                       state().clients.push_back(c);
                       return AndroidValue{c};
                   }}});
    // Returns at once; the result comes to the listener on the UI thread. The listener is also
    // stored on the client, where disconnectStore() finds it.
    client.methods.insert(
        {"startConnection", {"O", [](const AndroidRef& self, const Args& a) {
                                 const AndroidRef listener = obj(a[0]);
                                 if (!implements(listener, stateListener, "BillingClient.startConnection"))
                                     return AndroidValue{};
                                 setField(self, "stateListener", listener);
                                 runOnUi([self, listener] {
                                     // Takes the next scripted code, or ok without one. After
                                     // scriptConnection(3) the first attempt reports 3 and leaves
                                     // the client not ready, and the next reports 0 and makes it
                                     // ready.
                                     int code = ok;
                                     {
                                         State& st = state();
                                         std::lock_guard lock(st.mutex);
                                         if (!st.connectionScript.empty()) {
                                             code = st.connectionScript.front();
                                             st.connectionScript.pop_front();
                                         }
                                         self->fields["ready"] = code == ok;
                                     }
                                     // Called after the lock is released and after "ready" is set,
                                     // so a listener that asks isReady() gets the new state.
                                     callBack(listener, "onBillingSetupFinished", {code});
                                 });
                                 return AndroidValue{};
                             }}});
    client.methods.insert({"isReady", {"", [](const AndroidRef& self, const Args&) {
                                           const bool* ready = nullptr;
                                           const AndroidValue v = field(self, "ready");
                                           ready = std::get_if<bool>(&v);
                                           return AndroidValue{ready && *ready};
                                       }}});
    // Answers directly, without the UI thread. A client that is not ready gets a result with an
    // error code and no list, so getPurchasesList() gives null; a ready one gets a list, which may
    // be empty.
    client.methods.insert({"queryPurchases", {"S", [](const AndroidRef& self, const Args& a) {
                                                  auto result = newObject(purchasesResultClass);
                                                  // Has to come before the lock, which field() takes
                                                  // as well.
                                                  const AndroidValue ready = field(self, "ready");
                                                  std::lock_guard lock(state().mutex);
                                                  if (!std::get<bool>(ready)) {
                                                      result->fields["code"] = serviceDisconnected;
                                                      return AndroidValue{result};
                                                  }
                                                  std::vector<AndroidValue> items;
                                                  // Purchases are of type "inapp" here; another type
                                                  // gives an empty list with code ok.
                                                  if (str(a[0]) == "inapp") {
                                                      for (const auto& [token, sku] : state().owned)
                                                          items.emplace_back(newPurchase(sku, token));
                                                  }
                                                  result->fields["code"] = ok;
                                                  result->fields["list"] = newList(std::move(items));
                                                  return AndroidValue{result};
                                              }}});
    // Takes a purchase out of the user's hands on the UI thread, then reports the code and the
    // token.
    client.methods.insert(
        {"consumeAsync", {"SO", [](const AndroidRef&, const Args& a) {
                              const AndroidRef listener = obj(a[1]);
                              if (!implements(listener, consumeListener, "BillingClient.consumeAsync"))
                                  return AndroidValue{};
                              const std::string token = str(a[0]);
                              runOnUi([token, listener] {
                                  int code;
                                  {
                                      std::lock_guard lock(state().mutex);
                                      // erase() returns the number removed, so the first consume
                                      // of a token gives ok and a second one itemNotOwned. The
                                      // sold record stays.
                                      code = state().owned.erase(token) ? ok : itemNotOwned;
                                  }
                                  callBack(listener, "onConsumeResponse", {code, token});
                              });
                              return AndroidValue{};
                          }}});
    // Answers twice: the return value tells whether the flow started, and the outcome reaches the
    // purchases listener later. A refused launch calls no listener and uses up no scripted
    // outcome.
    client.methods.insert(
        {"launchBillingFlow",
         {"OO", [](const AndroidRef& self, const Args& a) {
              if (!isUiThread) {
                  hostError("BillingClient.launchBillingFlow off the UI thread");
                  return AndroidValue{developerError};
              }
              const AndroidRef params = obj(a[1]);
              if (!params || params->className() != flowParamsClass) {
                  hostError("IllegalArgumentException: BillingClient.launchBillingFlow needs BillingFlowParams");
                  return AndroidValue{developerError};
              }
              const AndroidValue ready = field(self, "ready");
              if (!std::get<bool>(ready))
                  return AndroidValue{serviceDisconnected};
              const std::string sku = str(field(params, "sku"));
              const AndroidRef listener = obj(field(self, "listener"));
              // Without a script the purchase succeeds.
              PurchaseScript script{AndroidHost::PurchaseOutcome::Ok, 0};
              {
                  std::lock_guard lock(state().mutex);
                  if (!state().purchaseScript.empty()) {
                      script = state().purchaseScript.front();
                      state().purchaseScript.pop_front();
                  }
              }
              // The store's sheet is on screen now; its outcome arrives later.
              runOnUi([sku, listener, script] {
                  switch (script.outcome) {
                  case AndroidHost::PurchaseOutcome::Ok: {
                      std::string token;
                      {
                          std::lock_guard lock(state().mutex);
                          // The purchase is booked before the listener is called, so a listener
                          // that consumes or queries at once finds it.
                          token = issueToken(state(), sku);
                      }
                      callBack(listener, "onPurchasesUpdated", {ok, AndroidValue{newList({newPurchase(sku, token)})}});
                      break;
                  }
                  case AndroidHost::PurchaseOutcome::UserCancelled:
                      // No purchase was made, so the list is null and not empty.
                      callBack(listener, "onPurchasesUpdated", {userCanceled, AndroidValue{}});
                      break;
                  case AndroidHost::PurchaseOutcome::Error:
                      callBack(listener, "onPurchasesUpdated", {script.errorCode, AndroidValue{}});
                      break;
                  }
              });
              return AndroidValue{ok};
          }}});

    ClassDef& flow = s.classes[flowParamsClass];
    flow.staticMethods.insert(
        {"newBuilder", {"", [](const AndroidRef&, const Args&) { return AndroidValue{newObject(flowBuilderClass)}; }}});
    ClassDef& flowBuilder = s.classes[flowBuilderClass];
    flowBuilder.methods.insert({"setSku", {"S", [](const AndroidRef& self, const Args& a) {
                                               setField(self, "sku", a[0]);
                                               return AndroidValue{self};
                                           }}});
    flowBuilder.methods.insert({"setType", {"S", [](const AndroidRef& self, const Args& a) {
                                                setField(self, "type", a[0]);
                                                return AndroidValue{self};
                                            }}});
    // Copies the values into a new object, so using the builder again does not change parameters
    // already built.
    flowBuilder.methods.insert({"build", {"", [](const AndroidRef& self, const Args&) {
                                              auto p = newObject(flowParamsClass);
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
    purchase.methods.insert({"getSku", {"", [](const AndroidRef& self, const Args&) { return field(self, "sku"); }}});

    ClassDef& list = s.classes[listClass];
    list.methods.insert({"size", {"", [](const AndroidRef& self, const Args&) {
                                      std::lock_guard lock(state().mutex);
                                      return AndroidValue{static_cast<int>(self->items.size())};
                                  }}});
    // Out of range is logged and gives null. The sign is tested first, because a negative index
    // cast to size_t would become a huge number.
    list.methods.insert({"get", {"I", [](const AndroidRef& self, const Args& a) {
                                     const int index = std::get<int>(a[0]);
                                     std::lock_guard lock(state().mutex);
                                     if (index < 0 || static_cast<std::size_t>(index) >= self->items.size()) {
                                         hostError("IndexOutOfBoundsException: ArrayList.get(" + std::to_string(index) +
                                                   ")");
                                         return AndroidValue{};
                                     }
                                     return self->items[static_cast<std::size_t>(index)];
                                 }}});

    // Operator [] adds the class with no methods, which is enough for findClass() to accept the
    // name.
    s.classes[classClass];
    s.classes[AndroidHost::contextClass];
}

// Gives the same object for a name until reset() clears the table, so references to one class
// compare equal. The name is written directly because setField() would lock again.
AndroidRef classObject(const std::string& name)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    AndroidRef& o = s.classObjects[name];
    if (!o) {
        o = newObject(classClass);
        o->fields["name"] = name;
    }
    return o;
}

// The class a class object names, or nullptr (error logged).
const ClassDef* classOf(const AndroidRef& classObject, std::string& name)
{
    if (!classObject || classObject->className() != classClass) {
        hostError("NullPointerException: a static call without a class");
        return nullptr;
    }
    name = str(field(classObject, "name"));
    // Read without the lock, as the table is fixed once built.
    const auto it = state().classes.find(name);
    return it == state().classes.end() ? nullptr : &it->second;
}

} // namespace

AndroidRef AndroidHost::findClass(const std::string& name)
{
    record("findClass", name, name, {});
    if (!state().classes.count(name)) {
        hostError("ClassNotFoundException: " + name);
        return nullptr;
    }
    return classObject(name);
}

AndroidValue AndroidHost::getStatic(const AndroidRef& cls, const std::string& fieldName)
{
    std::string name;
    const ClassDef* def = classOf(cls, name);
    // Recorded after classOf(), which finds the name, but before the checks, so failed reads are
    // recorded too.
    record("getStatic", name, fieldName, {});
    if (!def)
        return {};
    const auto it = def->statics.find(fieldName);
    if (it == def->statics.end()) {
        hostError("NoSuchFieldError: " + name + "." + fieldName);
        return {};
    }
    return it->second;
}

AndroidValue AndroidHost::callStatic(const AndroidRef& cls, const std::string& method,
                                     const std::vector<AndroidValue>& args)
{
    std::string name;
    const ClassDef* def = classOf(cls, name);
    record("callStatic", name, method, args);
    if (!def)
        return {};
    return dispatch(def->staticMethods, name, method, nullptr, args);
}

// The order of the checks matters. A null object has no methods, and a proxy goes to its handler
// on the calling thread, even for "getClass", since its methods are not in the class table. Other
// objects answer "getClass" here, so no class has to register it.
AndroidValue AndroidHost::call(const AndroidRef& object, const std::string& method,
                               const std::vector<AndroidValue>& args)
{
    record("call", targetName(object), method, args);
    if (!object) {
        hostError("NullPointerException: " + method + " called on null");
        return {};
    }
    if (object->isProxy())
        return object->handler()(method, args);
    if (method == "getClass" && args.empty())
        return classObject(object->className());
    const auto it = state().classes.find(object->className());
    if (it == state().classes.end()) {
        hostError("NoSuchMethodError: " + object->className() + "." + method);
        return {};
    }
    return dispatch(it->second.methods, object->className(), method, object, args);
}

AndroidRef AndroidHost::proxy(const std::string& interfaceName, AndroidObject::ProxyHandler handler)
{
    // Calling an empty std::function throws, so a proxy without a handler gets one that returns
    // null.
    if (!handler)
        handler = [](const std::string&, const std::vector<AndroidValue>&) { return AndroidValue{}; };
    return std::make_shared<AndroidObject>(interfaceName, std::move(handler));
}

bool AndroidHost::onUiThread()
{
    return isUiThread;
}

// Blocks until the queue is empty and no job is running. On the UI thread it returns at once,
// since it would wait for its own job to end. Work that those jobs posted to the main thread is
// not waited for.
void AndroidHost::waitIdle()
{
    if (isUiThread)
        return;
    Worker& w = worker();
    std::unique_lock lock(w.mutex);
    w.changed.wait(lock, [&w] { return w.work.empty() && !w.busy; });
}

// Back to the initial state, with waiting jobs dropped. The worker is stopped first, so that a job
// still running does not write into the state being cleared. Must not be called on the UI thread,
// which cannot join itself. The class table, activity and context are kept.
void AndroidHost::reset()
{
    Worker& w = worker();
    {
        std::lock_guard lock(w.mutex);
        w.stop = true;
        w.work.clear();
    }
    w.changed.notify_all();
    // Once joined, the thread is no longer joinable, which is how runOnUi() knows to start a new
    // one.
    if (w.thread.joinable())
        w.thread.join();
    {
        std::lock_guard lock(w.mutex);
        w.stop = false;
        w.busy = false;
    }
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.classObjects.clear();
    s.installed = {"com.crustcourier.game"};
    s.signature = "debug-signature";
    s.toasts.clear();
    s.calls.clear();
    s.connectionScript.clear();
    s.purchaseScript.clear();
    s.clients.clear();
    s.owned.clear();
    s.sold.clear();
    s.nextToken = 1;
}

void AndroidHost::scriptConnection(int responseCode)
{
    std::lock_guard lock(state().mutex);
    state().connectionScript.push_back(responseCode);
}

// The code matters for Error only; the other outcomes ignore it.
void AndroidHost::scriptPurchase(PurchaseOutcome outcome, int errorCode)
{
    std::lock_guard lock(state().mutex);
    state().purchaseScript.push_back({outcome, errorCode});
}

// Happens on the UI thread, after the jobs already queued, so it has not taken effect when the
// call returns.
void AndroidHost::disconnectStore()
{
    runOnUi([] {
        std::vector<AndroidRef> listeners;
        {
            std::lock_guard lock(state().mutex);
            // All clients are marked not ready before the first listener is called, and the calls
            // wait until the lock is released. A client that never asked for a connection has no
            // listener and is skipped.
            for (const AndroidRef& c : state().clients) {
                c->fields["ready"] = false;
                if (AndroidRef l = obj(c->fields["stateListener"]))
                    listeners.push_back(l);
            }
        }
        for (const AndroidRef& l : listeners)
            callBack(l, "onBillingServiceDisconnected", {});
    });
}

// Books a purchase without telling any listener, so the game learns of it through queryPurchases.
std::string AndroidHost::giveOwnedPurchase(const std::string& sku)
{
    std::lock_guard lock(state().mutex);
    return issueToken(state(), sku);
}

// Both parts must belong to the same sale. The answer stays true after the purchase is consumed,
// until reset().
bool AndroidHost::storeSold(const std::string& sku, const std::string& token)
{
    std::lock_guard lock(state().mutex);
    return state().sold.count({sku, token}) > 0;
}

// Searching from position 0 tests the start alone. The whole text is replaced, so the sku inside
// the token is hidden too.
std::string AndroidHost::maskToken(const std::string& text)
{
    // Tokens the store issues start so; other text is left as it is.
    return text.rfind("ptok.", 0) == 0 ? "<purchase token>" : text;
}

// In the text order of the tokens, not the order of purchase: "ptok.10.a" comes before "ptok.2.a".
std::vector<std::string> AndroidHost::ownedTokens()
{
    std::lock_guard lock(state().mutex);
    std::vector<std::string> tokens;
    for (const auto& entry : state().owned)
        tokens.push_back(entry.first);
    return tokens;
}

// Replaces the whole set; the package installed by default is gone unless it is listed again.
void AndroidHost::setInstalledPackages(std::vector<std::string> packages)
{
    std::lock_guard lock(state().mutex);
    state().installed = std::set<std::string>(packages.begin(), packages.end());
}

void AndroidHost::setSignatureInfo(std::string info)
{
    std::lock_guard lock(state().mutex);
    state().signature = std::move(info);
}

// Returns a copy, so the caller can go through it while other threads record more calls.
std::vector<AndroidHost::Call> AndroidHost::calls()
{
    std::lock_guard lock(state().mutex);
    return state().calls;
}

std::vector<std::string> AndroidHost::toasts()
{
    std::lock_guard lock(state().mutex);
    return state().toasts;
}

void AndroidHost::typeError(const std::string& method, const char* wanted)
{
    hostError("the result of " + method + " is not " + std::string(wanted));
}

} // namespace engine
