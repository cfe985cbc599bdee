/*
 * Forwards game events to engine::Analytics through the component held in s_instance, and turns
 * logged exceptions and assertions into events. bootCreate makes the component, onCreate claims
 * s_instance, and onStart opens tracking and fills account and logHook_, which onDestroy relies on
 * to undo the work. OnEvent passes its text through decodeParams before sending, while the
 * mission, purchase and reward calls go straight on. A charge spans two calls: ChargeRequest
 * leaves its order id in m_trade and ChargeSuccess reports that same id.
 */
#include "services/AnalyticsUtils.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/Utf8Text.h"
#include "platform/core/WallClock.h"
#include "platform/core/World.h"
#include "platform/sdk/BuildSettings.h"
#include "platform/sdk/MainThreadQueue.h"

#include <chrono>
#include <cstdio>
#include <set>

engine::Ref<AnalyticsUtils> AnalyticsUtils::s_instance;

bool AnalyticsUtils::windowsPlayer()
{
    return engine::Platform::platform() == engine::DevicePlatform::WindowsPlayer;
}

AnalyticsUtils* AnalyticsUtils::bootCreate()
{
    engine::World* world = engine::World::current();
    if (!world)
        return nullptr;
    // The pointer returned is the component just added. It need not be the one m_Instance() gives,
    // because onCreate keeps an earlier live copy.
    engine::SceneObject& object = world->createObject("AnalyticsUtils");
    auto* analytics = object.addComponent<AnalyticsUtils>();
    world->keepAcrossLoads(object);
    return analytics;
}

void AnalyticsUtils::onCreate()
{
    AnalyticsUtils* live = s_instance.get();
    if (live && live != this) {
        // Set before the destroy call, so that onDestroy of this copy sees it and leaves the live
        // one's tracking and log hook alone.
        duplicate_ = true;
        world().destroy(*this);
        return;
    }
    s_instance = this;
}

void AnalyticsUtils::onStart()
{
    s_instance = this;
    // Leaving here, or when tracking does not start, keeps account and logHook_ at 0, and
    // onDestroy then has no hook to remove.
    if (windowsPlayer())
        return;
    // Without the build settings analytics stays off (the loader said why).
    if (!engine::Analytics::startTracking(engine::BuildSettings::analyticsAppId(),
                                          engine::BuildSettings::analyticsChannel()))
        return;
    // Comes before the next two calls, which both take the handle; EventLevel uses it later as
    // well.
    account = engine::Analytics::setAccount(engine::Analytics::deviceId());
    engine::Analytics::setAccountType(account, engine::Analytics::AccountType::Anonymous);
    engine::Analytics::setGameServer(account, engine::Platform::version());
    logHook_ = engine::Log::subscribe([](engine::LogLevel level, const std::string&, const std::string& stackTrace) {
        if (level != engine::LogLevel::Exception && level != engine::LogLevel::Assertion)
            return;
        // Messages logged on other threads are not ours to send.
        if (!engine::MainThreadQueue::isMainThread())
            return;
        // An assertion comes without a stack trace of its own: the stack it
        // was logged from stands for it.
        engine::Analytics::onEvent("ErrorMessage",
                                   {{"msg", stackTrace.empty() ? engine::Log::currentStackTrace() : stackTrace}});
    });
}

void AnalyticsUtils::onDestroy()
{
    // A copy that destroyed itself at creation must not stop the live one.
    if (duplicate_)
        return;
    if (logHook_) {
        engine::Log::unsubscribe(logHook_);
        logHook_ = 0;
    }
    // Tracking is shared by the whole process, so it is left running when s_instance already names
    // another component. An empty s_instance means nobody else owns it.
    if (s_instance.get() == this || !s_instance)
        engine::Analytics::stopTracking();
    if (s_instance.get() == this)
        s_instance.reset();
}

