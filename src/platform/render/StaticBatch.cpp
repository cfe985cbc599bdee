/*
 * Keeps world-space copies of meshes whose look has stayed the same, and turns those drawn in a
 * frame into one index list cut into a range per group. see() counts still frames and releases
 * changed members; endUpdate() retires the unseen, stores those still for long enough and may
 * rebuild; draw() and finishDraws() then read the offsets this leaves. Members sit in reused slots
 * found through the renderer's handle index, and see() returns the slot number.
 */
#include "platform/render/StaticBatch.h"

#include "platform/render/IndexedMesh.h"

#include <algorithm>

namespace engine {
namespace {

// The store is rebuilt once this many dead vertices outnumber the live ones.
constexpr std::size_t deadVerticesBeforeRebuild = 4096;

} // namespace

StaticBatch::StaticBatch(const std::array<const IndexedMesh*, meshSlots>& meshes) : meshes_(meshes) {}

// Dividing a normal component by its axis' squared length and multiplying by the axis leaves one
// over the scale, which keeps normals perpendicular to unequally scaled surfaces. With x scaled by
// 2, the normal (1, 0, 0) becomes 2 * 1/4 = 0.5 along x before it is normalised. This relies on
// the model's axes being at right angles to each other. The 1e-12 floor avoids dividing by zero on
// a flattened axis.
StaticBatch::Vertex StaticBatch::worldVertex(const MeshVertex& vertex, const MeshInstance& instance)
{
    const glm::mat4& m = instance.model;
    const glm::vec3 x(m[0]), y(m[1]), z(m[2]);
    const glm::vec3 n = x * (vertex.normal.x / std::max(glm::dot(x, x), 1e-12f)) +
                        y * (vertex.normal.y / std::max(glm::dot(y, y), 1e-12f)) +
                        z * (vertex.normal.z / std::max(glm::dot(z, z), 1e-12f));
    const float length = glm::length(n);
    return {glm::vec3(m * glm::vec4(vertex.position, 1.0f)), length > 0.0f ? n / length : n, vertex.uv, instance.color,
            instance.lit};
}

void StaticBatch::beginFrame()
{
    ++frame_;
    listed_.clear();
}

int StaticBatch::see(const Look& look)
{
    const std::size_t index = look.renderer.index;
    if (index >= memberOfHandle_.size())
        memberOfHandle_.resize(index + 1, absent);
    int m = memberOfHandle_[index];
    if (m != absent && !(members_[static_cast<std::size_t>(m)].look.renderer == look.renderer)) {
        // The slot's old renderer is gone and its handle index given again.
        Member& old = members_[static_cast<std::size_t>(m)];
        release(old);
        old.alive = false;
        free_.push_back(m);
        m = absent;
    }
    if (m == absent) {
        if (free_.empty()) {
            m = static_cast<int>(members_.size());
            members_.emplace_back();
        } else {
            m = free_.back();
            free_.pop_back();
        }
        Member& member = members_[static_cast<std::size_t>(m)];
        member = Member{};
        // Set here so that the comparison below matches: a new member counts 1 on its first frame
        // and is stored on its 30th, while one whose look changed restarts at 0 and needs 30
        // further frames.
        member.look = look;
        member.alive = true;
        memberOfHandle_[index] = m;
    }
    Member& member = members_[static_cast<std::size_t>(m)];
    if (member.look.instance == look.instance && member.look.shape == look.shape &&
        member.look.texture == look.texture) {
        member.stillFrames = std::min(member.stillFrames + 1, framesToJoin);
    } else {
        release(member);
        member.look = look;
        member.stillFrames = 0;
    }
    member.seenFrame = frame_;
    return m;
}

void StaticBatch::endUpdate()
{
    for (std::size_t m = 0; m < members_.size(); ++m) {
        Member& member = members_[m];
        if (!member.alive)
            continue;
        if (member.seenFrame != frame_) {
            release(member);
            member.alive = false;
            if (memberOfHandle_[member.look.renderer.index] == static_cast<int>(m))
                memberOfHandle_[member.look.renderer.index] = absent;
            free_.push_back(static_cast<int>(m));
        } else if (!member.stored && member.stillFrames >= framesToJoin) {
            store(member);
        }
    }
    // Has to come before draw() copies index offsets, since a rebuild moves them. Of 10000
    // vertices, 6000 dead ones start a rebuild (6000 > 4000), but 5000 do not.
    if (deadVertices_ >= deadVerticesBeforeRebuild && deadVertices_ > vertices_.size() - deadVertices_)
        rebuild();
}

bool StaticBatch::stored(int m) const
{
    return m >= 0 && static_cast<std::size_t>(m) < members_.size() && members_[static_cast<std::size_t>(m)].stored;
}

void StaticBatch::draw(int m, int detail, std::uint64_t group, float depth)
{
    if (!stored(m) || detail < 0 || detail >= Mesh::detailLevels)
        return;
    const Member& member = members_[static_cast<std::size_t>(m)];
    const auto d = static_cast<std::size_t>(detail);
    listed_.push_back({member.look.renderer, group, depth, member.firstIndex[d], member.indexCount[d], 0});
}

void StaticBatch::finishDraws()
{
    // Ties keep their place in the store, so equal frames list alike.
    std::sort(listed_.begin(), listed_.end(), [](const Listed& a, const Listed& b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.depth != b.depth)
            return a.depth < b.depth;
        return a.firstIndex < b.firstIndex;
    });
    frameIndices_.clear();
    draws_.clear();
    // Members of a group are adjacent after the sort, so each group gets one range. Counts of 36
    // and 6 in group 7, then 12 in group 9, give the ranges [0, 42) and [42, 54), with frameFirst
    // 0, 36 and 42.
    for (Listed& l : listed_) {
        if (draws_.empty() || draws_.back().group != l.group)
            draws_.push_back({l.group, frameIndices_.size(), 0});
        l.frameFirst = frameIndices_.size();
        frameIndices_.insert(frameIndices_.end(), indices_.begin() + l.firstIndex,
                             indices_.begin() + l.firstIndex + l.indexCount);
        draws_.back().indexCount += l.indexCount;
    }
}

