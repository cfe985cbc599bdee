#include "standins/HostClasses.h"

#include "platform/sdk/AndroidHost.h"
#include "standins/HostState.h"
#include "standins/HostUiThread.h"

namespace engine::host {

void buildActivityClasses(State& s)
{
    s.activity = newObject(AndroidHost::activityClass);
    s.context = newObject(AndroidHost::contextClass);

    ClassDef& player = s.classes[AndroidHost::playerClass];
    player.statics["currentActivity"] = s.activity;

    ClassDef& activity = s.classes[AndroidHost::activityClass];
    activity.statics["sContext"] = s.context;
    // Indexing alone creates the entry: the class exists but has no methods.
    s.classes[classClass];
    // Accepts the call and returns null; the call has no other effect in the body.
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
    // Answers with the int 1 or 0, not with a bool.
    activity.staticMethods.insert({"isInstallGame", {"S", [](const AndroidRef&, const Args& a) {
                                                         std::lock_guard lock(state().mutex);
                                                         return AndroidValue{state().installed.count(str(a[0])) ? 1
                                                                                                                : 0};
                                                     }}});
    activity.staticMethods.insert({"toWebView", {"S", none}});
    // The same name is entered twice, and the number of arguments decides which entry is used.
    activity.staticMethods.insert({"toWebView", {"SS", none}});
    activity.staticMethods.insert({"showProgress", {"S", none}});
    activity.staticMethods.insert({"dissMissProgress", {"", none}});
    activity.methods.insert({"runOnUiThread", {"O", [](const AndroidRef&, const Args& a) {
                                                   const AndroidRef runnable = obj(a[0]);
                                                   if (!implements(runnable, "java.lang.Runnable", "runOnUiThread"))
                                                       return AndroidValue{};
                                                   // The runnable is posted whichever thread calls, and
                                                   // the lambda's copy of the reference keeps it alive
                                                   // until it runs.
                                                   HostUiThread::post([runnable] { callBack(runnable, "run", {}); });
                                                   return AndroidValue{};
                                               }}});

    ClassDef& context = s.classes[AndroidHost::contextClass];
    context.staticMethods.insert({"Rate", {"", none}});
    context.staticMethods.insert({"showExitGameDialog", {"", none}});
}

} // namespace engine::host
