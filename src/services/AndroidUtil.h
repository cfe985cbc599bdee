#pragma once
#include "platform/sdk/AndroidObject.h"

#include <functional>
#include <mutex>
#include <string>

// Helpers over the Android host. On any other platform every operation does
// nothing and the queries give nullptr.
class AndroidUtil {
public:
    // The current activity: read from the engine player class's
    // "currentActivity" on first use, then kept for the process.
    static engine::AndroidRef acitivity();
    // The host class of that fully qualified name; nullptr (error logged)
    // when the host has none.
    static engine::AndroidRef GetClass(const std::string& className);
    // Hands `onRun` to the Android UI thread through the activity's
    // "runOnUiThread" and returns at once. `onRun` runs on that thread: it
    // may call the host, and must hand engine work to the main thread.
    static void RunOnUiThread(std::function<void()> onRun);
    // A long native toast, made and shown on the Android UI thread.
    static void Toast(const std::string& msg);

    // Forgets the kept activity (tests, after the host was reset).
    static void forgetActivity();

private:
    static bool onAndroid();

    static engine::AndroidRef _activity;
    static std::mutex activityMutex_;
};
