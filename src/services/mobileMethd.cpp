/*
 * Checks the platform at each call and turns the request into a static method call on the class of
 * the current Android activity. On iPhone openWeb and the two progress calls go to the live
 * IOSBrige instead, and are dropped when there is none. No state is kept between calls, so there
 * is no setup or order to observe.
 */
#include "services/mobileMethd.h"

#include "platform/core/Platform.h"
#include "platform/sdk/AndroidHost.h"
#include "services/AndroidUtil.h"
#include "services/IOSBrige.h"

namespace {

bool android()
{
    return engine::Platform::platform() == engine::DevicePlatform::Android;
}
bool iphone()
{
    return engine::Platform::platform() == engine::DevicePlatform::IPhonePlayer;
}

// The class of the current activity, whose static methods the host serves.
engine::AndroidRef activityClass()
{
    // Asked for anew at each use, so a change of activity is followed without any cached class to
    // refresh.
    return engine::AndroidHost::callAs<engine::AndroidRef>(AndroidUtil::acitivity(), "getClass");
}

} // namespace

void mobileMethd::showMobileToast(const std::string& str)
{
    if (android())
        engine::AndroidHost::callStatic(activityClass(), "showToast", {str});
}

std::string mobileMethd::getAndroidSingInfo()
{
    if (!android())
        return {};
    return engine::AndroidHost::callStaticAs<std::string>(activityClass(), "getSingInfo");
}

bool mobileMethd::isInstallGame(const std::string& package)
{
    if (!android())
        return false;
    // The host answers with an int, not a bool, so it is compared: 0 or 2 both count as not
    // installed.
    return engine::AndroidHost::callStaticAs<int>(activityClass(), "isInstallGame", {package}) == 1;
}

void mobileMethd::vibrate(int times)
{
    if (android())
        engine::AndroidHost::callStatic(activityClass(), "vibrate", {times});
}

void mobileMethd::openWeb(const std::string& url, const std::string& openpackage)
{
    if (android()) {
        // The host tells the two forms apart by the number of arguments, so an empty package is
        // left out, not passed as "".
        if (openpackage.empty())
            engine::AndroidHost::callStatic(activityClass(), "toWebView", {url});
        else
            engine::AndroidHost::callStatic(activityClass(), "toWebView", {url, openpackage});
    } else if (iphone()) {
        if (IOSBrige* bridge = IOSBrige::mInstance())
            bridge->requestToWeb(url);
    }
}

void mobileMethd::showProgress()
{
    if (android()) {
        // Wrapped in std::string so that the variant argument holds text, whatever other types it
        // can take.
        engine::AndroidHost::callStatic(activityClass(), "showProgress", {std::string("loading...")});
    } else if (iphone()) {
        if (IOSBrige* bridge = IOSBrige::mInstance())
            bridge->requestshowProgress("loading...");
    }
}

void mobileMethd::DisProgress()
{
    if (android()) {
        engine::AndroidHost::callStatic(activityClass(), "dissMissProgress");
    } else if (iphone()) {
        if (IOSBrige* bridge = IOSBrige::mInstance())
            bridge->requestDisProgress();
    }
}
