/*
 * Hands out handles that stand for object pointers and can tell when their object is gone. A
 * handle pairs a slot index with the generation the slot had when acquired. Releasing clears the
 * slot, raises its generation and queues it for reuse, so older handles no longer match. All calls
 * share one table, made on first use.
 */
#include "platform/core/HandleTable.h"

#include <vector>

namespace engine {
namespace {

struct Entry {
    Object* target = nullptr;
    std::uint32_t generation = 1;
};

struct Table {
    // Slot 0 is filled from the start and never handed out, so index 0 can mean no object.
    std::vector<Entry> entries{Entry{}};
    std::vector<std::uint32_t> freeList;
    std::uint32_t live = 0;
};

Table& table()
{
    static Table instance;
    return instance;
}

} // namespace

Handle HandleTable::acquire(Object* target)
{
    Table& t = table();
    std::uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.entries.size());
        t.entries.push_back(Entry{});
    }
    t.entries[index].target = target;
    ++t.live;
    return Handle{index, t.entries[index].generation};
}

void HandleTable::release(Handle handle)
{
    Table& t = table();
    if (handle.isNull() || handle.index >= t.entries.size())
        return;
    Entry& entry = t.entries[handle.index];
    // A handle already released no longer matches, so a second release cannot free the slot's next
    // user.
    if (entry.generation != handle.generation)
        return;
    entry.target = nullptr;
    // If slot 5 was acquired at generation 1, its next user gets generation 2 and the old handle
    // resolves to nullptr. On wrap-around 0 is skipped.
    ++entry.generation;
    if (entry.generation == 0)
        entry.generation = 1;
    t.freeList.push_back(handle.index);
    --t.live;
}

Object* HandleTable::resolve(Handle handle)
{
    const Table& t = table();
    if (handle.index == 0 || handle.index >= t.entries.size())
        return nullptr;
    const Entry& entry = t.entries[handle.index];
    return entry.generation == handle.generation ? entry.target : nullptr;
}

std::uint32_t HandleTable::liveCount()
{
    return table().live;
}

} // namespace engine
