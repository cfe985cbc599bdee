/*
 * Answers the game's host calls from tables of simulated classes. Each lookup or call is first
 * recorded, then resolved: statics and static methods through the class, instance methods through
 * the object's class name, and proxies through their handler. A failed lookup reports a host error
 * in place of a Java exception and yields null or an empty value, so callers carry on and must
 * cope with that.
 */
#include "platform/sdk/AndroidHost.h"

#include "standins/HostState.h"
#include "standins/HostUiThread.h"

// The game's Android host, answered by the simulated one.
namespace engine {

using namespace host;

AndroidRef AndroidHost::findClass(const std::string& name)
{
    // Recorded before the lookup, so requests for unknown classes appear in the record too.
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
    // classOf fills in the name as well as returning the definition, so it has to run before the
    // record that uses that name.
    const ClassDef* def = classOf(cls, name);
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
    // A static call has no receiver, hence the null object; the instance path in call passes the
    // real one.
    return dispatch(def->staticMethods, name, method, nullptr, args);
}

AndroidValue AndroidHost::call(const AndroidRef& object, const std::string& method,
                               const std::vector<AndroidValue>& args)
{
    record("call", targetName(object), method, args);
    if (!object) {
        hostError("NullPointerException: " + method + " called on null");
        return {};
    }
    // Proxies have no entry in the class table, so this test comes first. The handler gets each
    // method name, even "getClass".
    if (object->isProxy())
        return object->handler()(method, args);
    // Answered before the table lookup, so it works even for an object whose class is not defined
    // there. With arguments it is treated as an ordinary method.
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
    // Calling an empty function object would throw, so a proxy made without a handler gets one
    // that answers each method with an empty value.
    if (!handler)
        handler = [](const std::string&, const std::vector<AndroidValue>&) { return AndroidValue{}; };
    return std::make_shared<AndroidObject>(interfaceName, std::move(handler));
}

void AndroidHost::typeError(const std::string& method, const char* wanted)
{
    hostError("the result of " + method + " is not " + std::string(wanted));
}

bool AndroidHost::onUiThread()
{
    return HostUiThread::isCurrent();
}

void AndroidHost::waitIdle()
{
    HostUiThread::waitIdle();
}

} // namespace engine
