#include "platform/core/Routine.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <exception>

namespace engine {

void Routine::promise_type::unhandled_exception()
{
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& error) {
        Log::exception(std::string("routine stopped by an exception: ") + error.what());
    } catch (...) {
        Log::exception("routine stopped by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept
{
    if (this != &other) {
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
    handle.promise().waitFrame = Time::frameCount() + 1;
}

void WaitUntil::await_suspend(Routine::Handle handle)
{
    handle.promise().waitKind = Routine::WaitKind::Until;
    handle.promise().waitPredicate = std::move(predicate);
}

} // namespace engine
