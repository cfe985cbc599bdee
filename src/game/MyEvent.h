#pragma once
#include "game/EventId.h"
#include "platform/core/HandleTable.h"
#include "platform/core/Object.h"
#include "platform/core/Trace.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The game's synchronous event bus. Each EventId has an ordered list of
// handlers; a handler is an operation bound to its receiver (or a free
// function) with zero to five parameters. Broadcast calls, in registration
// order, every handler of the id whose parameter types are exactly those of
// the values broadcast, and returns when they have all run. Handlers with
// other parameter lists are skipped without a message.
//
// Broadcast walks the list as it was when the broadcast began (a
// copy-on-write snapshot, see HandlerList): a handler may add or remove
// handlers of any id and broadcast again. A handler removed during a
// broadcast is still called by it if it comes later in the snapshot; one
// added during a broadcast is first called by the next broadcast. If a
// handler throws, the broadcast stops there and the exception reaches the
// broadcaster.
//
// The bus never owns its receivers: each receiver removes its handlers in
// its destruction hook. A receiver that is a scene object or component is
// also checked at each call: once it has been destroyed (immediately, or at
// the end of the frame) its handlers are skipped, even by a broadcast that
// was already running, so a handler may destroy another receiver at once.
// A receiver only marked for destruction is still called. Main thread only;
// nothing is locked.
//
//   MyEvent::AddListener(EventId::DropPizzaToTable, this, &GameManager::dealDropPizzaToTable);
//   MyEvent::Broadcast(EventId::DropPizzaToTable, 2);
//
// Parameter types compare after removing references and const, so a
// handler taking `const std::string&` is reached by broadcasting a
// std::string. A string literal is broadcast as a std::string; a
// `const char*` variable stays a `const char*`. Handlers take their
// parameters by value or by const reference.
class MyEvent {
private:
    // A type-erased handler; trivially copyable, so copying a list is cheap.
    struct Entry {
        using Thunk = void (*)();
        Thunk invoke = nullptr;              // cast back to void(const Entry&, const D&...)
        const void* signature = nullptr;     // identifies the decayed parameter list
        const void* operationType = nullptr; // identifies the type of `operation`
        void* receiver = nullptr;            // null for a free function
        engine::Handle receiverHandle;       // set when the receiver is a scene object or component
        alignas(void*) unsigned char operation[16] = {};

        bool sameAs(const Entry& other) const
        {
            return receiver == other.receiver && receiverHandle == other.receiverHandle &&
                   operationType == other.operationType &&
                   std::memcmp(operation, other.operation, sizeof operation) == 0;
        }
        // False once an engine receiver has been destroyed.
        bool receiverAlive() const
        {
            return receiverHandle.isNull() || engine::HandleTable::resolve(receiverHandle) != nullptr;
        }
    };

    // The type an argument is broadcast as: a string literal (an array of
    // char) as std::string, other arrays as a pointer to const elements,
    // everything else decayed.
    template <class A>
    struct Carried {
        using Type = std::decay_t<A>;
    };
    template <std::size_t N>
    struct Carried<char[N]> {
        using Type = std::string;
    };
    template <class E, std::size_t N>
    struct Carried<E[N]> {
        using Type = const E*;
    };
    template <class A>
    using CarriedType = typename Carried<std::remove_cv_t<A>>::Type;

    template <class T>
    struct TypeTag {
        static constexpr char id = 0;
    };
    template <class... D>
    struct Signature {};

    template <class... D>
    static const void* signatureOf()
    {
        return &TypeTag<Signature<D...>>::id;
    }

public:
    static constexpr std::size_t kMaxArguments = 5;

    // The handlers of one id in registration order. A broadcast walks the
    // entries as they were when it began: while any broadcast of the id is
    // running, a change copies the entries first and the old copy is kept
    // until the last of those broadcasts returns. So a broadcast copies
    // nothing and allocates nothing, whatever the length of the list.
    class HandlerList {
    public:
        std::size_t size() const { return entries_.size(); }
        bool empty() const { return entries_.empty(); }

    private:
        friend class MyEvent;
        // The entries, ready to be changed.
        std::vector<Entry>& editable();

        std::vector<Entry> entries_;
        int walking_ = 0;
        std::vector<std::vector<Entry>> retired_;
    };

    // A receiver-and-operation pair with parameter types P. Two handlers are
    // equal when they call the same operation on the same receiver; a
    // default-constructed handler is absent.
    template <class... P>
    class Handler {
    public:
        static_assert(sizeof...(P) <= kMaxArguments, "a handler takes at most five parameters");
        static_assert(((!std::is_reference_v<P> || std::is_const_v<std::remove_reference_t<P>>)&&...),
                      "handler parameters are taken by value or by const reference");

        Handler() = default;

        // `operation` may be declared in a base class of the receiver's.
        template <class R, class C>
        Handler(R* receiver, void (C::*operation)(P...))
        {
            static_assert(std::is_base_of_v<C, R>, "the operation must belong to the receiver's class");
            using Operation = void (C::*)(P...);
            static_assert(sizeof(Operation) <= sizeof(Entry::operation));
            if (!receiver || !operation)
                return;
            entry_.invoke = reinterpret_cast<Entry::Thunk>(&callMember<C>);
            entry_.signature = signatureOf<std::decay_t<P>...>();
            entry_.operationType = &TypeTag<Operation>::id;
            entry_.receiver = static_cast<C*>(receiver);
            if constexpr (std::is_base_of_v<engine::Object, R>)
                entry_.receiverHandle = receiver->handle();
            std::memcpy(entry_.operation, &operation, sizeof operation);
        }

