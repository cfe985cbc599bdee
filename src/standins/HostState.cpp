/*
 * Holds the simulated host's single state and the helpers its classes are built from. A call is
 * matched by dispatch to a method body by name and argument types, and calls the other way go
 * through callBack to a proxy's handler. Calls are recorded under the state's mutex at once, while
 * log and trace output is passed to the main thread. Helpers that take the mutex themselves must
 * be called without it; issueToken is the exception and expects the caller to hold it.
 */
#include "standins/HostState.h"

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/sdk/MainThreadQueue.h"
#include "standins/HostClasses.h"
#include "standins/HostUiThread.h"

namespace engine::host {
namespace {

const char* threadName()
{
    if (MainThreadQueue::isMainThread())
        return "main";
    return HostUiThread::isCurrent() ? "ui" : "other";
}

std::string valueJson(const AndroidValue& v)
{
    if (std::holds_alternative<std::monostate>(v))
        return "null";
    if (const bool* b = std::get_if<bool>(&v))
        return *b ? "true" : "false";
    if (const int* i = std::get_if<int>(&v))
        return std::to_string(*i);
    // Text is masked before it is quoted, so purchase tokens do not reach the records or the error
    // messages that list arguments.
    if (const std::string* s = std::get_if<std::string>(&v))
        return Trace::quote(AndroidHostSimulator::maskToken(*s));
    const AndroidRef& o = std::get<AndroidRef>(v);
    if (!o)
        return "null";
    return Trace::quote(o->isProxy() ? "$Proxy:" + o->interfaceName() : o->className());
}

// Checks arguments against a signature of one letter each. "SO" accepts a text and an object, and
// also null for either, but "I" and "Z" refuse null, as Java's primitive types do.
bool matches(const std::string& signature, const Args& args)
{
    if (signature.size() != args.size())
        return false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const AndroidValue& a = args[i];
        // Null comes in two forms, no value at all and an empty object reference, and both count.
        const bool null = std::holds_alternative<std::monostate>(a) ||
                          (std::holds_alternative<AndroidRef>(a) && !std::get<AndroidRef>(a));
        switch (signature[i]) {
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

} // namespace

State& state()
{
    // Built on first use and not deleted, so work still running while the program exits can use
    // it. The build functions must not call state() directly, since it is still being initialised;
    // the method bodies they store may, because those run later.
    static State* s = [] {
        auto* fresh = new State;
        buildActivityClasses(*fresh);
        buildToastClass(*fresh);
        buildBillingClasses(*fresh);
        return fresh;
    }();
    return *s;
}

// The log and the trace belong to the main thread.
void onMain(std::function<void()> work)
{
    if (MainThreadQueue::isMainThread())
        work();
    else
        MainThreadQueue::post(std::move(work));
}

void hostError(const std::string& message)
{
    onMain([message] { Log::error("android: " + message); });
}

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
    if (object->className() == classClass) {
        if (const auto* name = std::get_if<std::string>(&object->fields["name"]))
            return *name;
    }
    return object->className();
}

// The thread name and the argument text are taken here, on the calling thread; inside the posted
// lambda the thread would read as "main". The call is in the list when this returns, but its trace
// line may follow later.
void record(const char* op, std::string target, std::string name, const Args& args)
{
    AndroidHostSimulator::Call call{threadName(), op, std::move(target), std::move(name), argsJson(args)};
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

AndroidValue dispatch(const std::multimap<std::string, Method>& table, const std::string& owner,
                      const std::string& method, const AndroidRef& self, const Args& args)
{
    const auto [first, last] = table.equal_range(method);
    if (first == last) {
        hostError("NoSuchMethodError: " + owner + "." + method);
        return {};
    }
    // The first entry that fits wins, in the order of insertion. toWebView with two texts skips
    // the "S" entry on its length and runs "SS". The body runs without the lock, so it can take
    // it.
    for (auto it = first; it != last; ++it) {
        if (matches(it->second.signature, args))
            return it->second.body(self, args);
    }
    hostError("NoSuchMethodError: " + owner + "." + method + " taking " + argsJson(args));
    return {};
}

// Null and values of another type give empty text, so a caller cannot tell them from a text that
// is empty.
std::string str(const AndroidValue& v)
{
    const std::string* s = std::get_if<std::string>(&v);
    return s ? *s : std::string();
}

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
    // Recorded before the handler runs, so calls the handler makes come after it in the list. The
    // caller must not hold the lock, which record takes.
    record("proxy", targetName(proxy), method, args);
    proxy->handler()(method, args);
}

AndroidRef newObject(const char* className)
{
    return std::make_shared<AndroidObject>(className);
}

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

// Adds the purchase to both tables: owned until it is consumed, sold until reset. With nextToken
// at 1 the sku "coins" gives "ptok.1.coins", and the counter keeps two purchases of one sku apart.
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
    // Looked up with find so that reading a missing field gives null and does not create it.
    auto it = o->fields.find(name);
    return it == o->fields.end() ? AndroidValue{} : it->second;
}

void setField(const AndroidRef& o, const std::string& name, AndroidValue v)
{
    std::lock_guard lock(state().mutex);
    o->fields[name] = std::move(v);
}

AndroidRef classObject(const std::string& name)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    // One object is kept per name, so asking twice gives the same object until reset. The name is
    // not checked against the class table here.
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
    // A name without a class returns nullptr with no error logged here, but name is already filled
    // in for the caller to use.
    const auto it = state().classes.find(name);
    return it == state().classes.end() ? nullptr : &it->second;
}

} // namespace engine::host