engine::Analytics::Params AnalyticsUtils::decodeParams(const std::string& param)
{
    engine::Analytics::Params params;
    std::set<std::string> names;
    std::size_t skipped = 0;
    std::size_t at = 0;
    // "at" is the start of the next pair. For "a,1;b,2" (7 bytes) the first pair ends at 3 and
    // "at" becomes 4; the second ends at 7 and "at" becomes 8, which ends the loop. After a
    // closing ";" "at" equals the size, where substr is still valid and gives an empty pair.
    while (!param.empty() && at <= param.size()) {
        std::size_t end = param.find(';', at);
        if (end == std::string::npos)
            end = param.size();
        const std::string pair = param.substr(at, end - at);
        at = end + 1;
        // Empty pairs, as in "a,1;;b,2", are passed over without counting as skipped.
        if (pair.empty())
            continue;
        const std::size_t comma = pair.find(',');
        if (comma == std::string::npos) {
            ++skipped;
            continue;
        }
        // Anything from a second comma on is dropped silently: "a,1,9" has commas at 1 and 3, so
        // the value is the one character "1".
        const std::size_t next = pair.find(',', comma + 1);
        std::string name = pair.substr(0, comma);
        std::string value = pair.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
        // Sizes are in bytes. For a repeated name the first accepted pair wins; a pair refused
        // here does not reserve its name.
        if (name.empty() || name.size() > maxParamName || value.size() > maxParamValue ||
            !engine::Utf8Text::isValid(name) || !engine::Utf8Text::isValid(value) || names.count(name) ||
            params.size() >= maxParams) {
            ++skipped;
            continue;
        }
        // The set takes its copy first, since the next line moves the name away.
        names.insert(name);
        params.emplace_back(std::move(name), std::move(value));
    }
    if (skipped)
        engine::Log::warning("analytics: " + std::to_string(skipped) +
                             " event parameter(s) skipped (no \",\", an empty, long, repeated or non-UTF-8 name, a "
                             "long or non-UTF-8 value, or too many)");
    return params;
}

void AnalyticsUtils::OnEvent(const std::string& key, const std::string& param)
{
    // Both editors only log the event, unlike the other calls, which hold back on the Windows
    // player alone.
    const engine::DevicePlatform p = engine::Platform::platform();
    if (p == engine::DevicePlatform::WindowsPlayer || p == engine::DevicePlatform::WindowsEditor ||
        p == engine::DevicePlatform::OSXEditor) {
        engine::Log::info("OnEvent  key=" + key + "   param=" + param);
        return;
    }
    engine::Log::info("------------------onEvent Relive 3");
    // The key has the same limit as a parameter name, but a bad key drops the whole event, where a
    // bad parameter drops only itself.
    if (key.empty() || key.size() > maxParamName || !engine::Utf8Text::isValid(key)) {
        engine::Log::warning("analytics: an event with an empty, long or non-UTF-8 name is not sent");
        return;
    }
    engine::Analytics::onEvent(key, decodeParams(param));
}

void AnalyticsUtils::onMissionBegin(const std::string& levelid)
{
    if (!windowsPlayer())
        engine::Analytics::onMissionBegin(levelid);
}

void AnalyticsUtils::onMissionSuccess(const std::string& level)
{
    if (!windowsPlayer())
        engine::Analytics::onMissionCompleted(level);
}

void AnalyticsUtils::onMissionFaild(const std::string& level, const std::string& type)
{
    if (!windowsPlayer())
        engine::Analytics::onMissionFailed(level, type);
}

void AnalyticsUtils::EventLevel(int level)
{
    if (!windowsPlayer())
        engine::Analytics::setLevel(account, level);
}

void AnalyticsUtils::onPurchase(const std::string& items, int num, float price)
{
    if (!windowsPlayer())
        engine::Analytics::onPurchase(items, num, price);
}

void AnalyticsUtils::onUse(const std::string& items, int num)
{
    if (!windowsPlayer())
        engine::Analytics::onUse(items, num);
}

void AnalyticsUtils::onTdReward(const std::string& describ, int num)
{
    // The count goes first here, the reverse of this method's own order.
    if (!windowsPlayer())
        engine::Analytics::onReward(num, describ);
}

std::string AnalyticsUtils::orderIdAt(double secondsSinceEpoch)
{
    char text[64];
    // Present-day seconds have 10 whole digits, which leaves 5 for the fraction: 1700000000.123456
    // becomes "1700000000.12346", and 1700000000.5 stays as it is.
    std::snprintf(text, sizeof text, "%.15g", secondsSinceEpoch);
    return text;
}

std::string AnalyticsUtils::newOrderId()
{
    const auto now = engine::WallClock::now().time_since_epoch();
    return orderIdAt(std::chrono::duration<double>(now).count());
}

void AnalyticsUtils::ChargeRequest(const std::string& name, float price, int itemnum, const std::string& currencyType)
{
    if (windowsPlayer())
        return;
    // Replaces the id of any earlier request, so ChargeSuccess reports the latest one.
    m_trade = newOrderId();
    engine::Analytics::onChargeRequest(m_trade, name, price, currencyType, itemnum, "default");
}

void AnalyticsUtils::ChargeSuccess()
{
    if (windowsPlayer())
        return;
    // A success with no request before it still needs an id, so one is made now.
    if (m_trade.empty())
        m_trade = newOrderId();
    engine::Analytics::onChargeSuccess(m_trade);
}
