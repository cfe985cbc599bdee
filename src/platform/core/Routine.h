#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

// A deferred routine: a C++20 coroutine that waits with
//   co_await WaitSeconds{s};          // game (scaled) seconds
//   co_await WaitUnscaledSeconds{s};  // real seconds, ignores time scale
//   co_await NextFrame{};             // one frame
//   co_await WaitUntil{predicate};    // checked once per frame
// Start it with Component::startRoutine; it then belongs to that component
// and stops (its frame is destroyed) when the component is destroyed.
class Routine {
public:
    enum class WaitKind { None, GameTime, UnscaledTime, Frame, Until };

    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        double waitUntil = 0.0;
        std::uint64_t waitFrame = 0;
        std::function<bool()> waitPredicate;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Hands the coroutine over to the runner.
    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitUnscaledSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(Routine::Handle handle);
    void await_resume() const noexcept {}
};

} // namespace engine
