#include "game/MyEvent.h"

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A receiver that writes what it is called with into a shared journal and
// takes its handlers off the bus when it goes, as the game's receivers do.
struct Recorder {
    std::string name;
    std::vector<std::string>& journal;
    std::vector<std::pair<EventId, std::function<void()>>> removals;
    std::function<void()> duringCall;

    Recorder(std::string n, std::vector<std::string>& j) : name(std::move(n)), journal(j) {}
    ~Recorder()
    {
        for (auto& [id, remove] : removals)
            remove();
    }

    void none()
    {
        journal.push_back(name + "()");
        if (duringCall)
            duringCall();
    }
    void index(int i)
    {
        journal.push_back(name + "(" + std::to_string(i) + ")");
        if (duringCall)
            duringCall();
    }
    void other() { journal.push_back(name + ".other()"); }
    void scale(float f) { journal.push_back(name + "(f" + std::to_string(static_cast<int>(f)) + ")"); }
    void text(const std::string& s) { journal.push_back(name + "(" + s + ")"); }
    void five(int a, float b, bool c, std::string d, const char* e)
    {
        std::ostringstream out;
        out << name << "(" << a << "," << b << "," << c << "," << d << "," << e << ")";
        journal.push_back(out.str());
    }

    template <class... P>
    void listen(EventId id, void (Recorder::*op)(P...))
    {
        MyEvent::AddListener(id, this, op);
        removals.emplace_back(id, [this, id, op] { MyEvent::RemoveListener(id, this, op); });
    }
};

std::size_t handlerCount(EventId id)
{
    const auto& all = MyEvent::Listeners();
    const auto it = all.find(id);
    return it == all.end() ? 0 : it->second.size();
}

// Catches: a second AddListener of the same receiver and operation adding a
// second entry, so one broadcast calls it twice and one removal leaves one.
TEST(MyEvent, AddingTwiceRegistersOnceAndOneRemovalClearsIt)
{
    std::vector<std::string> journal;
    Recorder a("a", journal);
    MyEvent::AddListener(EventId::GameVictory, &a, &Recorder::none);
    MyEvent::AddListener(EventId::GameVictory, MyEvent::Handler<>(&a, &Recorder::none));
    MyEvent::Broadcast(EventId::GameVictory);
    EXPECT_EQ(journal, std::vector<std::string>{"a()"});

    MyEvent::RemoveListener(EventId::GameVictory, &a, &Recorder::none);
    journal.clear();
    MyEvent::Broadcast(EventId::GameVictory);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(handlerCount(EventId::GameVictory), 0u);
}

// Catches: equality by handler object identity instead of by receiver and
// operation, or equality that ignores one of the two.
TEST(MyEvent, HandlersAreEqualByReceiverAndOperation)
{
    std::vector<std::string> journal;
    Recorder a("a", journal);
    Recorder b("b", journal);
    using H = MyEvent::Handler<>;
    EXPECT_EQ(H(&a, &Recorder::none), H(&a, &Recorder::none));
    EXPECT_FALSE(H(&a, &Recorder::none) == H(&b, &Recorder::none));
    EXPECT_FALSE(H(&a, &Recorder::none) == H(&a, &Recorder::other));
    EXPECT_FALSE(static_cast<bool>(H()));
    EXPECT_FALSE(static_cast<bool>(H(static_cast<Recorder*>(nullptr), &Recorder::none)));
}

struct Base {
    int calls = 0;
    void onBlast(int) { ++calls; }
    virtual void onVirtual() { calls += 10; }
    virtual ~Base() = default;
};
struct Other {
    int otherCalls = 0;
    virtual void onVirtual() { otherCalls += 1; }
    virtual ~Other() = default;
};
struct Derived : Other, Base {
    void onVirtual() override { calls += 100; }
};

