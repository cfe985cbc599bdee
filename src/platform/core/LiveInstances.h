#pragma once
#include <algorithm>
#include <vector>

namespace engine {

// The live instances of one class, in the order they were made, for the
// classes whose current() is "the newest one alive" (Engine, World,
// PhysicsWorld, TweenManager, AudioSystem). Instances may die in any order:
// the dead one leaves the list and the newest survivor becomes current.
//
// The class adds itself at the end of its constructor and removes itself at
// the end of its destructor, so it is current while its destructor runs
// (destruction hooks may still ask for it). Main thread only.
template <class T>
class LiveInstances {
public:
    static void add(T* instance) { list().push_back(instance); }
    static void remove(T* instance) { std::erase(list(), instance); }
    // The newest live instance, or nullptr when none is alive.
    static T* newest() { return list().empty() ? nullptr : list().back(); }

private:
    static std::vector<T*>& list()
    {
        static std::vector<T*> instances;
        return instances;
    }
};

} // namespace engine
