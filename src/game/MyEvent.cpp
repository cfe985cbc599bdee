#include "game/MyEvent.h"

#include <array>

namespace {

struct Lists {
    std::map<EventId, MyEvent::HandlerList> byId;
    // Direct slots for the small ids the game uses, so a broadcast does
    // not search the map. Map nodes never move, so the pointers stay valid.
    std::array<MyEvent::HandlerList*, 64> fast{};
};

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
    HandlerList& list = all.byId[eventId];
    if (small)
        all.fast[static_cast<std::size_t>(index)] = &list;
    return list;
}

void MyEvent::add(EventId eventId, const Entry& entry)
{
    if (!entry.invoke)
        return;
    HandlerList& list = GetHandlers(eventId);
    for (const Entry& existing : list) {
        if (existing.sameAs(entry))
            return;
    }
    list.push_back(entry);
}

void MyEvent::remove(EventId eventId, const Entry& entry)
{
    if (!entry.invoke)
        return;
    HandlerList& list = GetHandlers(eventId);
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->sameAs(entry)) {
            list.erase(it);
            return;
        }
    }
}

void MyEvent::traceBroadcast(EventId eventId, const std::string& arguments)
{
    engine::Trace::record("bus").field("id", eventIdName(eventId)).rawField("args", arguments).write();
}
