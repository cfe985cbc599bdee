/*
 * Picks the scene's light by a depth-first walk of the object tree, repeated on every call, and
 * gives a light's direction as a unit vector.
 */
#include "platform/render/Light.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace engine {
namespace {

Light* findLight(const SceneObject& object)
{
    // Returning here skips the whole subtree, so lights below such an object are not found either.
    if (!object.activeInHierarchy() || object.isDestroying())
        return nullptr;
    if (Light* light = object.getComponent<Light>(); light && light->enabled())
        return light;
    // A disabled light does not end the search; the children are still tried, in order.
    for (const auto& child : object.children()) {
        if (Light* light = findLight(*child))
            return light;
    }
    return nullptr;
}

} // namespace

glm::vec3 Light::direction() const
{
    return glm::normalize(transform().forward());
}

Light* Light::main()
{
    World* world = World::current();
    if (!world)
        return nullptr;
    for (const auto& root : world->roots()) {
        if (Light* light = findLight(*root))
            return light;
    }
    return nullptr;
}

} // namespace engine
