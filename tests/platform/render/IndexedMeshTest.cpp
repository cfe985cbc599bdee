#include "platform/render/IndexedMesh.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::IndexedMesh;
using engine::Mesh;
using engine::MeshVertex;
using engine::PrimitiveShape;

glm::vec3 faceNormal(glm::vec3 a, glm::vec3 b, glm::vec3 c)
{
    return glm::normalize(glm::cross(b - a, c - a));
}

// The properties flat shading relies on: the same triangles in the same
// order and winding, each ending on a vertex that carries its own face
// normal (else a face takes a neighbour's tone).
void expectFlatShadedCopy(const Mesh& mesh, const IndexedMesh& indexed)
{
    const auto& source = mesh.vertices();
    const auto& vertices = indexed.vertices();
    const auto& indices = indexed.indices();
    ASSERT_EQ(indices.size(), source.size());
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        SCOPED_TRACE("triangle " + std::to_string(t / 3));
        for (std::size_t k = 0; k < 3; ++k)
            ASSERT_LT(indices[t + k], vertices.size());
        const glm::vec3 p[3] = {vertices[indices[t]].position, vertices[indices[t + 1]].position,
                                vertices[indices[t + 2]].position};
        // Some rotation of the source corners, which keeps the winding.
        bool rotated = false;
        for (std::size_t r = 0; r < 3 && !rotated; ++r) {
            rotated = p[0] == source[t + r].position && p[1] == source[t + (r + 1) % 3].position &&
                      p[2] == source[t + (r + 2) % 3].position;
        }
        EXPECT_TRUE(rotated) << "corners differ from the source triangle or its winding flipped";
        const glm::vec3 n = faceNormal(source[t].position, source[t + 1].position, source[t + 2].position);
        EXPECT_GT(glm::dot(vertices[indices[t + 2]].normal, n), 0.9999f)
            << "the provoking vertex carries another face's normal";
    }
}

class IndexedPrimitives : public ::testing::TestWithParam<PrimitiveShape> {};

TEST_P(IndexedPrimitives, KeepEveryTriangleAndItsToneWithFewerVertices)
{
    for (int detail = 0; detail < Mesh::detailLevels; ++detail) {
        SCOPED_TRACE("detail " + std::to_string(detail));
        const Mesh& mesh = Mesh::primitive(GetParam(), detail);
        const IndexedMesh indexed = IndexedMesh::fromMesh(mesh);
        expectFlatShadedCopy(mesh, indexed);
        EXPECT_LT(indexed.vertices().size(), mesh.vertices().size()) << "no corner is shared";
    }
}

INSTANTIATE_TEST_SUITE_P(AllShapes, IndexedPrimitives,
                         ::testing::Values(PrimitiveShape::Box, PrimitiveShape::RoundedBox, PrimitiveShape::Cylinder,
                                           PrimitiveShape::Cone, PrimitiveShape::Sphere, PrimitiveShape::Capsule,
                                           PrimitiveShape::Plane, PrimitiveShape::Quad),
                         [](const ::testing::TestParamInfo<PrimitiveShape>& shape) {
                             return std::string(Mesh::shapeName(shape.param));
                         });

// An octahedron has eight faces, all with their own normal, on six corners:
// two faces must get a corner of their own.
TEST(IndexedMesh, CopiesACornerWhenEveryCornerIsTaken)
{
    const glm::vec3 axis[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    Mesh octahedron;
    for (int x : {0, 1}) {
        for (int y : {2, 3}) {
            for (int z : {4, 5}) {
                glm::vec3 a = axis[x], b = axis[y], c = axis[z];
                if (glm::dot(glm::cross(b - a, c - a), a + b + c) < 0.0f)
                    std::swap(b, c);
                MeshVertex va, vb, vc;
                va.position = a;
                vb.position = b;
                vc.position = c;
                octahedron.addTriangle(va, vb, vc);
            }
        }
    }
    const IndexedMesh indexed = IndexedMesh::fromMesh(octahedron);
    expectFlatShadedCopy(octahedron, indexed);
    EXPECT_GE(indexed.vertices().size(), 8u);
}

// Catches two shapes that share a mesh being told apart, or two different
// ones taken for the same (the renderer batches by this).
TEST(IndexedMesh, EqualOnlyForTheSameMesh)
{
    const auto of = [](PrimitiveShape shape, int detail) {
        return IndexedMesh::fromMesh(Mesh::primitive(shape, detail));
    };
    EXPECT_EQ(of(PrimitiveShape::Box, 0), of(PrimitiveShape::Box, 1));
    EXPECT_EQ(of(PrimitiveShape::RoundedBox, 1), of(PrimitiveShape::Box, 0));
    EXPECT_FALSE(of(PrimitiveShape::Sphere, 0) == of(PrimitiveShape::Sphere, 1));
    EXPECT_FALSE(of(PrimitiveShape::Plane, 0) == of(PrimitiveShape::Quad, 0));
}

} // namespace
