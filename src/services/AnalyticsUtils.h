#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/sdk/Analytics.h"

#include <cstddef>
#include <string>

// The game's analytics: one component on a scene object kept across scene
// loads (made by bootCreate), reached through m_Instance().
//
// - creation hook: becomes the instance; a second copy destroys itself.
// - start hook: except on the Windows player, starts tracking with the build
//   settings' application id and channel, sets the account (the device id,
//   anonymous, the version as game server) and hooks the log: every
//   exception or assertion logged on the main thread is sent as the event
//   "ErrorMessage" with its stack trace as "msg".
// - destruction hook: the instance stops tracking and unhooks the log.
//
// Every operation returns at once on the Windows player.
class AnalyticsUtils : public engine::Component {
public:
    // The live instance; nullptr when there is none.
    static AnalyticsUtils* m_Instance() { return s_instance.get(); }

    // Boot step: a new scene object named "AnalyticsUtils" carrying this
    // component, kept across scene loads. nullptr without a current world.
    static AnalyticsUtils* bootCreate();

    void OnEvent(const std::string& key, const std::string& param);
    void onMissionBegin(const std::string& levelid);
    void onMissionSuccess(const std::string& level);
    void onMissionFaild(const std::string& level, const std::string& type);
    void EventLevel(int level);
    void onPurchase(const std::string& items, int num, float price);
    void onUse(const std::string& items, int num);
    void onTdReward(const std::string& describ, int num);
    void ChargeRequest(const std::string& name, float price, int itemnum, const std::string& currencyType = "USD");
    void ChargeSuccess();

    // "a,1;b,2" to [(a, "1"), (b, "2")]: pairs cut at ";", name and value at
    // the first two pieces of ",". Skipped, with one warning per call: a pair
    // without ",", an empty name, a name over maxParamName bytes, a value over
    // maxParamValue bytes, text that is not UTF-8, a name given before, and
    // pairs past maxParams.
    static engine::Analytics::Params decodeParams(const std::string& param);
    static constexpr std::size_t maxParamName = 64;
    static constexpr std::size_t maxParamValue = 1024;
    static constexpr std::size_t maxParams = 32;

    // An order id: seconds since 1970-01-01 UTC with their fraction, at most
    // 15 significant digits, trailing zeros of the fraction dropped.
    static std::string orderIdAt(double secondsSinceEpoch);
    static std::string newOrderId();

    engine::Analytics::AccountHandle account = 0;
    std::string m_trade;

protected:
    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    static bool windowsPlayer();

    static engine::Ref<AnalyticsUtils> s_instance;
    std::size_t logHook_ = 0;
    bool duplicate_ = false;
};
