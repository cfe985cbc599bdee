#include "platform/core/RoutineRunner.h"

#include "platform/core/CallGuard.h"
#include "platform/core/Component.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <utility>

namespace engine {
RoutineRunner::~RoutineRunner()
{
    clear();
}

void RoutineRunner::start(Handle owner, Routine routine)
{
    Routine::Handle coroutine = routine.release();
    if (!coroutine)
        return;
    // Listed before its first run, so that it can already stop itself then.
    running_.push_back(Entry{owner, coroutine});
    const bool outer = std::exchange(resuming_, true);
    resume(running_.size() - 1);
    resuming_ = outer;
    if (!resuming_)
        sweep();
}

void RoutineRunner::stopAll(Handle owner)
{
    for (Entry& entry : running_) {
        if (entry.owner != owner || !entry.coroutine)
            continue;
        // A routine cannot be destroyed while it runs (it may be the one
        // asking, or the one that started it); it ends at its next wait.
        if (entry.running) {
            entry.stopped = true;
            continue;
        }
        entry.coroutine.destroy();
        entry.coroutine = {};
    }
    if (!resuming_)
        sweep();
}

// While any routine runs, entries are only appended (sweeping waits until
// none runs), so `index` stays valid across the resume.
void RoutineRunner::resume(std::size_t index)
{
    const Routine::Handle coroutine = running_[index].coroutine;
    running_[index].running = true;
    coroutine.resume();
    Entry& entry = running_[index];
    entry.running = false;
    if (entry.stopped || coroutine.done()) {
        coroutine.destroy();
        entry.coroutine = {};
    }
}

bool RoutineRunner::isDue(const Routine::promise_type& promise)
{
    switch (promise.waitKind) {
    case Routine::WaitKind::None: return true;
    case Routine::WaitKind::GameTime: return Time::time() >= promise.waitUntil - 1e-9;
    case Routine::WaitKind::UnscaledTime: return Time::unscaledTime() >= promise.waitUntil - 1e-9;
    case Routine::WaitKind::Frame: return Time::frameCount() >= promise.waitFrame;
    case Routine::WaitKind::Until: return !promise.waitPredicate || promise.waitPredicate();
    }
    return true;
}

void RoutineRunner::resumeDue()
{
    resuming_ = true;
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Routine::Handle coroutine = running_[i].coroutine;
        if (!coroutine)
            continue;
        if (!Component::alive(running_[i].owner)) {
            coroutine.destroy();
            running_[i].coroutine = {};
            continue;
        }
        // A wait condition that throws ends its routine, as an exception
        // inside the routine would.
        bool due = false;
        if (!CallGuard::runFor(running_[i].owner, "the wait condition of a deferred routine",
                               [&] { due = isDue(coroutine.promise()); })) {
            coroutine.destroy();
            running_[i].coroutine = {};
            continue;
        }
        if (!due)
            continue;
        coroutine.promise().waitKind = Routine::WaitKind::None;
        coroutine.promise().waitPredicate = nullptr;
        resume(i);
    }
    resuming_ = false;
    sweep();
}

void RoutineRunner::sweep()
{
    std::erase_if(running_, [](Entry& e) {
        if (e.coroutine && Component::alive(e.owner))
            return false;
        if (e.coroutine)
            e.coroutine.destroy();
        return true;
    });
}

void RoutineRunner::clear()
{
    for (Entry& entry : running_) {
        if (entry.coroutine)
            entry.coroutine.destroy();
    }
    running_.clear();
}

} // namespace engine
