#pragma once
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace qvo {

// A multicast callback: any number of subscribers, called in the order they
// were added. Calling walks a copy of the list, so a subscriber may add or
// remove subscribers (they take effect from the next call). Assigning a
// callable replaces every subscriber with that one; an empty delegate is
// "not set".
template <class... Args>
class Delegate {
public:
    using Function = std::function<void(Args...)>;
    using Token = std::size_t;

    Delegate() = default;
    template <class F,
              class = std::enable_if_t<std::is_invocable_v<F&, Args...> && !std::is_same_v<std::decay_t<F>, Delegate>>>
    Delegate(F&& function) // NOLINT: implicit on purpose, like assigning a single callback
    {
        add(Function(std::forward<F>(function)));
    }

    // Adds a subscriber; the token removes it again.
    Token add(Function function)
    {
        if (!function)
            return 0;
        const Token token = ++lastToken_;
        entries_.push_back({token, std::move(function)});
        return token;
    }
    Token operator+=(Function function) { return add(std::move(function)); }

    void remove(Token token)
    {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->token == token) {
                entries_.erase(it);
                return;
            }
        }
    }
    void clear() { entries_.clear(); }

    explicit operator bool() const { return !entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

    void operator()(Args... args) const
    {
        const std::vector<Entry> snapshot = entries_;
        for (const Entry& entry : snapshot)
            entry.function(args...);
    }

private:
    struct Entry {
        Token token;
        Function function;
    };
    std::vector<Entry> entries_;
    Token lastToken_ = 0;
};

} // namespace qvo
