#include "platform/render/Mesh.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Mesh;
using engine::PrimitiveShape;

class PrimitiveMeshes : public ::testing::TestWithParam<PrimitiveShape> {};

// Catches triangles wound inwards (back-face culling would hide them),
// degenerate triangles, normals pointing in, and shapes that do not fit
// the documented unit box.
TEST_P(PrimitiveMeshes, WindOutwardsAndFitTheUnitBox)
{
    for (int detail = 0; detail < Mesh::detailLevels; ++detail) {
        SCOPED_TRACE("detail " + std::to_string(detail));
        const Mesh& mesh = Mesh::primitive(GetParam(), detail);
        const auto& v = mesh.vertices();
        ASSERT_FALSE(v.empty());
        ASSERT_EQ(v.size() % 3, 0u);
        const bool flat = GetParam() == PrimitiveShape::Plane || GetParam() == PrimitiveShape::Quad;
        const glm::vec3 outside = GetParam() == PrimitiveShape::Plane ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, -1);
        for (std::size_t i = 0; i < v.size(); i += 3) {
            const glm::vec3 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
            const glm::vec3 n = glm::cross(b - a, c - a);
            ASSERT_GT(glm::length(n), 1e-7f) << "degenerate triangle " << i / 3;
            const glm::vec3 centre = (a + b + c) / 3.0f;
            // All shapes are convex around the origin; flat ones face one way.
            const glm::vec3 out = flat ? outside : centre;
            EXPECT_GT(glm::dot(n, out), 0.0f) << "triangle " << i / 3 << " winds inwards";
            EXPECT_GE(glm::dot(v[i].normal, out), -1e-5f) << "normal of triangle " << i / 3 << " points in";
        }
        EXPECT_LE(glm::length(glm::max(glm::abs(mesh.boundsMin()), glm::abs(mesh.boundsMax()))),
                  std::sqrt(0.75f) + 1e-4f);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(mesh.boundsMin()[axis], -0.5f - 1e-5f);
            EXPECT_LE(mesh.boundsMax()[axis], 0.5f + 1e-5f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PrimitiveMeshes,
                         ::testing::Values(PrimitiveShape::Box, PrimitiveShape::RoundedBox, PrimitiveShape::Cylinder,
                                           PrimitiveShape::Cone, PrimitiveShape::Sphere, PrimitiveShape::Capsule,
                                           PrimitiveShape::Plane, PrimitiveShape::Quad),
                         [](const ::testing::TestParamInfo<PrimitiveShape>& param) {
                             return std::string(Mesh::shapeName(param.param));
                         });

// Catches template names that do not map to their shape (or map an
// unknown name to something instead of nothing).
TEST(MeshTest, ParsesShapeNamesIgnoringCase)
{
    for (int s = 0; s < 8; ++s) {
        const auto shape = static_cast<PrimitiveShape>(s);
        EXPECT_EQ(Mesh::parseShape(Mesh::shapeName(shape)), shape);
    }
    EXPECT_EQ(Mesh::parseShape("ROUNDEDBOX"), PrimitiveShape::RoundedBox);
    EXPECT_EQ(Mesh::parseShape("torus"), std::nullopt);
    EXPECT_EQ(Mesh::parseShape(""), std::nullopt);
}

} // namespace
