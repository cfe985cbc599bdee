#pragma once
#include "platform/render/Mesh.h"

#include <cstdint>
#include <vector>

namespace engine {

// The GPU form of a Mesh for flat shading: vertices shared by position and
// texture coordinate, and triangles as index triples that each end on their
// provoking vertex, one that carries that triangle's face normal. Drawn
// with the last-vertex convention, every triangle takes one even tone, yet
// the faces of a box or a lathe share their corners.
class IndexedMesh {
public:
    // The triangles of `mesh` in order, each with its corners rotated (the
    // winding kept) so that its last index is its provoking vertex.
    static IndexedMesh fromMesh(const Mesh& mesh);

    const std::vector<MeshVertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }

    bool operator==(const IndexedMesh& other) const;

private:
    std::vector<MeshVertex> vertices_;
    std::vector<std::uint32_t> indices_;
};

} // namespace engine
