/*
 * Acquires each object's handle on construction and releases it last, after derived destructors
 * have run.
 */
#include "platform/core/Object.h"

namespace engine {
namespace {
std::uint64_t nextId = 1;
}

Object::Object() : handle_(HandleTable::acquire(this)), id_(nextId++) {}

Object::~Object()
{
    HandleTable::release(handle_);
}

void Object::resetIdSequence()
{
    nextId = 1;
}

} // namespace engine
