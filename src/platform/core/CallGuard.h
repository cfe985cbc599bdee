#pragma once
#include "platform/core/HandleTable.h"

#include <string>
#include <string_view>
#include <utility>

namespace engine {

// Runs code that the engine calls back on behalf of others: component hooks,
// scheduled operations, deferred routines, tween setters and completions,
// trigger hooks, and the UI's click handlers. An exception escaping it is
// logged at exception level (Log::exception, so log hooks see it) and goes
// no further: the caller carries on with the next callback.
//
//   CallGuard::run([&] { handler(); }, [&] { return "click handler of '" + name + "'"; });
class CallGuard {
public:
    // Runs `work()`. When it throws, logs "<describe()> threw <type>: <what>"
    // and returns false. `describe` is called only then, so it may build its
    // text freely; it must not touch what `work` may have destroyed.
    template <class Work, class Describe>
    static bool run(Work&& work, Describe&& describe)
    {
        try {
            std::forward<Work>(work)();
            return true;
        } catch (...) {
            logCurrent(std::forward<Describe>(describe)());
            return false;
        }
    }

    // run() for work done on behalf of a component or scene object (`owner`,
    // may be null); the message names it, see describe().
    template <class Work>
    static bool runFor(Handle owner, std::string_view what, Work&& work)
    {
        return run(std::forward<Work>(work), [&] { return describe(what, owner); });
    }

    // "<what> of <component type> on '<object name>'", "<what> of '<object
    // name>'", "<what> of a destroyed object" once the owner is gone, or just
    // "<what>" for a null owner.
    static std::string describe(std::string_view what, Handle owner);

    // Logs the exception being handled, as run() does. Call it only inside a
    // catch block or a coroutine's unhandled_exception. Never throws: if
    // logging itself fails, the message goes to stderr.
    static void logCurrent(std::string_view what) noexcept;
};

} // namespace engine
