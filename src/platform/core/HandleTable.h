#pragma once
#include <cstdint>

namespace engine {

// An index into the handle table plus the generation it was issued with.
// A handle whose generation no longer matches resolves to nothing.
struct Handle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    bool isNull() const { return index == 0; }
    friend bool operator==(const Handle&, const Handle&) = default;
};

class Object;

// Process-wide table of live engine objects (scene objects and components).
// Main thread only. Index 0 is never issued, so a default Handle is null.
class HandleTable {
public:
    static Handle acquire(Object* target);
    // Invalidates the handle; later resolves of it return nullptr.
    static void release(Handle handle);
    static Object* resolve(Handle handle);
    static std::uint32_t liveCount();
};

} // namespace engine
