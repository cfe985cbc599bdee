#pragma once
#include "platform/core/HandleTable.h"

namespace engine {

// A non-owning reference to a scene object or component. Once the target has
// been destroyed (at the end of the frame, or immediately), get() returns
// nullptr and the Ref reads as absent. Never keeps its target alive.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? target->handle() : Handle{}) {}
    Ref(T& target) : handle_(target.handle()) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(other.get())
    {}

    T* get() const { return static_cast<T*>(HandleTable::resolve(handle_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool isAlive() const { return get() != nullptr; }
    Handle handle() const { return handle_; }
    void reset() { handle_ = Handle{}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.handle_ == b.handle_; }

private:
    Handle handle_;
};

} // namespace engine
