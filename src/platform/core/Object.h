#pragma once
#include "platform/core/HandleTable.h"

#include <cstdint>

namespace engine {

// Base of everything the scene owns and others may refer to: scene objects
// and components. Each has a handle (for Ref) and a stable id that orders it
// deterministically (creation order within the current world).
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle handle() const { return handle_; }
    std::uint64_t id() const { return id_; }

    // Restarts the id sequence; the world does this when it is created so
    // that two runs of the same input number their objects alike.
    static void resetIdSequence();

private:
    Handle handle_;
    std::uint64_t id_;
};

} // namespace engine
