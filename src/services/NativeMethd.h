#pragma once
#include "platform/sdk/AndroidObject.h"

#include <set>
#include <string>

// The game's facade over native services: device features (Android through
// the host activity, iPhone through IOSBrige; elsewhere nothing, and the
// queries give false), the analytics wrappers (forwarding to the live
// AnalyticsUtils; nothing without one) and the purchase handler.
class NativeMethd {
public:
    static void showMobileToast(const std::string& str);
    static void vibrate(int times);
    static void Rate();
    static void showExitGameDialog();
    static bool isAdsReady(const std::string& platom) { return false; }
    static bool isInstallGame(const std::string& package) { return false; }
    static void toWeb(const std::string& url) {}
    static void showProgress() {}
    static void DisProgress() {}
    static void showVideoAsd(const std::string& platom) {}
    static void moreGame() {}
    static void toGooglePlay(const std::string& pkg) {}
    static void shareFaceBook() {}
    static void setUpBilling() {}

    // Logs key + ":" + param, then forwards.
    static void onEvent(const std::string& key, const std::string& param);
    static void EventLevel(int level);
    static void onPurchase(const std::string& items, int num, float price);
    static void onUse(const std::string& items, int num);
    static void onTdReward(const std::string& describ, int num);
    static void onMissionBegin(const std::string& levelid);
    static void onMissionSuccess(const std::string& level);
    static void onMissionFaild(const std::string& level, const std::string& type);

    // The store's purchases callback. Called on another thread, it hands
    // itself to the main thread and returns. A failure (`state` not 0, or no
    // list) shows "Sorry failed to buy" and the reason as a native toast;
    // otherwise each purchase is consumed and verified, its verdict tracked
    // as an attribution event, and "PurchasesFinished" is sent to the main
    // camera's object. A purchase whose token was handled before is skipped:
    // the store may deliver the same purchase again.
    static void onPauchesComplete(int state, engine::AndroidRef purchases);
    // The toast text for a failed update.
    static std::string purchaseFailureText(int state);
    // Forgets the purchases handled so far (tests).
    static void forgetHandledPurchases() { handledTokens_.clear(); }

private:
    static std::set<std::string> handledTokens_;
};
