#pragma once
#include "platform/core/HandleTable.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshInstance.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class IndexedMesh;

// The still part of the scene in one store of vertices, so that what never
// moves (the track, props lying on it) is drawn in a few calls instead of
// one per mesh and material. Nothing has to be declared still: a mesh
// renderer whose look (world matrix, colour, lighting, shape, texture) has
// stayed the same for `framesToJoin` frames joins, and leaves in the frame
// its look changes, when it is drawn the ordinary way again. Leaving costs
// nothing (its vertices are simply no longer drawn); the dead vertices are
// dropped from the store once they outnumber the live ones.
//
// Vertices are stored in world space, turned and lit by the same rules as
// the mesh shader's (worldVertex), each with its object's colour and
// lighting, and drawn with the identity as the instance. Every detail of the
// object's shape is stored, and each frame lists the triangles of the
// objects in view at the detail the frame chose, grouped by the caller's
// group key (program and texture) and nearest first within a group.
//
// Knows no GL: the renderer uploads vertices() as they grow (see
// generation()) and frameIndices() every frame.
class StaticBatch {
public:
    static constexpr int framesToJoin = 30;
    static constexpr std::size_t meshSlots = (static_cast<std::size_t>(PrimitiveShape::Quad) + 1) * Mesh::detailLevels;

    // A vertex in world space, as the mesh shader reads it with the
    // identity for the model.
    struct Vertex {
        glm::vec3 position{0.0f};
        glm::vec3 normal{0.0f, 1.0f, 0.0f};
        glm::vec2 uv{0.0f};
        glm::vec4 color{1.0f};
        float lit = 1.0f;
    };

    // `vertex` of a mesh drawn with `instance`: its position moved by the
    // model matrix, its normal turned and unscaled as the mesh shader does it.
    static Vertex worldVertex(const MeshVertex& vertex, const MeshInstance& instance);

    // A renderer as a frame collected it.
    struct Look {
        Handle renderer;
        MeshInstance instance;
        PrimitiveShape shape = PrimitiveShape::Box;
        std::uint32_t texture = 0;
    };

    // One call of the frame: frameIndices()[firstIndex, firstIndex + indexCount).
    struct Draw {
        std::uint64_t group = 0;
        std::size_t firstIndex = 0;
        std::size_t indexCount = 0;
    };

    // One object drawn from the store this frame: its triangles are
    // frameIndices()[frameFirst, frameFirst + indexCount), in its group's call.
    struct Listed {
        Handle renderer;
        std::uint64_t group = 0;
        float depth = 0.0f;
        std::uint32_t firstIndex = 0; // into the store's own index list
        std::uint32_t indexCount = 0;
        std::size_t frameFirst = 0;
    };

    static constexpr int absent = -1;

    // `meshes[slot]` is the mesh a shape at a detail is drawn with
    // (slot = shape * Mesh::detailLevels + detail); the pointers must
    // outlive the batch.
    explicit StaticBatch(const std::array<const IndexedMesh*, meshSlots>& meshes);

    // The frame's bookkeeping, in this order: beginFrame, see() for every
    // solid renderer collected, endUpdate, then draw() for those drawn from
    // the store, and finishDraws.
    void beginFrame();
    // The member for the renderer of `look`, made if new; its look is kept
    // and its count of still frames grows, or starts again if the look
    // changed (which takes it out of the store).
    int see(const Look& look);
    // Forgets members not seen since beginFrame (destroyed, disabled,
    // hidden, see-through now), and stores those still for framesToJoin.
    void endUpdate();
    // Whether member `m` (from see() this frame) is drawn from the store.
    bool stored(int m) const;
    // Lists member `m`'s triangles at `detail` (0 .. Mesh::detailLevels - 1)
    // under `group`; `depth` orders a group nearest first. A member that is
    // not stored is left out.
    void draw(int m, int detail, std::uint64_t group, float depth);
    // Sorts what draw() listed into frameIndices() and draws().
    void finishDraws();

    // Every stored vertex; vertices only ever get added to the end, until
    // the generation changes (the store was rebuilt without dead ones).
    const std::vector<Vertex>& vertices() const { return vertices_; }
    std::uint64_t generation() const { return generation_; }
    const std::vector<std::uint32_t>& frameIndices() const { return frameIndices_; }
    const std::vector<Draw>& draws() const { return draws_; }
    // The objects drawn from the store this frame, in drawing order.
    const std::vector<Listed>& listed() const { return listed_; }
    std::size_t drawnCount() const { return listed_.size(); }
    // Members stored now.
    std::size_t storedCount() const { return storedCount_; }

private:
    struct Member {
        Look look;
        int stillFrames = 0;
        std::uint64_t seenFrame = 0;
        bool alive = false;
        bool stored = false;
        std::uint32_t firstVertex = 0, vertexCount = 0;
        // Into indices_, per detail of the shape.
        std::array<std::uint32_t, Mesh::detailLevels> firstIndex{}, indexCount{};
    };

    void store(Member& member);
    void release(Member& member);
    void rebuild();

    std::array<const IndexedMesh*, meshSlots> meshes_;
    std::vector<Member> members_;
    std::vector<int> free_;
    // Member per handle index, or absent.
    std::vector<int> memberOfHandle_;
    std::vector<Vertex> vertices_;
    // Each stored member's triangles at each detail, as indices into vertices_.
    std::vector<std::uint32_t> indices_;
    std::size_t deadVertices_ = 0;
    std::size_t storedCount_ = 0;
    std::uint64_t generation_ = 0;
    std::uint64_t frame_ = 0;
    std::vector<Listed> listed_;
    std::vector<std::uint32_t> frameIndices_;
    std::vector<Draw> draws_;
};

} // namespace engine
