/*
 * Reaches Android classes, the current activity and the UI thread through engine::AndroidHost.
 * Toast builds on RunOnUiThread, which in turn needs the activity that acitivity() looks up and
 * keeps in _activity under activityMutex_.
 */
#include "services/AndroidUtil.h"

#include "platform/core/Platform.h"
#include "platform/sdk/AndroidHost.h"

engine::AndroidRef AndroidUtil::_activity;
std::mutex AndroidUtil::activityMutex_;

bool AndroidUtil::onAndroid()
{
    return engine::Platform::platform() == engine::DevicePlatform::Android;
}

engine::AndroidRef AndroidUtil::acitivity()
{
    if (!onAndroid())
        return nullptr;
    // The billing and toast work asks for it from the UI thread too.
    std::lock_guard lock(activityMutex_);
    // A lookup that yields no object leaves _activity empty, so the next call tries again instead
    // of keeping the failure.
    if (!_activity) {
        const engine::AndroidRef player = engine::AndroidHost::findClass(engine::AndroidHost::playerClass);
        const engine::AndroidValue current = engine::AndroidHost::getStatic(player, "currentActivity");
        if (const auto* object = std::get_if<engine::AndroidRef>(&current))
            _activity = *object;
    }
    return _activity;
}

engine::AndroidRef AndroidUtil::GetClass(const std::string& className)
{
    if (!onAndroid())
        return nullptr;
    return engine::AndroidHost::findClass(className);
}

void AndroidUtil::RunOnUiThread(std::function<void()> onRun)
{
    if (!onAndroid() || !onRun)
        return;
    const engine::AndroidRef activity = acitivity();
    if (!activity)
        return;
    // The proxy owns the moved callback, which therefore outlives this call. Runnable's run
    // returns nothing, hence the empty value.
    const engine::AndroidRef runnable = engine::AndroidHost::proxy(
        "java.lang.Runnable", [onRun = std::move(onRun)](const std::string& method, const auto&) {
            if (method == "run")
                onRun();
            return engine::AndroidValue{};
        });
    engine::AndroidHost::call(activity, "runOnUiThread", {runnable});
}

void AndroidUtil::Toast(const std::string& msg)
{
    if (!onAndroid())
        return;
    const engine::AndroidRef activity = acitivity();
    // Message and activity are captured by value because the lambda may run after Toast has
    // returned.
    RunOnUiThread([msg, activity] {
        const engine::AndroidRef toast = engine::AndroidHost::callStaticAs<engine::AndroidRef>(
            engine::AndroidHost::findClass("android.widget.Toast"), "makeText", {activity, msg, 1});
        if (toast)
            engine::AndroidHost::call(toast, "show");
    });
}

void AndroidUtil::forgetActivity()
{
    // Takes the lock that acitivity() holds while filling the reference; the next call there looks
    // it up afresh.
    std::lock_guard lock(activityMutex_);
    _activity.reset();
}
