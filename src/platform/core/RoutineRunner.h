#pragma once
#include "platform/core/HandleTable.h"
#include "platform/core/Routine.h"

#include <vector>

namespace engine {

// Resumes the deferred routines that are due, once per frame, in the order
// they were started. A routine whose owner is gone is destroyed unresumed.
// An exception escaping a routine or its wait condition is logged (see
// CallGuard) and ends that routine only.
class RoutineRunner {
public:
    ~RoutineRunner();
    // Runs the routine to its first wait now, then keeps it if unfinished.
    void start(Handle owner, Routine routine);
    void stopAll(Handle owner);
    void resumeDue();
    void clear();
    std::size_t runningCount() const { return running_.size(); }

private:
    struct Entry {
        Handle owner;
        Routine::Handle coroutine;
        bool running = false; // on the call stack: cannot be destroyed yet
        bool stopped = false; // asked to stop while running
    };
    static bool isDue(const Routine::promise_type& promise);
    void resume(std::size_t index);
    void sweep();

    std::vector<Entry> running_;
    bool resuming_ = false;
};

} // namespace engine
