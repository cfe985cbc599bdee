/*
 * Records analytics calls as lines in a local event file and in the trace. Most calls build an
 * EventRecord and pass it to emit, which moves it to the main thread and drops it unless tracking
 * is on, so startTracking has to come first. Account calls use the handle given out by setAccount.
 * Tracking, the next handle and the channel share one static State, while the device id lives in a
 * file of its own and outlasts a reset.
 */
#include "platform/sdk/Analytics.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/sdk/BuildSettings.h"
#include "standins/EventRecord.h"
#include "platform/sdk/MainThreadQueue.h"

#include <cctype>
#include <random>

namespace engine {
namespace {

// The defaults are the state before startTracking, and reset returns to them by assigning a fresh
// State. Handles start at 1 because 0 means "no account".
struct State {
    bool tracking = false;
    Analytics::AccountHandle nextAccount = 1;
    std::string channel;
};

State& state()
{
    static State s;
    return s;
}

// Accepts just the form deviceId generates: 32 characters from 0-9 and a-f. An id of 31
// characters, or one with an upper-case "A", is refused and replaced by a new one.
bool validDeviceId(std::string_view id)
{
    if (id.size() != 32)
        return false;
    // Taken as unsigned char because isdigit is undefined for negative values, which a damaged
    // file could produce through plain char.
    for (unsigned char c : id) {
        if (!std::isdigit(c) && !(c >= 'a' && c <= 'f'))
            return false;
    }
    return true;
}

// One call: the event file and the trace, from the main thread.
void emit(EventRecord record)
{
    // A call from another thread posts itself and runs again on the main thread. Tracking is
    // therefore judged when the record is written, not when the call was made: an event posted
    // just before stopTracking can be dropped.
    if (!MainThreadQueue::isMainThread()) {
        MainThreadQueue::post([record = std::move(record)]() mutable { emit(std::move(record)); });
        return;
    }
    if (!state().tracking)
        return;
    record.write();
}

} // namespace

bool Analytics::startTracking(const std::string& appId, const std::string& channel)
{
    // Refused before anything changes, so a failed call leaves earlier tracking and its channel as
    // they were.
    if (appId.empty() || channel.empty())
        return false;
    State& s = state();
    // Raised before the emit below, which would otherwise drop the "startTracking" record itself.
    s.tracking = true;
    s.channel = channel;
    emit(std::move(EventRecord("analytics", eventFile(), "startTracking")
                       .arg("appId", BuildSettings::redact(appId))
                       .arg("channel", channel)));
    return true;
}

void Analytics::stopTracking()
{
    if (!state().tracking)
        return;
    // Written directly while tracking is still on. Sent through emit from another thread, it would
    // reach the check after the flag was lowered and be lost.
    EventRecord("analytics", eventFile(), "stopTracking").write();
    state().tracking = false;
}

bool Analytics::tracking()
{
    return state().tracking;
}

std::string Analytics::deviceId()
{
    const auto file = Platform::persistentDataPath() / "analytics-device-id";
    std::string kept;
    std::string error;
    if (AtomicFile::read(file, kept, error, 256) == AtomicFile::ReadStatus::Read) {
        // The file is written with a newline after the id; without this trim the 33 characters
        // would fail the length check and a new id would be made at each call.
        while (!kept.empty() && std::isspace(static_cast<unsigned char>(kept.back())))
            kept.pop_back();
        if (validDeviceId(kept))
            return kept;
    }
    // Not the game's seeded random: a device id must differ between folders.
    std::random_device device;
    // Both bounds are included, so each draw is a valid index into the 16 hex digits below.
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id;
    for (int i = 0; i < 32; ++i)
        id += "0123456789abcdef"[digit(device)];
    // A failed write only warns. The id is still returned, but as it was not kept, the next call
    // finds no file and makes a different one.
    if (!AtomicFile::write(file, id + "\n", error))
        Log::warning("analytics: cannot keep the device id in " + file.string() + ": " + error);
    return id;
}

Analytics::AccountHandle Analytics::setAccount(const std::string& accountId)
{
    // Returning before the counter moves means no handle is used up: the first account set while
    // tracking gets 1, the next 2.
    if (!state().tracking)
        return 0;
    const AccountHandle account = state().nextAccount++;
    // The account id is the device id: it stays in the local event file and
    // is kept out of the trace, which must read the same on every folder.
    emit(std::move(EventRecord("analytics", eventFile(), "setAccount")
                       .arg("account", account)
                       .fileOnlyArg("accountId", accountId)));
    return account;
}

void Analytics::setAccountType(AccountHandle account, AccountType type)
{
    // 0 is what setAccount gives while tracking is off, so callers can pass its result on
    // unchecked. Other handles are not compared with those given out.
    if (account == 0)
        return;
    // A type other than Anonymous is written as "registered", so a new AccountType needs its own
    // case here.
    emit(std::move(EventRecord("analytics", eventFile(), "setAccountType")
                       .arg("account", account)
                       .arg("type", type == AccountType::Anonymous ? "anonymous" : "registered")));
}

void Analytics::setGameServer(AccountHandle account, const std::string& server)
{
    if (account == 0)
        return;
    emit(std::move(
        EventRecord("analytics", eventFile(), "setGameServer").arg("account", account).arg("server", server)));
}

void Analytics::setLevel(AccountHandle account, int level)
{
    if (account == 0)
        return;
    emit(std::move(EventRecord("analytics", eventFile(), "setLevel").arg("account", account).arg("level", level)));
}

void Analytics::onEvent(const std::string& name, const Params& params)
{
    EventRecord record("analytics", eventFile(), "event");
    record.arg("name", name);
    record.argObject("params", params);
    emit(std::move(record));
}

void Analytics::onMissionBegin(const std::string& missionId)
{
    emit(std::move(EventRecord("analytics", eventFile(), "missionBegin").arg("mission", missionId)));
}

void Analytics::onMissionCompleted(const std::string& missionId)
{
    emit(std::move(EventRecord("analytics", eventFile(), "missionCompleted").arg("mission", missionId)));
}

void Analytics::onMissionFailed(const std::string& missionId, const std::string& cause)
{
    emit(std::move(
        EventRecord("analytics", eventFile(), "missionFailed").arg("mission", missionId).arg("cause", cause)));
}

void Analytics::onPurchase(const std::string& item, int count, double price)
{
    emit(std::move(EventRecord("analytics", eventFile(), "itemPurchase")
                       .arg("item", item)
                       .arg("count", count)
                       .arg("price", price)));
}

void Analytics::onUse(const std::string& item, int count)
{
    emit(std::move(EventRecord("analytics", eventFile(), "itemUse").arg("item", item).arg("count", count)));
}

void Analytics::onReward(double amount, const std::string& reason)
{
    emit(
        std::move(EventRecord("analytics", eventFile(), "currencyReward").arg("amount", amount).arg("reason", reason)));
}

void Analytics::onChargeRequest(const std::string& orderId, const std::string& productId, double amount,
                                const std::string& currency, double virtualAmount, const std::string& paymentType)
{
    // The order id is the only link between this record and the later "chargeSuccess", which
    // carries nothing else. Pass the same id to both.
    emit(std::move(EventRecord("analytics", eventFile(), "chargeRequest")
                       .arg("order", orderId)
                       .arg("product", productId)
                       .arg("amount", amount)
                       .arg("currency", currency)
                       .arg("virtualAmount", virtualAmount)
                       .arg("paymentType", paymentType)));
}

void Analytics::onChargeSuccess(const std::string& orderId)
{
    emit(std::move(EventRecord("analytics", eventFile(), "chargeSuccess").arg("order", orderId)));
}

std::filesystem::path Analytics::eventFile()
{
    return Platform::persistentDataPath() / "analytics-events.jsonl";
}

void Analytics::reset()
{
    // Turns tracking off, clears the channel and starts handles at 1 again, so old handles may be
    // given out a second time. The event file and the device id file stay on disk.
    state() = State{};
}

} // namespace engine
