#pragma once
#include <string>

// Static calls into the Android host activity (on iPhone, the few that have
// one forward to IOSBrige). Elsewhere every operation does nothing and the
// queries give "" or false.
class mobileMethd {
public:
    static void showMobileToast(const std::string& str);
    static std::string getAndroidSingInfo();
    // True only when the host answers exactly 1.
    static bool isInstallGame(const std::string& package);
    static void vibrate(int times);
    // "toWebView"(url) for an empty `openpackage`, else "toWebView"(url, openpackage).
    static void openWeb(const std::string& url, const std::string& openpackage = {});
    static void showProgress();
    static void DisProgress();
};
