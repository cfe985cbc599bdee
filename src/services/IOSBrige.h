#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

namespace engine {
class SceneObject;
}

// Stands for the iPhone's native layer, which this game does not have: its
// requests do nothing, except the few the table of each says. Placed in a
// scene; the iPhone paths of NativeMethd and mobileMethd do nothing while
// there is no instance.
class IOSBrige : public engine::Component {
public:
    // The live instance (set by the creation hook); nullptr when none.
    static IOSBrige* mInstance() { return s_instance.get(); }

    static bool show_gdtInstlAvalible() { return false; }
    static bool show_gdtVideoAvalible() { return false; }
    static bool show_ttInstlAvalible() { return false; }
    static bool show_ttVideoAvalible() { return false; }

    // In the macOS editor: a simulated completed purchase, the message
    // "PauchesComplete" with "1,1," + sku to the main camera's object.
    void requestPurchase(const std::string& sku);
    // Remembers where purchase results go, on the first call only.
    void initPurches(engine::SceneObject* obj, const std::string& methdName);
    void requestRestorePurches() {}
    void uploadScore(int score) {}
    void requestLeaboard() {}
    void requestAuthenGamecenter() {}
    // True only in the macOS editor.
    bool isLoginGameCenter() const;
    std::string getGameCenterLocalPlayerId() const { return "testmac"; }
    void requestRate() {}
    void requestIOSRateView() {}
    void requestshowProgress(const std::string& msg) {}
    void requestDisProgress() {}
    void requestToWeb(const std::string& url) {}
    void requestShowBanner() {}
    void requestDisBanner() {}
    void Share() {}
    void ReqttAdtrackRegister() {}
    void ReqttAdtrackPurches(const std::string& name, int price, int currency) {}
    void requestWeixinLogin() {}
    void requestAddQQGroup() {}
    void requestCopyText(const std::string& txt) {}

    std::string mReceivePurchasObjectName;
    std::string mReceivePurchasMethdName;
    bool purcheInited = false;

protected:
    void onCreate() override;
    void onDestroy() override;

private:
    static engine::Ref<IOSBrige> s_instance;
};
