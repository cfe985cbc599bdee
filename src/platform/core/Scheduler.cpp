/*
 * Keeps named operations until their due time and then runs them as a batch. runDue moves the due
 * entries from entries_ to due_ before calling any of them, so operations can schedule and cancel
 * while the batch runs. What they schedule waits for a later runDue, even if already due.
 */
#include "platform/core/Scheduler.h"

#include "platform/core/CallGuard.h"
#include "platform/core/Component.h"

#include <algorithm>

namespace engine {
void Scheduler::schedule(Handle owner, std::string name, double dueTime, std::function<void()> operation)
{
    entries_.push_back(Entry{owner, std::move(name), dueTime, nextSequence_++, std::move(operation)});
}

void Scheduler::cancel(Handle owner, std::string_view name)
{
    std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner && e.name == name; });
    // Also drop it if it is due in the batch being run right now.
    for (Entry& e : due_) {
        if (e.owner == owner && e.name == name)
            e.operation = nullptr;
    }
}

bool Scheduler::isScheduled(Handle owner, std::string_view name) const
{
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.owner == owner && e.name == name; });
}

void Scheduler::runDue(double now)
{
    if (entries_.empty())
        return;
    // Entries still waiting move to the front in their old order. With now at 2.0 and due times
    // 1.5, 3.0 and 2.0, only 3.0 stays; an entry due exactly now runs.
    auto split = std::stable_partition(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.due > now; });
    if (split == entries_.end())
        return;
    due_.assign(std::make_move_iterator(split), std::make_move_iterator(entries_.end()));
    entries_.erase(split, entries_.end());
    std::sort(due_.begin(), due_.end(),
              [](const Entry& a, const Entry& b) { return a.due != b.due ? a.due < b.due : a.sequence < b.sequence; });
    for (std::size_t i = 0; i < due_.size(); ++i) {
        if (!due_[i].operation || !Component::alive(due_[i].owner))
            continue;
        // Operation, owner and name are taken out first, since the operation may call clear(),
        // which destroys the entries in due_ while it runs.
        auto operation = std::move(due_[i].operation);
        due_[i].operation = nullptr;
        const Handle owner = due_[i].owner;
        const std::string name = std::move(due_[i].name);
        CallGuard::run(operation, [&] { return CallGuard::describe("scheduled operation '" + name + "'", owner); });
    }
    due_.clear();
}

void Scheduler::clear()
{
    entries_.clear();
    due_.clear();
}

} // namespace engine
