#pragma once
#include <glm/glm.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace engine {

// The built-in shapes a MeshRenderer can draw. Each fits the unit cube
// centred on the object's origin ([-0.5, 0.5] on every axis), except Plane,
// a 1x1 square at y = 0 facing up, and Quad, a 1x1 square at z = 0 facing -z.
enum class PrimitiveShape { Box, RoundedBox, Cylinder, Cone, Sphere, Capsule, Plane, Quad };

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
};

// A triangle list (three vertices per triangle, no index buffer) in the
// object's own space. Triangles wind so that cross(b - a, c - a) points out
// of the shape.
class Mesh {
public:
    const std::vector<MeshVertex>& vertices() const { return vertices_; }
    glm::vec3 boundsMin() const { return boundsMin_; }
    glm::vec3 boundsMax() const { return boundsMax_; }

    // The shared mesh of a built-in shape, built on first use. Detail 0 is
    // the full mesh; details 1 and 2 are coarser ones of the same outline
    // for objects that cover few pixels (the box, plane and quad are the
    // same at every detail).
    static constexpr int detailLevels = 3;
    static const Mesh& primitive(PrimitiveShape shape, int detail = 0);
    // "box", "roundedBox", "cylinder", "cone", "sphere", "capsule", "plane",
    // "quad" (case-insensitive); nothing for an unknown name.
    static std::optional<PrimitiveShape> parseShape(std::string_view name);
    static const char* shapeName(PrimitiveShape shape);

    void addTriangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c);
    void addQuad(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, const MeshVertex& d);

private:
    std::vector<MeshVertex> vertices_;
    glm::vec3 boundsMin_{0.0f};
    glm::vec3 boundsMax_{0.0f};
};

} // namespace engine
