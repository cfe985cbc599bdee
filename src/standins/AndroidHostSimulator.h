#pragma once
#include <string>
#include <vector>

namespace engine {

// The controls of the simulated Android host that answers AndroidHost on the
// desktop: what the store will do next, what the user owns, and what the
// game called. For tests and the desktop build only; the game never calls it.
class AndroidHostSimulator {
public:
    // Stops the UI thread and forgets every object and script (tests).
    static void reset();

    // The store's scripted outcomes, each used once, in order. With none
    // scripted a connection succeeds and a purchase goes through.
    enum class PurchaseOutcome { Ok, UserCancelled, Error };
    static void scriptConnection(int responseCode);
    static void scriptPurchase(PurchaseOutcome outcome, int errorCode = 6);
    // The store drops the connection of every client (on the UI thread).
    static void disconnectStore();
    // A product the user already owns, not yet consumed; its token.
    static std::string giveOwnedPurchase(const std::string& sku);
    // True when the store sold `sku` under this purchase token.
    static bool storeSold(const std::string& sku, const std::string& token);
    // Purchase tokens are the buyer's: "<purchase token>" for one the store
    // issued, other text unchanged. Used for every trace and record.
    static std::string maskToken(const std::string& text);
    static std::vector<std::string> ownedTokens();

    static void setInstalledPackages(std::vector<std::string> packages);
    static void setSignatureInfo(std::string info);

    struct Call {
        std::string thread; // "main", "ui" or "other"
        std::string op;     // findClass, getStatic, callStatic, call, proxy
        std::string target; // class name (or "$Proxy:<interface>")
        std::string name;   // class, field or method name
        std::string args;   // JSON array, tokens masked
    };
    static std::vector<Call> calls();
    // Texts of the toasts shown, in order (Toast.show and the activity's showToast).
    static std::vector<std::string> toasts();
};

} // namespace engine
