#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// The analytics service of this build: every call is one JSON line in the
// event file of the data folder ("analytics-events.jsonl") and one trace line
// of kind "analytics", with the call's name and arguments (docs/services.md).
// Calls made while tracking is off are dropped, as the service would drop
// them. Main thread only; a call from another thread is handed to it.
class Analytics {
public:
    using Params = std::vector<std::pair<std::string, std::string>>;
    // 0 is no account.
    using AccountHandle = int;
    enum class AccountType { Anonymous, Registered };

    // Starts tracking; false, and tracking stays off, with an empty
    // application id or channel (the build settings did not load).
    static bool startTracking(const std::string& appId, const std::string& channel);
    static void stopTracking();
    static bool tracking();

    // 32 lowercase hexadecimal characters, made once per data folder and
    // kept there ("analytics-device-id"); the same for every run on that
    // folder. A kept id that is not of that shape is replaced.
    static std::string deviceId();

    static AccountHandle setAccount(const std::string& accountId);
    static void setAccountType(AccountHandle account, AccountType type);
    static void setGameServer(AccountHandle account, const std::string& server);
    static void setLevel(AccountHandle account, int level);

    static void onEvent(const std::string& name, const Params& params);
    static void onMissionBegin(const std::string& missionId);
    static void onMissionCompleted(const std::string& missionId);
    static void onMissionFailed(const std::string& missionId, const std::string& cause);
    static void onPurchase(const std::string& item, int count, double price);
    static void onUse(const std::string& item, int count);
    static void onReward(double amount, const std::string& reason);
    static void onChargeRequest(const std::string& orderId, const std::string& productId, double amount,
                                const std::string& currency, double virtualAmount, const std::string& paymentType);
    static void onChargeSuccess(const std::string& orderId);

    static std::filesystem::path eventFile();
    // Tracking off, no accounts (tests).
    static void reset();
};

} // namespace engine