void StaticBatch::store(Member& member)
{
    member.firstVertex = static_cast<std::uint32_t>(vertices_.size());
    const std::size_t firstSlot = static_cast<std::size_t>(member.look.shape) * Mesh::detailLevels;
    for (std::size_t d = 0; d < Mesh::detailLevels; ++d) {
        const IndexedMesh* mesh = meshes_[firstSlot + d];
        // A detail whose mesh an earlier detail has already stored shares it.
        const auto same = std::find(meshes_.begin() + static_cast<std::ptrdiff_t>(firstSlot),
                                    meshes_.begin() + static_cast<std::ptrdiff_t>(firstSlot + d), mesh);
        if (same != meshes_.begin() + static_cast<std::ptrdiff_t>(firstSlot + d)) {
            const auto earlier = static_cast<std::size_t>(same - meshes_.begin()) - firstSlot;
            member.firstIndex[d] = member.firstIndex[earlier];
            member.indexCount[d] = member.indexCount[earlier];
            continue;
        }
        // Indices are kept relative to the whole store: with 100 vertices already in it, a mesh's
        // index 2 becomes 102. finishDraws() can then copy them unchanged.
        const auto base = static_cast<std::uint32_t>(vertices_.size());
        for (const MeshVertex& v : mesh->vertices())
            vertices_.push_back(worldVertex(v, member.look.instance));
        member.firstIndex[d] = static_cast<std::uint32_t>(indices_.size());
        member.indexCount[d] = static_cast<std::uint32_t>(mesh->indices().size());
        for (std::uint32_t i : mesh->indices())
            indices_.push_back(base + i);
    }
    // Covers the vertices of all details together, which is what release() later counts as dead.
    member.vertexCount = static_cast<std::uint32_t>(vertices_.size()) - member.firstVertex;
    member.stored = true;
    ++storedCount_;
}

// The vertices and indices stay where they are and are only counted as dead, so the offsets of
// other members still hold. The early return keeps a second release from counting them twice.
void StaticBatch::release(Member& member)
{
    if (!member.stored)
        return;
    member.stored = false;
    deadVertices_ += member.vertexCount;
    --storedCount_;
}

// Stores the living members afresh from their kept looks, which still match what was stored
// because see() releases a member before it changes its look. store() counts each one again, hence
// the zeroed storedCount_.
void StaticBatch::rebuild()
{
    vertices_.clear();
    indices_.clear();
    deadVertices_ = 0;
    storedCount_ = 0;
    for (Member& member : members_) {
        if (member.alive && member.stored)
            store(member);
        else
            member.stored = false;
    }
    ++generation_;
}

} // namespace engine