// Catches: inherited or virtual operations that cannot be registered, are
// called on the wrong sub-object, do not dispatch, or cannot be removed
// through a pointer to the base.
TEST(MyEvent, InheritedAndVirtualOperations)
{
    Derived d;
    MyEvent::AddListener(EventId::ShowBlast, &d, &Base::onBlast);
    MyEvent::AddListener(EventId::BornRoadDown, &d, &Base::onVirtual);
    MyEvent::Broadcast(EventId::ShowBlast, 3);
    MyEvent::Broadcast(EventId::BornRoadDown);
    EXPECT_EQ(d.calls, 101);
    EXPECT_EQ(d.otherCalls, 0);
    MyEvent::RemoveListener(EventId::ShowBlast, &d, &Base::onBlast);
    MyEvent::RemoveListener(EventId::BornRoadDown, static_cast<Base*>(&d), &Base::onVirtual);
    EXPECT_EQ(handlerCount(EventId::ShowBlast), 0u);
    EXPECT_EQ(handlerCount(EventId::BornRoadDown), 0u);
}

// Catches: a removal of an unknown handler that removes something else
// (for example the first entry) or fails.
TEST(MyEvent, RemovingAnUnknownHandlerChangesNothing)
{
    std::vector<std::string> journal;
    Recorder a("a", journal);
    Recorder b("b", journal);
    a.listen(EventId::GameFailed, &Recorder::none);
    MyEvent::RemoveListener(EventId::GameFailed, &b, &Recorder::none);
    MyEvent::RemoveListener(EventId::GameFailed, &a, &Recorder::other);
    MyEvent::RemoveListener(EventId::GameFailed, MyEvent::Handler<>());
    MyEvent::Broadcast(EventId::GameFailed);
    EXPECT_EQ(journal, std::vector<std::string>{"a()"});
    MyEvent::RemoveListener(EventId::GameFailed, &a, &Recorder::none);
    MyEvent::RemoveListener(EventId::GameFailed, &a, &Recorder::none);
    EXPECT_EQ(handlerCount(EventId::GameFailed), 0u);
}

// Catches: type checks that compare only the argument count, or that stop
// the walk at the first mismatching entry.
TEST(MyEvent, OnlyHandlersWithTheBroadcastParameterTypesAreCalled)
{
    std::vector<std::string> journal;
    Recorder first("first", journal);
    Recorder bare("bare", journal);
    Recorder second("second", journal);
    Recorder floaty("floaty", journal);
    first.listen(EventId::DropPizzaToTable, &Recorder::index);
    bare.listen(EventId::DropPizzaToTable, &Recorder::none);
    floaty.listen(EventId::DropPizzaToTable, &Recorder::scale);
    second.listen(EventId::DropPizzaToTable, &Recorder::index);

    struct Case {
        std::function<void()> broadcast;
        std::vector<std::string> called;
    };
    const std::vector<Case> cases{
        {[] { MyEvent::Broadcast(EventId::DropPizzaToTable, 3); }, {"first(3)", "second(3)"}},
        {[] { MyEvent::Broadcast(EventId::DropPizzaToTable); }, {"bare()"}},
        {[] { MyEvent::Broadcast(EventId::DropPizzaToTable, 2.0f); }, {"floaty(f2)"}},
        {[] { MyEvent::Broadcast(EventId::DropPizzaToTable, 2.0); }, {}},  // double is not float
        {[] { MyEvent::Broadcast(EventId::DropPizzaToTable, 1, 2); }, {}}, // too many
        {[] { MyEvent::Broadcast(EventId::DropPizzaToTable, 7u); }, {}},   // unsigned is not int
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        journal.clear();
        cases[i].broadcast();
        EXPECT_EQ(journal, cases[i].called) << "case " << i;
    }
}

