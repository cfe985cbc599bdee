/*
 * Words the log message for a caught exception: describe looks the owner up by handle, so a
 * destroyed one is noticed and not touched, and logCurrent adds the exception's type and text.
 */
#include "platform/core/CallGuard.h"

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/TypeName.h"

#include <cxxabi.h>

#include <cstdio>
#include <exception>

namespace engine {
namespace {

// Needs an exception being handled: the bare throw raises it again so the catch clauses can sort
// it, and without one the program would terminate.
std::string describeCurrent()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return TypeName::of(typeid(error)) + ": " + error.what();
    } catch (...) {
        // A thrown int, for example, has no what(), so the C++ runtime is asked for its type
        // alone.
        const std::type_info* type = abi::__cxa_current_exception_type();
        return type ? TypeName::of(*type) : std::string("an exception of unknown type");
    }
}

} // namespace

std::string CallGuard::describe(std::string_view what, Handle owner)
{
    const Object* target = HandleTable::resolve(owner);
    if (const auto* component = dynamic_cast<const Component*>(target))
        return std::string(what) + " of " + TypeName::of(typeid(*component)) + " on '" +
               component->sceneObject().name() + "'";
    if (const auto* object = dynamic_cast<const SceneObject*>(target))
        return std::string(what) + " of '" + object->name() + "'";
    return std::string(what) + (owner.isNull() ? "" : " of a destroyed object");
}

void CallGuard::logCurrent(std::string_view what) noexcept
{
    try {
        Log::exception(std::string(what) + " threw " + describeCurrent());
    } catch (...) {
        // A log hook failed, or memory ran out: the message must not be lost.
        std::fprintf(stderr, "[exception] %.*s threw an exception, and logging it failed\n",
                     static_cast<int>(what.size()), what.data());
    }
}

} // namespace engine
