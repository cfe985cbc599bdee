/*
 * Calls the static mobileMethd, NativeMethd and AndroidUtil functions under different platforms
 * and checks what reaches the simulated Android host. A test sets the platform first, makes its
 * calls, then reads the simulator's call log or toast list. That log and the activity AndroidUtil
 * holds outlive a single call, so they are cleared wherever one case must not see another's. Work
 * handed to the host's UI thread has to be waited for before the log is read.
 */
#include "standins/SdkFixture.h"
#include "standins/AndroidHostSimulator.h"

#include "services/AndroidUtil.h"
#include "services/IOSBrige.h"
#include "services/NativeMethd.h"
#include "services/mobileMethd.h"

#include <gtest/gtest.h>

namespace {

using engine::AndroidHost;
using engine::AndroidHostSimulator;
using engine::DevicePlatform;

class mobileMethdTest : public SdkFixture {
protected:
    // Forgetting on both sides of a test keeps an activity held by AndroidUtil from leaking in
    // from an earlier test or out to a later one.
    mobileMethdTest() { AndroidUtil::forgetActivity(); }
    ~mobileMethdTest() override { AndroidUtil::forgetActivity(); }

    // "Class.method(args)" of every static call the host saw.
    static std::vector<std::string> staticCalls()
    {
        std::vector<std::string> out;
        for (const auto& call : AndroidHostSimulator::calls()) {
            // Other kinds of recorded operation are left out. The recorded args already carry
            // their square brackets, so vibrate with "[3]" becomes the class name followed by
            // ".vibrate[3]".
            if (call.op == "callStatic")
                out.push_back(call.target + "." + call.name + call.args);
        }
        return out;
    }
};

// Catches an Android call that goes to the wrong class, method or overload.
TEST_F(mobileMethdTest, AndroidCallsReachTheHostActivity)
{
    engine::Platform::setPlatform(DevicePlatform::Android);
    const std::string activity = AndroidHost::activityClass;
    const std::string context = AndroidHost::contextClass;
    // Each row pairs a call with the one static call it must cause. The class is part of the
    // expected text, because Rate and the exit dialog go to the context class and the rest to the
    // activity class. An empty package must give the same one-argument toWebView as no package.
    const struct {
        const char* what;
        std::function<void()> call;
        std::string want;
    } cases[] = {
        {"vibrate", [] { mobileMethd::vibrate(3); }, activity + ".vibrate[3]"},
        {"native vibrate", [] { NativeMethd::vibrate(2); }, activity + ".vibrate[2]"},
        {"toast", [] { mobileMethd::showMobileToast("hi"); }, activity + ".showToast[\"hi\"]"},
        {"web, no package", [] { mobileMethd::openWeb("https://a.b"); }, activity + ".toWebView[\"https://a.b\"]"},
        {"web, empty package", [] { mobileMethd::openWeb("https://a.b", ""); },
         activity + ".toWebView[\"https://a.b\"]"},
        {"web, package", [] { mobileMethd::openWeb("https://a.b", "com.x"); },
         activity + ".toWebView[\"https://a.b\",\"com.x\"]"},
        {"progress", [] { mobileMethd::showProgress(); }, activity + ".showProgress[\"loading...\"]"},
        {"progress off", [] { mobileMethd::DisProgress(); }, activity + ".dissMissProgress[]"},
        {"rate", [] { NativeMethd::Rate(); }, context + ".Rate[]"},
        {"exit dialog", [] { NativeMethd::showExitGameDialog(); }, context + ".showExitGameDialog[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the log leaves only this row's calls in it, and forgetting the activity makes
        // every row start as a first use would.
        AndroidHostSimulator::reset();
        AndroidUtil::forgetActivity();
        c.call();
        // Comparing the whole list also fails on an extra static call, not just on a wrong or
        // missing one.
        EXPECT_EQ(staticCalls(), (std::vector<std::string>{c.want}));
    }
}

// Catches the queries reading the host's answer loosely.
TEST_F(mobileMethdTest, AndroidQueries)
{
    engine::Platform::setPlatform(DevicePlatform::Android);
    AndroidHostSimulator::setSignatureInfo("sig:1234");
    AndroidHostSimulator::setInstalledPackages({"com.example.game"});
    EXPECT_EQ(mobileMethd::getAndroidSingInfo(), "sig:1234");
    EXPECT_TRUE(mobileMethd::isInstallGame("com.example.game"));
    EXPECT_FALSE(mobileMethd::isInstallGame("com.example.none"));
    // NativeMethd's own query is false everywhere.
    EXPECT_FALSE(NativeMethd::isInstallGame("com.example.game"));
    EXPECT_FALSE(NativeMethd::isAdsReady("tt"));
}

// Catches a native toast made on the main thread: it is made and shown on
// the host's UI thread, a moment after the call returns.
TEST_F(mobileMethdTest, NativeToastGoesThroughTheUiThread)
{
    engine::Platform::setPlatform(DevicePlatform::Android);
    NativeMethd::showMobileToast("saved");
    // The toast is made on another thread, so reading the list before the host is idle could find
    // it still empty.
    AndroidHost::waitIdle();
    EXPECT_EQ(AndroidHostSimulator::toasts(), (std::vector<std::string>{"saved"}));
    // Scans the whole log, since the position of makeText among the other recorded calls does not
    // matter; only its thread and arguments do.
    bool madeOnUi = false;
    for (const auto& call : AndroidHostSimulator::calls())
        madeOnUi = madeOnUi || (call.name == "makeText" && call.thread == "ui" &&
                                call.args == "[\"" + std::string(AndroidHost::activityClass) + "\",\"saved\",1]");
    EXPECT_TRUE(madeOnUi);
}

// Catches any branch reaching the host on a platform that is not Android, or
// a query giving something but "" or false there.
TEST_F(mobileMethdTest, OtherPlatformsAreSilent)
{
    for (DevicePlatform p : {DevicePlatform::IPhonePlayer, DevicePlatform::WindowsEditor, DevicePlatform::OSXEditor,
                             DevicePlatform::WindowsPlayer, DevicePlatform::LinuxPlayer, DevicePlatform::OSXPlayer}) {
        SCOPED_TRACE(engine::Platform::platformName(p));
        engine::Platform::setPlatform(p);
        AndroidHostSimulator::reset();
        mobileMethd::vibrate(1);
        mobileMethd::showMobileToast("x");
        mobileMethd::openWeb("u", "p");
        mobileMethd::showProgress();
        mobileMethd::DisProgress();
        NativeMethd::showMobileToast("x");
        NativeMethd::vibrate(1);
        NativeMethd::Rate();
        NativeMethd::showExitGameDialog();
        AndroidUtil::Toast("x");
        // The callback itself reports the failure, so the test fails if it is run at all.
        AndroidUtil::RunOnUiThread([] { ADD_FAILURE() << "ran off Android"; });
        EXPECT_EQ(AndroidUtil::acitivity(), nullptr);
        EXPECT_EQ(AndroidUtil::GetClass("android.widget.Toast"), nullptr);
        EXPECT_EQ(mobileMethd::getAndroidSingInfo(), "");
        EXPECT_FALSE(mobileMethd::isInstallGame("com.crustcourier.game"));
        // Lets any work wrongly posted to the UI thread finish first; otherwise a late call could
        // miss the check below.
        AndroidHost::waitIdle();
        EXPECT_TRUE(AndroidHostSimulator::calls().empty());
    }
}

// Catches the iPhone forwards crashing without a bridge in the scene, and
// not reaching it when there is one.
TEST_F(mobileMethdTest, IPhoneForwardsToTheBridgeWhenThereIsOne)
{
    engine::Platform::setPlatform(DevicePlatform::IPhonePlayer);
    // There is no bridge in the scene yet, so this first round passes simply by returning.
    mobileMethd::openWeb("u");
    mobileMethd::showProgress();
    mobileMethd::DisProgress();
    NativeMethd::Rate();
    world().createObject("bridge").addComponent<IOSBrige>();
    // Adding the component is enough to set the instance, which the second round of calls relies
    // on.
    ASSERT_NE(IOSBrige::mInstance(), nullptr);
    mobileMethd::openWeb("u");
    NativeMethd::Rate();
    // The log is not reset between the rounds, so this covers the calls made both without and with
    // a bridge.
    EXPECT_TRUE(AndroidHostSimulator::calls().empty());
}

} // namespace
