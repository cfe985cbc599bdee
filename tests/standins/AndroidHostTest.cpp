#include "standins/SdkFixture.h"
#include "standins/AndroidHostSimulator.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using engine::AndroidHost;
using engine::AndroidHostSimulator;
using engine::AndroidRef;
using engine::AndroidValue;

using AndroidHostTest = SdkFixture;

AndroidRef activityClass()
{
    const AndroidValue activity =
        AndroidHost::getStatic(AndroidHost::findClass(AndroidHost::playerClass), "currentActivity");
    return AndroidHost::callAs<AndroidRef>(std::get<AndroidRef>(activity), "getClass");
}

// Catches look-ups that do not reach the host's objects: the activity comes
// from the player class's static field, its class serves the static methods.
TEST_F(AndroidHostTest, ClassesFieldsAndTypedCalls)
{
    const AndroidRef cls = activityClass();
    ASSERT_TRUE(cls);
    AndroidHostSimulator::setSignatureInfo("sig:abc");
    AndroidHostSimulator::setInstalledPackages({"com.example.other"});
    EXPECT_EQ(AndroidHost::callStaticAs<std::string>(cls, "getSingInfo"), "sig:abc");
    EXPECT_EQ(AndroidHost::callStaticAs<int>(cls, "isInstallGame", {std::string("com.example.other")}), 1);
    EXPECT_EQ(AndroidHost::callStaticAs<int>(cls, "isInstallGame", {std::string("com.example.none")}), 0);
    const AndroidValue context = AndroidHost::getStatic(cls, "sContext");
    ASSERT_TRUE(std::holds_alternative<AndroidRef>(context));
    EXPECT_EQ(std::get<AndroidRef>(context)->className(), AndroidHost::contextClass);
}

// Catches a host that accepts what a phone would refuse: each is an error on
// the main thread's log and a null result, never a crash.
TEST_F(AndroidHostTest, UnservedCallsAreErrorsAndNull)
{
    const AndroidRef cls = activityClass();
    const struct {
        const char* what;
        std::function<AndroidValue()> call;
        const char* error;
    } cases[] = {
        {"unknown class", [] { return AndroidValue{AndroidHost::findClass("com.example.Missing")}; },
         "ClassNotFoundException"},
        {"unknown field", [&] { return AndroidHost::getStatic(cls, "nope"); }, "NoSuchFieldError"},
        {"unknown method", [&] { return AndroidHost::callStatic(cls, "nope"); }, "NoSuchMethodError"},
        {"wrong argument type", [&] { return AndroidHost::callStatic(cls, "vibrate", {std::string("3")}); },
         "NoSuchMethodError"},
        {"too many arguments",
         [&] {
             return AndroidHost::callStatic(cls, "toWebView", {std::string("a"), std::string("b"), std::string("c")});
         },
         "NoSuchMethodError"},
        {"call on null", [] { return AndroidHost::call(nullptr, "show"); }, "NullPointerException"},
        {"static call without a class", [] { return AndroidHost::callStatic(nullptr, "Rate"); },
         "NullPointerException"},
        {"toast off the UI thread",
         [] {
             return AndroidHost::callStatic(AndroidHost::findClass("android.widget.Toast"), "makeText",
                                            {AndroidValue{}, std::string("hi"), 1});
         },
         "off the UI thread"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const AndroidValue result = c.call();
        const bool null = std::holds_alternative<std::monostate>(result) ||
                          (std::holds_alternative<AndroidRef>(result) && !std::get<AndroidRef>(result));
        EXPECT_TRUE(null);
        const auto errors = log.of(engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
}

// Catches a typed call that hands back a value of the wrong type unnoticed.
TEST_F(AndroidHostTest, AResultOfAnotherTypeIsAnError)
{
    LogCapture log;
    EXPECT_EQ(AndroidHost::callStaticAs<int>(activityClass(), "getSingInfo"), 0);
    ASSERT_EQ(log.of(engine::LogLevel::Error).size(), 1u);
    EXPECT_NE(log.of(engine::LogLevel::Error)[0].find("is not int"), std::string::npos);
}

// Catches runOnUiThread running on the caller's thread: the runnable runs on
// a second thread, and what it traces reaches the trace only once the loop
// has drained it on the main thread.
TEST_F(AndroidHostTest, RunOnUiThreadIsARealSecondThread)
{
    const AndroidValue activity =
        AndroidHost::getStatic(AndroidHost::findClass(AndroidHost::playerClass), "currentActivity");
    std::atomic<bool> ranOnUi{false};
    std::atomic<bool> ranOnMain{true};
    const AndroidRef runnable = AndroidHost::proxy("java.lang.Runnable", [&](const std::string& method, const auto&) {
        ranOnUi = AndroidHost::onUiThread();
        ranOnMain = engine::MainThreadQueue::isMainThread();
        // Only the UI thread may make a toast.
        const AndroidRef toast = AndroidHost::callStaticAs<AndroidRef>(
            AndroidHost::findClass("android.widget.Toast"), "makeText", {AndroidValue{}, std::string("hello"), 1});
        AndroidHost::call(toast, "show");
        return AndroidValue{};
    });
    AndroidHost::call(std::get<AndroidRef>(activity), "runOnUiThread", {runnable});
    AndroidHost::waitIdle();
    EXPECT_TRUE(ranOnUi);
    EXPECT_FALSE(ranOnMain);
    EXPECT_EQ(AndroidHostSimulator::toasts(), (std::vector<std::string>{"hello"}));
    EXPECT_GT(engine::MainThreadQueue::pending(), 0u);
    settle();
    bool uiLine = false;
    for (const std::string& line : traced("android"))
        uiLine = uiLine || (line.find("\"thread\":\"ui\"") != std::string::npos &&
                            line.find("\"makeText\"") != std::string::npos);
    EXPECT_TRUE(uiLine);
}

// Catches a proxy of the wrong interface accepted as a store listener.
TEST_F(AndroidHostTest, ListenerOfTheWrongInterfaceIsRefused)
{
    LogCapture log;
    AndroidRef builder = AndroidHost::callStaticAs<AndroidRef>(
        AndroidHost::findClass("com.android.billingclient.api.BillingClient"), "newBuilder", {AndroidValue{}});
    builder = AndroidHost::callAs<AndroidRef>(builder, "setListener", {AndroidHost::proxy("java.lang.Runnable", {})});
    EXPECT_FALSE(AndroidHost::callAs<AndroidRef>(builder, "build"));
    EXPECT_EQ(log.of(engine::LogLevel::Error).size(), 2u);
}

// Catches purchase tokens written into the trace in the clear.
TEST_F(AndroidHostTest, PurchaseTokensAreMaskedInCallRecords)
{
    const std::string token = AndroidHostSimulator::giveOwnedPurchase("gems");
    EXPECT_TRUE(AndroidHostSimulator::storeSold("gems", token));
    EXPECT_FALSE(AndroidHostSimulator::storeSold("coins", token));
    AndroidHost::callStatic(activityClass(), "showToast", {token});
    const auto calls = AndroidHostSimulator::calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().args, "[\"<purchase token>\"]");
    runFrames(1);
    for (const std::string& line : traced("android"))
        EXPECT_EQ(line.find(token), std::string::npos) << line;
}

} // namespace
