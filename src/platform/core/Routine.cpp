/*
 * Connects coroutines to their runner: each awaiter stores its wait kind and deadline, frame or
 * predicate in the promise, where the runner can test it.
 */
#include "platform/core/Routine.h"

#include "platform/core/CallGuard.h"
#include "platform/core/Time.h"

namespace engine {

// Returning normally lets the coroutine reach its final suspend point, so it counts as done.
void Routine::promise_type::unhandled_exception()
{
    CallGuard::logCurrent("a deferred routine");
}

Routine& Routine::operator=(Routine&& other) noexcept
{
    if (this != &other) {
        // The frame already held must be destroyed before its handle is overwritten, or it would
        // leak.
        if (handle_)
            handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine()
{
    if (handle_)
        handle_.destroy();
}

void WaitSeconds::await_suspend(Routine::Handle handle) const noexcept
{
    handle.promise().waitKind = Routine::WaitKind::GameTime;
    handle.promise().waitUntil = Time::time() + seconds;
}

void WaitUnscaledSeconds::await_suspend(Routine::Handle handle) const noexcept
{
    handle.promise().waitKind = Routine::WaitKind::UnscaledTime;
    handle.promise().waitUntil = Time::unscaledTime() + seconds;
}

void NextFrame::await_suspend(Routine::Handle handle) const noexcept
{
    handle.promise().waitKind = Routine::WaitKind::Frame;
    // Suspended in frame 10, it is due from frame 11.
    handle.promise().waitFrame = Time::frameCount() + 1;
}

void WaitUntil::await_suspend(Routine::Handle handle)
{
    handle.promise().waitKind = Routine::WaitKind::Until;
    handle.promise().waitPredicate = std::move(predicate);
}

} // namespace engine
