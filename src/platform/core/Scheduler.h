#pragma once
#include "platform/core/HandleTable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Operations scheduled by name after a delay of game time, each owned by a
// component. Due operations run in due order (ties in scheduling order); an
// operation whose owner has been destroyed is dropped without running.
class Scheduler {
public:
    void schedule(Handle owner, std::string name, double dueTime, std::function<void()> operation);
    void cancel(Handle owner, std::string_view name);
    bool isScheduled(Handle owner, std::string_view name) const;
    // Runs every operation due at `now` that was scheduled before this call.
    void runDue(double now);
    void clear();
    std::size_t pendingCount() const { return entries_.size(); }

private:
    struct Entry {
        Handle owner;
        std::string name;
        double due = 0.0;
        std::uint64_t sequence = 0;
        std::function<void()> operation;
    };
    std::vector<Entry> entries_;
    std::vector<Entry> due_;
    std::uint64_t nextSequence_ = 0;
};

} // namespace engine
