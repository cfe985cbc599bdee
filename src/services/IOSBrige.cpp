/*
 * Keeps one static reference to the instance created last, which the static accessor hands out,
 * and answers the few requests that work in the macOS editor.
 */
#include "services/IOSBrige.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Platform.h"
#include "services/CameraMessage.h"

engine::Ref<IOSBrige> IOSBrige::s_instance;

void IOSBrige::onCreate()
{
    s_instance = this;
}

void IOSBrige::onDestroy()
{
    // If a newer instance has already taken the slot in onCreate, destroying the older one must
    // leave it registered.
    if (s_instance.get() == this)
        s_instance.reset();
}

void IOSBrige::requestPurchase(const std::string& sku)
{
    if (engine::Platform::platform() == engine::DevicePlatform::OSXEditor)
        CameraMessage::send("PauchesComplete", "1,1," + sku);
}

void IOSBrige::initPurches(engine::SceneObject* obj, const std::string& methdName)
{
    if (purcheInited)
        return;
    mReceivePurchasObjectName = obj ? obj->name() : std::string();
    mReceivePurchasMethdName = methdName;
    purcheInited = true;
}

bool IOSBrige::isLoginGameCenter() const
{
    return engine::Platform::platform() == engine::DevicePlatform::OSXEditor;
}
