#include "platform/render/Camera.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

Camera* findCamera(const SceneObject& object)
{
    if (!object.activeInHierarchy() || object.isDestroying())
        return nullptr;
    if (Camera* camera = object.getComponent<Camera>(); camera && camera->enabled())
        return camera;
    for (const auto& child : object.children()) {
        if (Camera* camera = findCamera(*child))
            return camera;
    }
    return nullptr;
}

} // namespace

Camera* Camera::main()
{
    World* world = World::current();
    if (!world)
        return nullptr;
    for (const auto& root : world->roots()) {
        if (Camera* camera = findCamera(*root))
            return camera;
    }
    return nullptr;
}

bool Camera::fogFreeWithin(float radius, float distance) const
{
    return fogEnd <= fogStart || distance + radius <= fogStart;
}

bool Camera::fogExactPerVertex(float radius, float distance) const
{
    const float range = fogEnd - fogStart;
    if (range <= 0.0f)
        return true;
    // Both the distance of any point of the object and a blend of its
    // corners' distances lie between these two.
    const float nearest = distance - radius;
    const float farthest = distance + radius;
    if (farthest <= fogStart || nearest >= fogEnd)
        return true; // no fog anywhere on it, or full fog everywhere
    if (nearest <= 0.0f)
        return false;
    // Blended across a triangle, a distance is overstated by at most
    // edge^2 / (8 * nearest distance), and edges are at most 2 * radius.
    const float overstated = (2.0f * radius) * (2.0f * radius) / (8.0f * nearest);
    // The fog curve s(f) = f^2 (3 - 2f) rises at 6 f (1 - f), steepest at
    // f = 1/2; its steepest over the fractions this object spans:
    const float f0 = std::clamp((nearest - fogStart) / range, 0.0f, 1.0f);
    const float f1 = std::clamp((farthest - fogStart) / range, 0.0f, 1.0f);
    const float f = std::clamp(0.5f, f0, f1);
    const float steepest = 6.0f * f * (1.0f - f);
    return steepest * overstated / range < 1.0f / 255.0f;
}

glm::mat4 Camera::viewMatrix() const
{
    // The engine's frame is left-handed (x right, y up, z forward), so the
    // left-handed look-at keeps +x on the right of the picture.
    const Transform& t = transform();
    const glm::vec3 eye = t.position();
    return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

glm::mat4 Camera::projectionMatrix(float aspect) const
{
    const float nearPlane = nearClip > 1e-4f ? nearClip : 1e-4f;
    const float farPlane = farClip > nearPlane + 1e-3f ? farClip : nearPlane + 1e-3f;
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect > 0.0f ? aspect : 1.0f, nearPlane, farPlane);
}

glm::mat4 Camera::viewProjection(int width, int height) const
{
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    return projectionMatrix(aspect) * viewMatrix();
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world, int width, int height) const
{
    const glm::vec4 clip = viewProjection(width, height) * glm::vec4(world, 1.0f);
    const glm::vec3 view = glm::vec3(viewMatrix() * glm::vec4(world, 1.0f));
    const float w = std::abs(clip.w) > 1e-9f ? clip.w : 1e-9f;
    const glm::vec2 ndc = glm::vec2(clip) / w;
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(width), (ndc.y * 0.5f + 0.5f) * static_cast<float>(height),
            view.z};
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world) const
{
    return worldToScreenPoint(world, Screen::width(), Screen::height());
}

glm::vec3 Camera::screenToWorldPoint(const glm::vec3& screen, int width, int height) const
{
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float nx = screen.x / static_cast<float>(width) * 2.0f - 1.0f;
    const float ny = screen.y / static_cast<float>(height) * 2.0f - 1.0f;
    const glm::vec3 local(nx * tanHalf * aspect * screen.z, ny * tanHalf * screen.z, screen.z);
    return transform().transformPoint(local);
}

} // namespace engine