// Catches: arguments delivered out of order or converted on the way, and
// const references not matching values of the same type.
TEST(MyEvent, FiveArgumentsAndConstReferencesArriveAsSent)
{
    std::vector<std::string> journal;
    Recorder r("r", journal);
    r.listen(EventId::CheckEnterProp, &Recorder::five);
    r.listen(EventId::CheckExitProp, &Recorder::text);
    const char* tail = "e";
    MyEvent::Broadcast(EventId::CheckEnterProp, 1, 2.5f, true, std::string("d"), tail);
    MyEvent::Broadcast(EventId::CheckExitProp, std::string("prop"));
    EXPECT_EQ(journal, (std::vector<std::string>{"r(1,2.5,1,d,e)", "r(prop)"}));
}

// Catches: a walk over the live list instead of a snapshot (a self-removal
// skipping the next handler, an addition being called at once) and a
// removal during the broadcast cancelling a later call of that broadcast.
TEST(MyEvent, ChangesDuringABroadcastTakeEffectFromTheNextOne)
{
    std::vector<std::string> journal;
    Recorder self("self", journal);
    Recorder remover("remover", journal);
    Recorder later("later", journal);
    Recorder added("added", journal);
    self.listen(EventId::Restart, &Recorder::none);
    remover.listen(EventId::Restart, &Recorder::none);
    later.listen(EventId::Restart, &Recorder::none);
    self.duringCall = [&] { MyEvent::RemoveListener(EventId::Restart, &self, &Recorder::none); };
    remover.duringCall = [&] {
        MyEvent::RemoveListener(EventId::Restart, &later, &Recorder::none);
        added.listen(EventId::Restart, &Recorder::none);
    };

    MyEvent::Broadcast(EventId::Restart);
    EXPECT_EQ(journal, (std::vector<std::string>{"self()", "remover()", "later()"}));

    journal.clear();
    remover.duringCall = nullptr;
    MyEvent::Broadcast(EventId::Restart);
    EXPECT_EQ(journal, (std::vector<std::string>{"remover()", "added()"}));
}

// Catches: a broadcast that cannot be nested (shared iteration state), as
// when the continue handler broadcasts DestroyView.
TEST(MyEvent, NestedBroadcastsRunInside)
{
    std::vector<std::string> journal;
    Recorder cont("continue", journal);
    Recorder view("view", journal);
    Recorder after("after", journal);
    cont.listen(EventId::Contiune, &Recorder::none);
    after.listen(EventId::Contiune, &Recorder::none);
    view.listen(EventId::DestroyView, &Recorder::none);
    cont.duringCall = [] { MyEvent::Broadcast(EventId::DestroyView); };
    MyEvent::Broadcast(EventId::Contiune);
    EXPECT_EQ(journal, (std::vector<std::string>{"continue()", "view()", "after()"}));
}

// Catches: a broadcast walking an array that a change during it has freed
// or moved (many additions, a self-removal and a nested broadcast of the
// same id while the outer one is still walking).
TEST(MyEvent, ChangesDuringNestedBroadcastsOfOneIdKeepEveryWalkWhole)
{
    std::vector<std::string> journal;
    Recorder outer("outer", journal);
    Recorder tail("tail", journal);
    std::vector<std::unique_ptr<Recorder>> extra;
    outer.listen(EventId::HideStartGroup, &Recorder::index);
    tail.listen(EventId::HideStartGroup, &Recorder::index);
    int depth = 0;
    outer.duringCall = [&] {
        if (depth++ > 0)
            return;
        for (int i = 0; i < 50; ++i) {
            extra.push_back(std::make_unique<Recorder>("x", journal));
            extra.back()->listen(EventId::HideStartGroup, &Recorder::index);
        }
        MyEvent::RemoveListener(EventId::HideStartGroup, &outer, &Recorder::index);
        MyEvent::Broadcast(EventId::HideStartGroup, 2);
        MyEvent::RemoveListener(EventId::HideStartGroup, &tail, &Recorder::index);
    };
    MyEvent::Broadcast(EventId::HideStartGroup, 1);
    // Outer walk: outer(1), [inner walk: tail(2), 50 × x(2)], tail(1).
    ASSERT_EQ(journal.size(), 53u);
    EXPECT_EQ(journal.front(), "outer(1)");
    EXPECT_EQ(journal[1], "tail(2)");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "x(2)"), 50);
    EXPECT_EQ(journal.back(), "tail(1)");
    EXPECT_EQ(handlerCount(EventId::HideStartGroup), 50u);
}

