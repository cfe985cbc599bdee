#include "standins/SdkFixture.h"
#include "standins/AndroidHostSimulator.h"
#include "support/LogCapture.h"

#include "platform/render/Camera.h"
#include "platform/sdk/Attribution.h"
#include "services/AndroidBilling.h"
#include "services/AndroidUtil.h"
#include "services/GooglePlayBilling.h"
#include "services/NativeMethd.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using engine::AndroidHost;
using engine::AndroidHostSimulator;
using engine::AndroidRef;
using engine::DevicePlatform;

class AndroidBillingTest : public SdkFixture {
protected:
    AndroidBillingTest()
    {
        engine::Platform::setPlatform(DevicePlatform::Android);
        AndroidUtil::forgetActivity();
        AndroidBilling::reset();
        GooglePlayBilling::reset();
        NativeMethd::forgetHandledPurchases();
        world().createObject("Main Camera").addComponent<engine::Camera>();
    }
    ~AndroidBillingTest() override
    {
        AndroidHost::waitIdle();
        engine::MainThreadQueue::clear();
        AndroidBilling::reset();
        GooglePlayBilling::reset();
        AndroidUtil::forgetActivity();
    }

    // The purchases callback, noting the thread it is called on, then the game's handler.
    void startSetup()
    {
        AndroidBilling::StartSetup([this](int state, AndroidRef purchases) {
            calledOnUi = AndroidHost::onUiThread();
            ++updates;
            NativeMethd::onPauchesComplete(state, std::move(purchases));
        });
        settle();
    }

    int countCalls(const std::string& name)
    {
        int n = 0;
        for (const auto& call : AndroidHostSimulator::calls())
            n += call.name == name && call.op == "call";
        return n;
    }

    std::vector<std::string> attribution(const std::string& call)
    {
        std::vector<std::string> out;
        for (const std::string& line : lines(engine::Attribution::eventFile())) {
            if (line.find("\"call\":\"" + call + "\"") != std::string::npos)
                out.push_back(line);
        }
        return out;
    }

    std::atomic<bool> calledOnUi{false};
    std::atomic<int> updates{0};
};

// The whole flow: connect, pay, the store's answer on the host's UI thread,
// the handler on the main thread consuming, verifying and tracking.
// Catches the callback's engine work running on the store's thread, a
// purchase left unconsumed, and a wrong attribution token.
TEST_F(AndroidBillingTest, APurchaseIsConsumedVerifiedAndTrackedOnTheMainThread)
{
    LogCapture log;
    startSetup();
    EXPECT_TRUE(AndroidBilling::m_isClientReady());
    EXPECT_TRUE(AndroidBilling::isBillingReady());
    EXPECT_EQ(log.of(engine::LogLevel::Info), (std::vector<std::string>{"onBillingSetupFinished"}));

    AndroidBilling::pay("gems");
    AndroidHost::waitIdle();
    // The store has answered on its thread; nothing of the game's handler ran yet.
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(calledOnUi);
    EXPECT_EQ(log.of(engine::LogLevel::Info).size(), 1u);
    EXPECT_GT(engine::MainThreadQueue::pending(), 0u);
    ASSERT_EQ(AndroidHostSimulator::ownedTokens().size(), 1u);

    settle();
    EXPECT_EQ(log.of(engine::LogLevel::Info).back(), "onPauchesComplete:0");
    EXPECT_TRUE(AndroidHostSimulator::ownedTokens().empty()) << "not consumed";
    const auto verified = attribution("verifyAndroidPurchase");
    ASSERT_EQ(verified.size(), 1u);
    EXPECT_NE(
        verified[0].find("\"sku\":\"gems\",\"token\":\"<purchase token>\",\"payload\":\"1001\",\"state\":\"passed\""),
        std::string::npos)
        << verified[0];
    const auto tracked = attribution("trackEvent");
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_NE(tracked[0].find("\"token\":\"t9hm3z\""), std::string::npos);
    const auto messages = traced("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("\"name\":\"PurchasesFinished\",\"text\":\"1001,1\""), std::string::npos) << messages[0];
    // The purchase flow itself was launched from the UI thread.
    bool launchedOnUi = false;
    for (const auto& call : AndroidHostSimulator::calls())
        launchedOnUi = launchedOnUi || (call.name == "launchBillingFlow" && call.thread == "ui");
    EXPECT_TRUE(launchedOnUi);
}

