#pragma once
#include "platform/core/CallGuard.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// A list of listeners of one canvas event (a click, a drag's start).
// Listeners run in the order added; one that throws is logged (CallGuard)
// and the others still run. Listeners added or removed while the event runs
// take effect from the next time.
template <class... Args>
class CanvasEvent {
public:
    using Listener = std::function<void(Args...)>;

    // An id for remove().
    std::uint64_t add(Listener listener)
    {
        listeners_.push_back({++lastId_, std::move(listener)});
        return lastId_;
    }
    void remove(std::uint64_t id)
    {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void clear() { listeners_.clear(); }
    std::size_t size() const { return listeners_.size(); }
    bool empty() const { return listeners_.empty(); }

    // `owner` names the component in the log line of a listener that throws.
    void invoke(Handle owner, std::string_view what, Args... args) const
    {
        if (listeners_.empty())
            return;
        const std::vector<Entry> snapshot = listeners_;
        for (const Entry& entry : snapshot) {
            if (entry.listener)
                CallGuard::runFor(owner, what, [&] { entry.listener(args...); });
        }
    }

private:
    struct Entry {
        std::uint64_t id;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    std::uint64_t lastId_ = 0;
};

} // namespace engine
