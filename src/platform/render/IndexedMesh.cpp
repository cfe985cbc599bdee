/*
 * Turns a triangle list into shared vertices plus indices. One pass merges equal corners through a
 * map, then picks the corner of each triangle that holds its face normal, copying a vertex only
 * when all three already hold other normals. `claimed` runs parallel to the output vertices, so
 * the two must grow together.
 */
#include "platform/render/IndexedMesh.h"

#include <algorithm>
#include <array>
#include <map>

namespace engine {

IndexedMesh IndexedMesh::fromMesh(const Mesh& mesh)
{
    IndexedMesh out;
    // Keyed by position and texture coordinate but not normal, so corners of triangles that face
    // different ways still merge. Only exactly equal floats match.
    std::map<std::array<float, 5>, std::uint32_t> seen;
    std::vector<bool> claimed; // provokes a triangle already, so its normal is spoken for
    const auto& v = mesh.vertices();
    for (std::size_t t = 0; t + 2 < v.size(); t += 3) {
        const glm::vec3 n =
            glm::normalize(glm::cross(v[t + 1].position - v[t].position, v[t + 2].position - v[t].position));
        std::array<std::uint32_t, 3> corner{};
        for (std::size_t k = 0; k < 3; ++k) {
            const MeshVertex& vertex = v[t + k];
            const std::array<float, 5> key = {vertex.position.x, vertex.position.y, vertex.position.z, vertex.uv.x,
                                              vertex.uv.y};
            auto [it, fresh] = seen.try_emplace(key, static_cast<std::uint32_t>(out.vertices_.size()));
            if (fresh) {
                out.vertices_.push_back(vertex);
                claimed.push_back(false);
            }
            corner[k] = it->second;
        }
        // The provoking corner: one that carries this normal already (the
        // other half of a quad), else a free one, else a fresh copy.
        std::size_t provoking = 3;
        for (std::size_t k = 0; k < 3 && provoking == 3; ++k) {
            if (claimed[corner[k]] && glm::dot(out.vertices_[corner[k]].normal, n) > 0.9999f)
                provoking = k;
        }
        for (std::size_t k = 0; k < 3 && provoking == 3; ++k) {
            if (!claimed[corner[k]])
                provoking = k;
        }
        if (provoking == 3) {
            provoking = 0;
            // The copy is not entered in `seen`, so later triangles at this position still find
            // the original vertex.
            out.vertices_.push_back(out.vertices_[corner[0]]);
            claimed.push_back(false);
            corner[0] = static_cast<std::uint32_t>(out.vertices_.size() - 1);
        }
        const std::uint32_t p = corner[provoking];
        out.vertices_[p].normal = n;
        claimed[p] = true;
        // Starting one past the provoking corner puts it last and keeps the winding: with
        // provoking = 1 the corners go out as 2, 0, 1.
        for (std::size_t k = 1; k <= 3; ++k)
            out.indices_.push_back(corner[(provoking + k) % 3]);
    }
    return out;
}

bool IndexedMesh::operator==(const IndexedMesh& other) const
{
    auto same = [](const MeshVertex& a, const MeshVertex& b) {
        return a.position == b.position && a.normal == b.normal && a.uv == b.uv;
    };
    // The four-iterator std::equal also compares the lengths, so differing vertex counts give
    // false.
    return indices_ == other.indices_ &&
           std::equal(vertices_.begin(), vertices_.end(), other.vertices_.begin(), other.vertices_.end(), same);
}

} // namespace engine
