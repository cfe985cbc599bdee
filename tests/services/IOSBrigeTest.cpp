/*
 * Runs the IOSBrige component in a test world and checks the receiver it keeps, its answers on
 * each platform and the lifetime of its static instance. Each test adds its own bridge to a scene
 * object, calls it, then reads its fields or the recorded "message" trace lines.
 */
#include "standins/SdkFixture.h"

#include "platform/render/Camera.h"
#include "services/IOSBrige.h"

#include <gtest/gtest.h>

namespace {

using engine::DevicePlatform;

class IOSBrigeTest : public SdkFixture {
protected:
    IOSBrige& bridge() { return *world().createObject("bridge").addComponent<IOSBrige>(); }
};

// Catches a second initPurches replacing the first receiver.
TEST_F(IOSBrigeTest, OnlyTheFirstInitPurchesCounts)
{
    IOSBrige& b = bridge();
    engine::SceneObject& first = world().createObject("shop");
    engine::SceneObject& second = world().createObject("other");
    // The two calls differ in both object and method name, so a receiver replaced even in part
    // shows up below.
    b.initPurches(&first, "OnBuy");
    b.initPurches(&second, "OnOther");
    EXPECT_TRUE(b.purcheInited);
    EXPECT_EQ(b.mReceivePurchasObjectName, "shop");
    EXPECT_EQ(b.mReceivePurchasMethdName, "OnBuy");
}

// Catches the simulated purchase outside the macOS editor, or a wrong text.
TEST_F(IOSBrigeTest, RequestPurchaseIsSimulatedOnlyInTheMacEditor)
{
    world().createObject("Main Camera").addComponent<engine::Camera>();
    IOSBrige& b = bridge();
    for (DevicePlatform p : {DevicePlatform::IPhonePlayer, DevicePlatform::WindowsEditor, DevicePlatform::OSXEditor}) {
        engine::Platform::setPlatform(p);
        b.requestPurchase("gems");
        EXPECT_EQ(b.isLoginGameCenter(), p == DevicePlatform::OSXEditor);
    }
    // The loop made three requests, one per platform, so a single message means two of them sent
    // nothing.
    const auto messages = traced("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("\"target\":\"Main Camera\",\"name\":\"PauchesComplete\",\"text\":\"1,1,gems\""),
              std::string::npos)
        << messages[0];
    // The platform is still OSXEditor here, the last one the loop set.
    EXPECT_EQ(b.getGameCenterLocalPlayerId(), "testmac");
    EXPECT_FALSE(IOSBrige::show_ttVideoAvalible());
}

// Catches a stale instance after the bridge is destroyed.
TEST_F(IOSBrigeTest, InstanceGoesWithTheBridge)
{
    IOSBrige& b = bridge();
    EXPECT_EQ(IOSBrige::mInstance(), &b);
    world().destroyImmediate(b.sceneObject());
    EXPECT_EQ(IOSBrige::mInstance(), nullptr);
}

} // namespace