// Catches: a failing handler being swallowed, or later handlers still
// running after it.
TEST(MyEvent, AThrowingHandlerStopsTheBroadcastAndReachesTheBroadcaster)
{
    std::vector<std::string> journal;
    Recorder thrower("thrower", journal);
    Recorder later("later", journal);
    thrower.listen(EventId::ShowBlast, &Recorder::index);
    later.listen(EventId::ShowBlast, &Recorder::index);
    thrower.duringCall = [] { throw std::runtime_error("broken"); };
    EXPECT_THROW(MyEvent::Broadcast(EventId::ShowBlast, 1), std::runtime_error);
    EXPECT_EQ(journal, std::vector<std::string>{"thrower(1)"});
}

// Catches: a broadcast with no list failing, or not leaving the empty list
// behind as GetHandlers does.
TEST(MyEvent, BroadcastingAnIdNobodyListensToDoesNothingButMakesItsList)
{
    for (EventId id : {EventId::NextLevel, EventId::Unknown}) {
        MyEvent::Broadcast(id);
        MyEvent::Broadcast(id, 5);
        const auto it = MyEvent::Listeners().find(id);
        ASSERT_NE(it, MyEvent::Listeners().end()) << eventIdName(id);
        EXPECT_TRUE(it->second.empty());
    }
}

int freeCalls = 0;
void countFree(int step)
{
    freeCalls += step;
}

// Catches: lists longer than the inline snapshot losing or repeating
// handlers, and free functions not being usable as handlers.
TEST(MyEvent, LongListsAndFreeFunctionsAreCalledInOrder)
{
    std::vector<std::string> journal;
    std::vector<std::unique_ptr<Recorder>> many;
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        many.push_back(std::make_unique<Recorder>("r" + std::to_string(i), journal));
        many.back()->listen(EventId::CheckPickUp, &Recorder::index);
        expected.push_back("r" + std::to_string(i) + "(9)");
    }
    many[0]->duringCall = [&] { MyEvent::RemoveListener(EventId::CheckPickUp, many[39].get(), &Recorder::index); };
    MyEvent::AddListener(EventId::CheckPickUp, &countFree);
    MyEvent::AddListener(EventId::CheckPickUp, &countFree);
    freeCalls = 0;
    MyEvent::Broadcast(EventId::CheckPickUp, 9);
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(freeCalls, 9);
    MyEvent::RemoveListener(EventId::CheckPickUp, &countFree);
    EXPECT_EQ(handlerCount(EventId::CheckPickUp), 39u);
}

// Catches: broadcasts missing from the run's trace, or their arguments
// written in a form other tools cannot read.
TEST(MyEvent, BroadcastsAreTraced)
{
    const auto file = std::filesystem::temp_directory_path() / ("myevent-trace-" + std::to_string(::getpid()));
    ASSERT_TRUE(engine::Trace::open(file.string()));
    MyEvent::Broadcast(EventId::ShowBlast, 4);
    MyEvent::Broadcast(EventId::CheckExitProp, std::string("a\"b"), true, 1.5f);
    engine::Trace::close();
    std::ifstream in(file);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    std::filesystem::remove(file);
    EXPECT_NE(first.find("\"kind\":\"bus\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"id\":\"ShowBlast\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"args\":[4]"), std::string::npos) << first;
    EXPECT_NE(second.find("\"args\":[\"a\\\"b\",true,1.5]"), std::string::npos) << second;
}

// A scene component listening on the bus, removing its handler in its
// destruction hook as the game's receivers do. It writes into a journal that
// outlives it, so a call after its destruction shows in the journal.
class BusListener : public engine::Component {
public:
    static std::vector<std::string>& journal()
    {
        static std::vector<std::string> entries;
        return entries;
    }