// Catches a failed purchase shown with the wrong reason, or handled as a success.
TEST_F(AndroidBillingTest, FailedPurchasesShowTheirReason)
{
    startSetup();
    const struct {
        AndroidHostSimulator::PurchaseOutcome outcome;
        int code;
        const char* toast;
    } cases[] = {
        {AndroidHostSimulator::PurchaseOutcome::UserCancelled, 0, "Sorry failed to buy"},
        {AndroidHostSimulator::PurchaseOutcome::Error, 2, "Sorry failed to buy:Network connection is down"},
        {AndroidHostSimulator::PurchaseOutcome::Error, 3,
         "Sorry failed to buy:Billing API version is not supported for the type requested"},
        {AndroidHostSimulator::PurchaseOutcome::Error, 4,
         "Sorry failed to buy:Requested product is not available for purchase"},
        {AndroidHostSimulator::PurchaseOutcome::Error, 5, "Sorry failed to buy:Please contact the developer"},
        {AndroidHostSimulator::PurchaseOutcome::Error, 6, "Sorry failed to buy"},
        {AndroidHostSimulator::PurchaseOutcome::Error, 7, "Sorry failed to buy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        AndroidHostSimulator::scriptPurchase(c.outcome, c.code);
        AndroidBilling::pay("gems");
        settle();
        ASSERT_FALSE(AndroidHostSimulator::toasts().empty());
        EXPECT_EQ(AndroidHostSimulator::toasts().back(), c.toast);
    }
    EXPECT_EQ(AndroidHostSimulator::toasts().size(), 7u);
    EXPECT_TRUE(attribution("verifyAndroidPurchase").empty());
    EXPECT_TRUE(traced("message").empty());
}

// Catches a failed connection leaving the client ready, and a purchase flow
// that runs without one.
TEST_F(AndroidBillingTest, AFailedConnectionToastsAndStaysNotReady)
{
    AndroidHostSimulator::scriptConnection(3);
    startSetup();
    EXPECT_FALSE(AndroidBilling::m_isClientReady());
    EXPECT_EQ(AndroidHostSimulator::toasts(), (std::vector<std::string>{"can not connect google play"}));
    AndroidBilling::pay("gems");
    settle();
    EXPECT_EQ(updates, 0);
    // A later setup connects again.
    startSetup();
    EXPECT_TRUE(AndroidBilling::m_isClientReady());
}

// Catches a reconnect after a disconnect: once set up, StartSetup does nothing.
TEST_F(AndroidBillingTest, StartSetupAfterSuccessDoesNothingEvenAfterADisconnect)
{
    LogCapture log;
    startSetup();
    AndroidHostSimulator::disconnectStore();
    settle();
    EXPECT_EQ(log.of(engine::LogLevel::Info).back(), "onBillingServiceDisconnected");
    EXPECT_TRUE(AndroidBilling::m_isClientReady());
    EXPECT_FALSE(AndroidBilling::isBillingReady());
    startSetup();
    EXPECT_EQ(countCalls("startConnection"), 1);
}

// Catches products the user still owns left unconsumed at setup.
TEST_F(AndroidBillingTest, SetupConsumesWhatIsStillOwned)
{
    AndroidHostSimulator::giveOwnedPurchase("gems");
    AndroidHostSimulator::giveOwnedPurchase("coins");
    startSetup();
    EXPECT_TRUE(AndroidHostSimulator::ownedTokens().empty());
    EXPECT_EQ(countCalls("consumeAsync"), 2);
}

// Catches a handler that verifies only the first purchase, sends a message
// per purchase, or handles a redelivered purchase again.
TEST_F(AndroidBillingTest, TwoPurchasesInOneUpdateAndARedelivery)
{
    startSetup();
    AndroidHostSimulator::giveOwnedPurchase("gems");
    AndroidHostSimulator::giveOwnedPurchase("coins");
    const AndroidRef result =
        AndroidHost::callAs<AndroidRef>(AndroidBilling::m_billingClient(), "queryPurchases", {std::string("inapp")});
    const AndroidRef list = AndroidHost::callAs<AndroidRef>(result, "getPurchasesList");
    NativeMethd::onPauchesComplete(0, list);
    settle();
    EXPECT_EQ(attribution("verifyAndroidPurchase").size(), 2u);
    EXPECT_EQ(attribution("trackEvent").size(), 2u);
    EXPECT_EQ(traced("message").size(), 1u);
    EXPECT_TRUE(AndroidHostSimulator::ownedTokens().empty());
    LogCapture log;
    NativeMethd::onPauchesComplete(0, list);
    settle();
    EXPECT_EQ(attribution("verifyAndroidPurchase").size(), 2u) << "handled twice";
    EXPECT_EQ(log.of(engine::LogLevel::Warning).size(), 2u);
}

// Catches each verdict tracked under the wrong event token.
TEST_F(AndroidBillingTest, EachVerdictHasItsToken)
{
    startSetup();
    const struct {
        engine::Attribution::Verdict verdict;
        const char* token;
    } cases[] = {
        {engine::VerificationState::Passed, "t9hm3z"},
        {engine::VerificationState::Failed, "w7gl2q"},
        {engine::VerificationState::Unknown, "k2wq7d"},
        {engine::VerificationState::NotVerified, "p4yc6f"},
        {std::nullopt, "p4yc6f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        engine::Attribution::setVerifier(
            [&](const std::string&, const std::string&, const std::string&) { return c.verdict; });
        AndroidBilling::pay("gems");
        settle();
        EXPECT_NE(attribution("trackEvent").back().find(c.token), std::string::npos);
    }
    engine::Attribution::setVerifier({});
}

// Catches the second copy of the client sharing the first one's state or logging.
TEST_F(AndroidBillingTest, GooglePlayBillingIsItsOwnQuietCopy)
{
    LogCapture log;
    GooglePlayBilling::StartSetup([](int, AndroidRef) {});
    settle();
    EXPECT_TRUE(GooglePlayBilling::m_isClientReady());
    EXPECT_FALSE(AndroidBilling::m_isClientReady());
    EXPECT_TRUE(log.of(engine::LogLevel::Info).empty());
}

// Catches a handler called off the main thread doing its work there.
TEST_F(AndroidBillingTest, TheHandlerCalledElsewhereMovesToTheMainThread)
{
    LogCapture log;
    std::thread([] { NativeMethd::onPauchesComplete(1, nullptr); }).join();
    EXPECT_TRUE(log.lines().empty());
    runFrames(1);
    EXPECT_EQ(log.of(engine::LogLevel::Info), (std::vector<std::string>{"onPauchesComplete:1"}));
    settle();
    EXPECT_EQ(AndroidHostSimulator::toasts(), (std::vector<std::string>{"Sorry failed to buy"}));
}

// Catches a purchase flow started with no client crashing.
TEST_F(AndroidBillingTest, PayWithoutAClientDoesNothing)
{
    LogCapture log;
    AndroidBilling::pay("gems");
    settle();
    EXPECT_EQ(countCalls("launchBillingFlow"), 0);
    EXPECT_EQ(log.of(engine::LogLevel::Warning).size(), 1u);
}

} // namespace
