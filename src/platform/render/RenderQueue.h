#pragma once
#include "platform/render/IndexedMesh.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshInstance.h"
#include "platform/render/StaticBatch.h"

#include <glm/glm.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Camera;
class Collider;
class MeshRenderer;
class ParticleEmitter;
class Texture;
class World;

// What the Renderer draws in a frame, worked out without GL: the scene walk
// that gathers renderers, emitters and colliders; culling against the view
// and the fog; the mesh detail and the fog kind of each object; and the
// drawing order; and which solid objects have stood still long enough to be
// drawn from the still batch (StaticBatch) instead of one instanced call per
// mesh and material. The Renderer keeps one and refills it every frame; the
// vectors keep their memory between frames.
class RenderQueue {
public:
    // How an object's fog is worked out, cheapest first.
    enum class FogMode : std::uint8_t { None, PerVertex, PerPixel };
    static constexpr std::size_t fogModes = 3;
    static constexpr std::size_t shapeCount = static_cast<std::size_t>(PrimitiveShape::Quad) + 1;
    // One slot per shape and detail: slot = shape * Mesh::detailLevels + detail.
    static constexpr std::size_t meshSlots = shapeCount * Mesh::detailLevels;
    // Below these many pixels of radius on screen an object is drawn with
    // its mesh of detail 1 and 2.
    static constexpr std::array<float, Mesh::detailLevels - 1> coarserBelowPixels = {24.0f, 8.0f};

    // Per drawn object, as the instanced draw reads it.
    using Instance = MeshInstance;

    struct Item {
        MeshRenderer* renderer = nullptr;
        PrimitiveShape shape = PrimitiveShape::Box;
        int detail = 0;
        std::size_t mesh = 0;      // the mesh slot drawn (see meshSlot)
        std::uint32_t texture = 0; // the id textureIds gave; 0: untextured
        bool lit = true;
        FogMode fog = FogMode::PerPixel;
        bool transparent = false;
        // Drawn from the still batch this frame, not by an instanced call.
        bool still = false;
        int member = StaticBatch::absent; // in the still batch, for solid ones
        float distance = 0.0f;            // from the eye to the centre of the bounds
        float radius = 0.0f;              // of the bounds
        Instance instance{};
        glm::vec3 boundsMin{0.0f}, boundsMax{0.0f}; // world-space box around the shape
    };

    // What a frame is seen through.
    struct View {
        const Camera& camera;
        glm::mat4 viewProj;
        glm::vec3 eye;
        int height; // pixels
    };

    // The id a texture is drawn with; never 0 for a texture.
    using TextureIds = std::function<std::uint32_t(const std::shared_ptr<Texture>&)>;

    RenderQueue();
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    // The mesh drawn at `slot` (one per slot, aliases included).
    const IndexedMesh& indexedMesh(std::size_t slot) const { return meshes_[slot]; }

    // The slot a shape at a detail is drawn with: the first slot whose
    // indexed mesh is the same (a box is a box at every detail), so such
    // shapes share buffers and draw calls.
    std::size_t meshSlot(PrimitiveShape shape, int detail) const
    {
        return meshAlias_[static_cast<std::size_t>(shape) * Mesh::detailLevels + static_cast<std::size_t>(detail)];
    }
    // The slot whose mesh `slot` is drawn with; `slot` itself if it is the first of its kind.
    std::size_t aliasOf(std::size_t slot) const { return meshAlias_[slot]; }

    // Walks the world's active objects in scene order (absent world: none)
    // and keeps their enabled mesh renderers, particle emitters and, when
    // `withColliders`, colliders. Objects being destroyed are left out.
    void collect(const World* world, bool withColliders);

    // Every collected renderer becomes an item (the blob shadows need them
    // all); those in view and not wholly beyond the fog's end enter the
    // drawing order with their detail, mesh slot and fog kind. Solid ones
    // are shown to the still batch (when it is on), and those it has
    // stored are drawn from it.
    void build(const View& view, const TextureIds& textureIds);

    // On by default. Off, every solid object is drawn by the instanced
    // calls, and the batch lists nothing (its members are kept).
    void setStillBatching(bool on) { stillBatching_ = on; }
    bool stillBatching() const { return stillBatching_; }

    // Moving solid objects, then still ones, then see-through ones; moving
    // ones grouped by mesh, texture and fog kind; see-through ones
    // farthest first. Within a group of solid ones the nearest come first
    // (less overdraw), then scene order.
    static std::uint64_t drawKey(const Item& item);
    // Drawable in one instanced call.
    static bool sameMaterial(const Item& a, const Item& b)
    {
        return a.mesh == b.mesh && a.texture == b.texture && a.fog == b.fog;
    }
    // The still batch's group of a solid item: its program and texture.
    static std::uint64_t stillGroup(std::uint32_t texture, FogMode fog)
    {
        return (static_cast<std::uint64_t>(texture) << 2) | static_cast<std::uint64_t>(fog);
    }
    static FogMode fogOfGroup(std::uint64_t group) { return static_cast<FogMode>(group & 3u); }
    static std::uint32_t textureOfGroup(std::uint64_t group) { return static_cast<std::uint32_t>(group >> 2); }

    const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
    const std::vector<ParticleEmitter*>& emitters() const { return emitters_; }
    const std::vector<Collider*>& colliders() const { return colliders_; }
    // Every collected renderer's item, in scene order.
    const std::vector<Item>& items() const { return items_; }
    // How many items are drawn; drawn(k) is the k-th in drawing order.
    std::size_t drawnCount() const { return order_.size(); }
    const Item& drawn(std::size_t k) const { return items_[order_[k].index]; }
    // Drawing-order position of the first still item (firstTransparent() if none).
    std::size_t firstStill() const { return firstStill_; }
    // Drawing-order position of the first see-through item (drawnCount() if none).
    std::size_t firstTransparent() const { return firstTransparent_; }
    // The still objects: their store, and this frame's calls.
    const StaticBatch& stillBatch() const { return *batch_; }
    // The instanced calls this frame's still objects would have taken, one
    // per mesh, texture and fog kind (what the batch saves; worked out on
    // each call).
    std::size_t instancedCallsForStill() const;
    // The drawn items' instances, in drawing order.
    const std::vector<Instance>& instances() const { return instances_; }

private:
    struct Ordered {
        std::uint64_t key;
        float depth;
        std::uint32_t index; // into items_
    };

    std::vector<IndexedMesh> meshes_;
    std::array<std::size_t, meshSlots> meshAlias_{};
    std::unique_ptr<StaticBatch> batch_;
    bool stillBatching_ = true;
    std::vector<MeshRenderer*> renderers_;
    std::vector<ParticleEmitter*> emitters_;
    std::vector<Collider*> colliders_;
    std::vector<Item> items_;
    std::vector<Ordered> order_;
    std::size_t firstStill_ = 0;
    std::size_t firstTransparent_ = 0;
    std::vector<Instance> instances_;
};

} // namespace engine
