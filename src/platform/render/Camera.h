#pragma once
#include "platform/core/Component.h"

#include <glm/glm.hpp>

namespace engine {

// A perspective camera looking along its object's forward axis (+z), with
// +y up and +x to the right of the picture. Also carries the look of the
// background: the sky gradient and the distance fog that fades objects into
// the horizon colour.
class Camera : public Component {
public:
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 500.0f;
    glm::vec4 skyTopColor{0.36f, 0.62f, 0.93f, 1.0f};
    glm::vec4 skyHorizonColor{0.86f, 0.92f, 0.98f, 1.0f};
    glm::vec4 groundColor{0.55f, 0.62f, 0.55f, 1.0f};
    // Fog blends from nothing at fogStart to the horizon colour at fogEnd
    // (distances from the camera); fogEnd <= fogStart turns fog off.
    float fogStart = 40.0f;
    float fogEnd = 160.0f;

    // The first active and enabled camera of the current world, in scene
    // order; nullptr when there is none.
    static Camera* main();

    // True when nothing within `radius` of a point `distance` away is fogged
    // at all: it lies wholly short of fogStart, or fog is off.
    bool fogFreeWithin(float radius, float distance) const;
    // True when fog worked out at the vertices of anything within `radius`
    // of a point `distance` away, and blended across its triangles, stays
    // within one colour step of fog worked out per pixel. Always true
    // without fog.
    bool fogExactPerVertex(float radius, float distance) const;

    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix(float aspect) const;
    // For a viewport of `width` x `height` pixels.
    glm::mat4 viewProjection(int width, int height) const;

    // Pixels from the bottom-left of a width x height viewport in x and y,
    // and the distance in front of the camera in z (negative: behind it).
    glm::vec3 worldToScreenPoint(const glm::vec3& world, int width, int height) const;
    // Uses the screen size that Input reports.
    glm::vec3 worldToScreenPoint(const glm::vec3& world) const;
    // The world point at `screen` (pixels from the bottom-left; z = distance
    // in front of the camera).
    glm::vec3 screenToWorldPoint(const glm::vec3& screen, int width, int height) const;
};

} // namespace engine