        Handler(void (*function)(P...))
        {
            using Function = void (*)(P...);
            if (!function)
                return;
            entry_.invoke = reinterpret_cast<Entry::Thunk>(&callFunction);
            entry_.signature = signatureOf<std::decay_t<P>...>();
            entry_.operationType = &TypeTag<Function>::id;
            std::memcpy(entry_.operation, &function, sizeof function);
        }

        explicit operator bool() const { return entry_.invoke != nullptr; }
        bool operator==(const Handler& other) const { return entry_.sameAs(other.entry_); }

    private:
        friend class MyEvent;

        template <class R>
        static void callMember(const Entry& entry, const std::decay_t<P>&... args)
        {
            void (R::*operation)(P...);
            std::memcpy(&operation, entry.operation, sizeof operation);
            (static_cast<R*>(entry.receiver)->*operation)(args...);
        }
        static void callFunction(const Entry& entry, const std::decay_t<P>&... args)
        {
            void (*function)(P...);
            std::memcpy(&function, entry.operation, sizeof function);
            function(args...);
        }

        Entry entry_;
    };

    // Appends the handler to the list of `eventId` unless an equal one is
    // already there; an absent handler is not added.
    template <class... P>
    static void AddListener(EventId eventId, const Handler<P...>& handler)
    {
        add(eventId, handler.entry_);
    }
    template <class R, class C, class... P>
    static void AddListener(EventId eventId, R* receiver, void (C::*operation)(P...))
    {
        AddListener(eventId, Handler<P...>(receiver, operation));
    }
    template <class... P>
    static void AddListener(EventId eventId, void (*function)(P...))
    {
        AddListener(eventId, Handler<P...>(function));
    }

    // Removes the first entry equal to the handler; nothing when there is none.
    template <class... P>
    static void RemoveListener(EventId eventId, const Handler<P...>& handler)
    {
        remove(eventId, handler.entry_);
    }
    template <class R, class C, class... P>
    static void RemoveListener(EventId eventId, R* receiver, void (C::*operation)(P...))
    {
        RemoveListener(eventId, Handler<P...>(receiver, operation));
    }
    template <class... P>
    static void RemoveListener(EventId eventId, void (*function)(P...))
    {
        RemoveListener(eventId, Handler<P...>(function));
    }

    // Calls the handlers of `eventId` whose parameter types are exactly
    // the decayed types of `args` (string literals as std::string), skipping
    // those whose receiver has been destroyed. Leaves an (empty) list for an
    // id that had none.
    template <class... A>
    static void Broadcast(EventId eventId, const A&... args)
    {
        static_assert(sizeof...(A) <= kMaxArguments, "a broadcast carries at most five arguments");
        // A literal becomes one std::string here, shared by every handler.
        broadcastAs<CarriedType<A>...>(eventId, args...);
    }

    // Every id that has had a list, with its handlers in registration order.
    static const std::map<EventId, HandlerList>& Listeners();

private:
    template <class... D>
    static void broadcastAs(EventId eventId, const D&... args)
    {
        using Call = void (*)(const Entry&, const D&...);
        HandlerList& list = GetHandlers(eventId);
        if (traceOpen())
            traceBroadcast(eventId, traceArguments(args...));
        const Walk walk(list);
        const void* signature = signatureOf<D...>();
        for (const Entry* entry = walk.begin; entry != walk.end; ++entry) {
            if (entry->signature == signature && entry->receiverAlive())
                reinterpret_cast<Call>(entry->invoke)(*entry, args...);
        }
    }

    // Marks a list as being walked for the life of one broadcast; the
    // range stays valid because changes meanwhile go to a fresh copy.
    struct Walk {
        explicit Walk(HandlerList& l) : list(l), begin(l.entries_.data()), end(l.entries_.data() + l.entries_.size())
        {
            ++list.walking_;
        }
        ~Walk()
        {
            if (--list.walking_ == 0 && !list.retired_.empty())
                list.retired_.clear();
        }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

        HandlerList& list;
        const Entry* begin;
        const Entry* end;
    };
    static_assert(std::is_trivially_copyable_v<Entry>);

    // The list of `eventId`, made empty and kept when there is none yet.
    static HandlerList& GetHandlers(EventId eventId);
    static void add(EventId eventId, const Entry& entry);
    static void remove(EventId eventId, const Entry& entry);

    static bool traceOpen() { return engine::Trace::isOpen(); }
    static void traceBroadcast(EventId eventId, const std::string& arguments);

    template <class T>
    static std::string traceArgument(const T& value)
    {
        using D = std::decay_t<T>;
        if constexpr (std::is_same_v<D, bool>)
            return value ? "true" : "false";
        else if constexpr (std::is_enum_v<D>)
            return std::to_string(static_cast<long long>(value));
        else if constexpr (std::is_integral_v<D>)
            return std::to_string(value);
        else if constexpr (std::is_floating_point_v<D>)
            return engine::Trace::number(static_cast<double>(value));
        else if constexpr (std::is_convertible_v<const T&, std::string_view>)
            return engine::Trace::quote(std::string_view(value));
        else if constexpr (std::is_pointer_v<D>)
            return value ? "\"object\"" : "null";
        else
            return "\"object\"";
    }
    template <class... A>
    static std::string traceArguments(const A&... args)
    {
        std::string out = "[";
        ((out += (out.size() > 1 ? "," : ""), out += traceArgument(args)), ...);
        return out + "]";
    }
};
