/*
 * Scripts and inspects the one shared host state that the simulated Android classes work on.
 * Callers queue connection and purchase outcomes here, and the billing classes take them from the
 * front as clients connect and buy. Each access to the state holds its mutex, and results are
 * handed back as copies, so a caller can keep them while the UI thread goes on.
 */
#include "standins/AndroidHostSimulator.h"

#include "standins/HostState.h"
#include "standins/HostUiThread.h"

namespace engine {

using namespace host;

void AndroidHostSimulator::reset()
{
    // Stopped before the lock is taken, because work on the UI thread takes the same mutex.
    HostUiThread::stop();
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.classObjects.clear();
    s.installed = {"com.crustcourier.game"};
    s.signature = "debug-signature";
    s.toasts.clear();
    s.calls.clear();
    s.connectionScript.clear();
    s.purchaseScript.clear();
    s.clients.clear();
    s.owned.clear();
    s.sold.clear();
    s.nextToken = 1;
}

void AndroidHostSimulator::scriptConnection(int responseCode)
{
    std::lock_guard lock(state().mutex);
    state().connectionScript.push_back(responseCode);
}

void AndroidHostSimulator::scriptPurchase(PurchaseOutcome outcome, int errorCode)
{
    std::lock_guard lock(state().mutex);
    state().purchaseScript.push_back({outcome, errorCode});
}

void AndroidHostSimulator::disconnectStore()
{
    HostUiThread::post([] {
        // Listeners are collected under the lock and called after it is released: callBack takes
        // the same mutex to record the call, and a listener may call the host again.
        std::vector<AndroidRef> listeners;
        {
            std::lock_guard lock(state().mutex);
            for (const AndroidRef& c : state().clients) {
                c->fields["ready"] = false;
                // A client that has not started a connection has no listener yet and is only
                // marked not ready.
                if (AndroidRef l = obj(c->fields["stateListener"]))
                    listeners.push_back(l);
            }
        }
        for (const AndroidRef& l : listeners)
            callBack(l, "onBillingServiceDisconnected", {});
    });
}

std::string AndroidHostSimulator::giveOwnedPurchase(const std::string& sku)
{
    std::lock_guard lock(state().mutex);
    return issueToken(state(), sku);
}

bool AndroidHostSimulator::storeSold(const std::string& sku, const std::string& token)
{
    std::lock_guard lock(state().mutex);
    // Consuming a purchase removes it from owned but not from sold, so this stays true until
    // reset.
    return state().sold.count({sku, token}) > 0;
}

std::string AndroidHostSimulator::maskToken(const std::string& text)
{
    // Tokens the store issues start so; other text is left as it is.
    return text.rfind("ptok.", 0) == 0 ? "<purchase token>" : text;
}

std::vector<std::string> AndroidHostSimulator::ownedTokens()
{
    std::lock_guard lock(state().mutex);
    std::vector<std::string> tokens;
    for (const auto& entry : state().owned)
        tokens.push_back(entry.first);
    return tokens;
}

void AndroidHostSimulator::setInstalledPackages(std::vector<std::string> packages)
{
    std::lock_guard lock(state().mutex);
    state().installed = std::set<std::string>(packages.begin(), packages.end());
}

void AndroidHostSimulator::setSignatureInfo(std::string info)
{
    std::lock_guard lock(state().mutex);
    state().signature = std::move(info);
}

std::vector<AndroidHostSimulator::Call> AndroidHostSimulator::calls()
{
    std::lock_guard lock(state().mutex);
    return state().calls;
}

std::vector<std::string> AndroidHostSimulator::toasts()
{
    std::lock_guard lock(state().mutex);
    return state().toasts;
}

} // namespace engine