    std::function<void()> duringCall;

    void listen() { MyEvent::AddListener(EventId::CheckBlock, this, &BusListener::heard); }
    void heard(int value)
    {
        journal().push_back(sceneObject().name() + "(" + std::to_string(value) + ")");
        if (duringCall)
            duringCall();
    }

protected:
    void onDestroy() override { MyEvent::RemoveListener(EventId::CheckBlock, this, &BusListener::heard); }
};

// Catches a handler whose receiver was destroyed by an earlier handler of
// the same broadcast still being called (on freed memory outside a hook
// walk): the snapshot keeps its entry, so the receiver must be checked at
// the call. Inside a walk (a trigger or frame hook broadcasting) the memory
// is still there and the stale call is plain to see; outside it, it is a
// use after free.
TEST(MyEvent, AReceiverDestroyedDuringTheBroadcastIsSkipped)
{
    for (const bool insideAWalk : {true, false}) {
        SCOPED_TRACE(insideAWalk ? "inside a hook walk" : "outside any walk");
        BusListener::journal().clear();
        engine::Engine engine;
        engine::World& world = engine.world();
        auto& first = *world.createObject("first").addComponent<BusListener>();
        auto& doomed = *world.createObject("doomed").addComponent<BusListener>();
        auto& last = *world.createObject("last").addComponent<BusListener>();
        for (BusListener* listener : {&first, &doomed, &last})
            listener->listen();
        first.duringCall = [&] { world.destroyImmediate(doomed.sceneObject()); };
        {
            std::optional<engine::World::WalkGuard> walk;
            if (insideAWalk)
                walk.emplace(world);
            MyEvent::Broadcast(EventId::CheckBlock, 7);
        }
        EXPECT_EQ(BusListener::journal(), (std::vector<std::string>{"first(7)", "last(7)"}));
        first.duringCall = nullptr;
        MyEvent::Broadcast(EventId::CheckBlock, 8);
        EXPECT_EQ(BusListener::journal(), (std::vector<std::string>{"first(7)", "last(7)", "first(8)", "last(8)"}));
    }
    EXPECT_EQ(handlerCount(EventId::CheckBlock), 0u) << "every receiver took its handler off";
}

// Catches a receiver that is only marked for destruction (until the end of
// the frame) being dropped from the bus early: it still exists and takes
// its handler off itself when it really goes.
TEST(MyEvent, AReceiverMarkedForDestructionIsCalledUntilItGoes)
{
    BusListener::journal().clear();
    engine::Engine engine;
    auto& listener = *engine.world().createObject("late").addComponent<BusListener>();
    listener.listen();
    engine.world().destroy(listener.sceneObject());
    MyEvent::Broadcast(EventId::CheckBlock, 1);
    engine.runFrame(1.0f / 60.0f);
    MyEvent::Broadcast(EventId::CheckBlock, 2);
    EXPECT_EQ(BusListener::journal(), std::vector<std::string>{"late(1)"});
    EXPECT_EQ(handlerCount(EventId::CheckBlock), 0u);
}

// Catches a string literal that does not compile as an argument, or that
// reaches no std::string handler, while a const char* variable keeps
// reaching the handlers that take one.
TEST(MyEvent, AStringLiteralIsBroadcastAsAString)
{
    std::vector<std::string> journal;
    Recorder r("r", journal);
    r.listen(EventId::CheckExitProp, &Recorder::text);
    r.listen(EventId::CheckEnterProp, &Recorder::five);
    MyEvent::Broadcast(EventId::CheckExitProp, "prop");
    const char* pointer = "p";
    MyEvent::Broadcast(EventId::CheckExitProp, pointer); // a const char*: no std::string handler
    MyEvent::Broadcast(EventId::CheckEnterProp, 1, 2.5f, false, "d", pointer);
    EXPECT_EQ(journal, (std::vector<std::string>{"r(prop)", "r(1,2.5,0,d,p)"}));
}

} // namespace
