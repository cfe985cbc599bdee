/*
 * Keeps the handler lists of the event bus, one per event id, and changes them without disturbing
 * a broadcast in progress. add() and remove() find the list through GetHandlers(), look for an
 * equal entry, and only then ask editable() for an array they may change.
 */
#include "game/MyEvent.h"

#include <array>

namespace {

struct Lists {
    std::map<EventId, MyEvent::HandlerList> byId;
    // Direct slots for the small ids the game uses, so a broadcast does
    // not search the map. Map nodes never move, so the pointers stay valid.
    std::array<MyEvent::HandlerList*, 64> fast{};
};

// Built on first use, so a handler can be registered from another file's static initialisation.
Lists& lists()
{
    static Lists instance;
    return instance;
}

} // namespace

const std::map<EventId, MyEvent::HandlerList>& MyEvent::Listeners()
{
    return lists().byId;
}

MyEvent::HandlerList& MyEvent::GetHandlers(EventId eventId)
{
    Lists& all = lists();
    const auto index = static_cast<std::int32_t>(eventId);
    const bool small = index >= 0 && index < static_cast<std::int32_t>(all.fast.size());
    if (small && all.fast[static_cast<std::size_t>(index)])
        return *all.fast[static_cast<std::size_t>(index)];
    // Creates an empty list for an unknown id, so callers get a valid reference, even remove().
    HandlerList& list = all.byId[eventId];
    if (small)
        all.fast[static_cast<std::size_t>(index)] = &list;
    return list;
}

std::vector<MyEvent::Entry>& MyEvent::HandlerList::editable()
{
    if (walking_ > 0) {
        // A broadcast walks the current array: keep it, change a copy.
        retired_.push_back(std::move(entries_));
        // Moving the vector keeps its elements in place for the walk. Removing one of 3 handlers
        // mid-broadcast leaves 3 in the retired array and 2 in entries_.
        entries_ = retired_.back();
    }
    return entries_;
}

void MyEvent::add(EventId eventId, const Entry& entry)
{
    if (!entry.invoke)
        return;
    HandlerList& list = GetHandlers(eventId);
    for (const Entry& existing : list.entries_) {
        if (existing.sameAs(entry))
            return;
    }
    list.editable().push_back(entry);
}

void MyEvent::remove(EventId eventId, const Entry& entry)
{
    if (!entry.invoke)
        return;
    HandlerList& list = GetHandlers(eventId);
    for (std::size_t i = 0; i < list.entries_.size(); ++i) {
        if (list.entries_[i].sameAs(entry)) {
            // The copy keeps the order, so index i still names the same entry after editable() has
            // swapped arrays.
            std::vector<Entry>& entries = list.editable();
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void MyEvent::traceBroadcast(EventId eventId, const std::string& arguments)
{
    engine::Trace::record("bus").field("id", eventIdName(eventId)).rawField("args", arguments).write();
}
