/*
 * Turns the scene into a sorted list of draws for one view. collect() gathers pointers from the
 * object tree; build() then makes the items, shows solid ones to the still batch, culls, picks
 * detail and fog, and sorts. The pointers are not owned, so build() and the readers of its items
 * have to run while those components exist. After build() two positions split the order into
 * moving, still and transparent parts, and instances_ runs parallel to it: entry k of one belongs
 * to entry k of the other.
 */
#include "platform/render/RenderQueue.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/IndexedMesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The six planes of the view volume, pointing inwards.
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& m)
{
    // glm indexes by column first, so each of these collects one row of the matrix. A row's dot
    // product with a point gives one clip coordinate.
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // A point is inside when -w <= x <= w, and likewise for y and z, so w + x >= 0 and w - x >= 0
    // are two of the planes. They are not normalised; outside() allows for that.
    return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

bool outside(const std::array<glm::vec4, 6>& planes, const glm::vec3& centre, float radius)
{
    for (const glm::vec4& p : planes) {
        // The radius is scaled by the normal's length instead of normalising the plane: with a
        // normal of length 2 and a radius of 3, the sphere is out below -6.
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius * glm::length(glm::vec3(p)))
            return true;
    }
    // A sphere near a corner of the volume can be out of view and still pass every plane. That
    // costs a draw but loses nothing visible.
    return false;
}

void collectFrom(const SceneObject& object, std::vector<MeshRenderer*>& renderers,
                 std::vector<ParticleEmitter*>& emitters, std::vector<Collider*>* colliders)
{
    // Returning here skips the children too, so a whole subtree drops out with its root.
    if (!object.activeInHierarchy() || object.isDestroying())
        return;
    for (const auto& component : object.components()) {
        if (!component->enabled() || component->isRemoved())
            continue;
        if (auto* r = dynamic_cast<MeshRenderer*>(component.get()))
            renderers.push_back(r);
        else if (auto* e = dynamic_cast<ParticleEmitter*>(component.get()))
            emitters.push_back(e);
        else if (auto* c = colliders ? dynamic_cast<Collider*>(component.get()) : nullptr)
            colliders->push_back(c);
    }
    // Parents come before their children, depth first. This is the scene order that build() falls
    // back on when sorting.
    for (const auto& child : object.children())
        collectFrom(*child, renderers, emitters, colliders);
}

} // namespace

RenderQueue::RenderQueue()
{
    meshes_.reserve(meshSlots);
    for (std::size_t s = 0; s < meshSlots; ++s) {
        // Undoes the slot formula: with three details, slot 7 is shape 2 at detail 1. It must
        // agree with meshSlot().
        meshes_.push_back(IndexedMesh::fromMesh(Mesh::primitive(static_cast<PrimitiveShape>(s / Mesh::detailLevels),
                                                                static_cast<int>(s % Mesh::detailLevels))));
        // The search always ends at the latest at the mesh just added. If slots 3, 4 and 5 hold
        // equal meshes, all three map to 3.
        meshAlias_[s] =
            static_cast<std::size_t>(std::find(meshes_.begin(), meshes_.end(), meshes_.back()) - meshes_.begin());
    }
    // Addresses are taken only once meshes_ is complete, as growth would move its elements.
    std::array<const IndexedMesh*, meshSlots> drawn{};
    for (std::size_t s = 0; s < meshSlots; ++s)
        drawn[s] = &meshes_[meshAlias_[s]];
    batch_ = std::make_unique<StaticBatch>(drawn);
}

void RenderQueue::collect(const World* world, bool withColliders)
{
    // Cleared before the null check, so that without a world the lists are empty and not last
    // frame's.
    renderers_.clear();
    emitters_.clear();
    colliders_.clear();
    if (!world)
        return;
    for (const auto& root : world->roots())
        collectFrom(*root, renderers_, emitters_, withColliders ? &colliders_ : nullptr);
}

std::uint64_t RenderQueue::drawKey(const Item& item)
{
    if (item.transparent) {
        // The clamp keeps the product at 1e9 or less, which fits 32 bits. Subtracting turns the
        // order round: distance 5 gives 5000 and so a smaller key than distance 2 with 2000, and
        // is drawn first.
        const float d = std::clamp(item.distance, 0.0f, 1.0e6f);
        return (std::uint64_t{1} << 63) | (0xFFFFFFFFu - static_cast<std::uint32_t>(d * 1000.0f));
    }
    // One key for all still items, above every moving one; the batch groups them by material
    // itself.
    if (item.still)
        return std::uint64_t{1} << 62;
    // Mesh 2, texture 5 and fog 1 give (2 << 40) + 1281. The mesh has to stay below 2^22 to keep
    // clear of bit 62.
    return (static_cast<std::uint64_t>(item.mesh) << 40) | (static_cast<std::uint64_t>(item.texture) << 8) |
           static_cast<std::uint64_t>(item.fog);
}

void RenderQueue::build(const View& view, const TextureIds& textureIds)
{
    const Camera& camera = view.camera;
    items_.clear();
    items_.reserve(renderers_.size());
    for (MeshRenderer* r : renderers_) {
        Item item;
        item.renderer = r;
        item.shape = r->shape();
        const auto& texture = r->texture();
        item.texture = texture ? textureIds(texture) : 0;
        item.lit = r->lit;
        item.transparent = r->isTransparent();
        item.instance.model = r->transform().localToWorldMatrix();
        item.instance.color = r->color;
        item.instance.lit = item.lit ? 1.0f : 0.0f;
        const Mesh& mesh = Mesh::primitive(item.shape);
        const glm::vec3 centre =
            glm::vec3(item.instance.model * glm::vec4((mesh.boundsMin() + mesh.boundsMax()) * 0.5f, 1.0f));
        const glm::vec3 half = (mesh.boundsMax() - mesh.boundsMin()) * 0.5f;
        const glm::mat3 m(item.instance.model);
        // The box around a turned box: each axis adds the absolute value of its share. A cube of
        // half size 1 turned 45 degrees about y reaches 0.707 + 0.707 = 1.41 in x and z, and 1 in
        // y.
        const glm::vec3 extent = glm::abs(m[0]) * half.x + glm::abs(m[1]) * half.y + glm::abs(m[2]) * half.z;
        item.boundsMin = centre - extent;
        item.boundsMax = centre + extent;
        item.distance = glm::length(centre - view.eye);
        items_.push_back(item);
    }

    batch_->beginFrame();
    if (stillBatching_) {
        // Runs before culling, so the batch also sees objects that are out of view this frame.
        for (Item& item : items_) {
            if (!item.transparent)
                item.member = batch_->see({item.renderer->handle(), item.instance, item.shape, item.texture});
        }
        batch_->endUpdate();
    }

    const auto planes = frustumPlanes(view.viewProj);
    const bool fog = camera.fogEnd > camera.fogStart;
    // Pixels covered by one unit at distance 1. At height 1080 and a field of view of 60 degrees
    // it is about 935, so radius 1 at distance 50 covers 18.7 pixels and gets detail 1.
    const float pixelsPerUnit =
        static_cast<float>(view.height) * 0.5f / std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    order_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        const glm::vec3 centre = (item.boundsMin + item.boundsMax) * 0.5f;
        const float radius = glm::length(item.boundsMax - centre);
        item.radius = radius;
        if (outside(planes, centre, radius) || (fog && item.distance - radius > camera.fogEnd))
            continue;
        // With the eye inside the sphere the full detail stays, and the division never meets a
        // distance of 0.
        if (item.distance > radius) {
            const float pixels = radius / item.distance * pixelsPerUnit;
            for (float below : coarserBelowPixels)
                item.detail += pixels < below ? 1 : 0;
        }
        item.fog = camera.fogFreeWithin(radius, item.distance)       ? FogMode::None
                   : camera.fogExactPerVertex(radius, item.distance) ? FogMode::PerVertex
                                                                     : FogMode::PerPixel;
        item.mesh = meshSlot(item.shape, item.detail);
        item.still = stillBatching_ && batch_->stored(item.member);
        // Nearest first: an object's far side, so that a wide one (the
        // ground) comes after what stands on it.
        const float depth = item.transparent ? 0.0f : item.distance + radius;
        if (item.still)
            batch_->draw(item.member, item.detail, stillGroup(item.texture, item.fog), depth);
        // Comes last in the loop, because the key reads the mesh, fog and still flag settled
        // above.
        order_.push_back({drawKey(item), depth, static_cast<std::uint32_t>(i)});
    }
    batch_->finishDraws();
    // The index keeps equal keys at equal depth in scene order.
    std::sort(order_.begin(), order_.end(), [](const Ordered& a, const Ordered& b) {
        if (a.key != b.key)
            return a.key < b.key;
        if (a.depth != b.depth)
            return a.depth < b.depth;
        return a.index < b.index;
    });
    const auto firstOf = [&](auto&& take) {
        return static_cast<std::size_t>(
            std::find_if(order_.begin(), order_.end(), [&](const Ordered& o) { return take(items_[o.index]); }) -
            order_.begin());
    };
    firstTransparent_ = firstOf([](const Item& item) { return item.transparent; });
    // Transparent items count as well, so without still items both positions are equal and the
    // still range is empty.
    firstStill_ = firstOf([](const Item& item) { return item.still || item.transparent; });

    instances_.clear();
    for (const Ordered& o : order_)
        instances_.push_back(items_[o.index].instance);
}

std::size_t RenderQueue::instancedCallsForStill() const
{
    // Few materials: a short list of those seen, and no allocation.
    std::array<std::uint64_t, 64> seen{};
    std::size_t distinct = 0, beyond = 0;
    for (std::size_t k = firstStill_; k < firstTransparent_; ++k) {
        // A copy with the still flag cleared gets the key it would have had as a moving item,
        // which tells materials apart.
        Item item = drawn(k);
        item.still = false;
        const std::uint64_t key = drawKey(item);
        // Only the filled part is searched. The unused entries are 0, which is also the valid key
        // of mesh 0 without texture or fog.
        if (std::find(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(distinct), key) !=
            seen.begin() + static_cast<std::ptrdiff_t>(distinct))
            continue;
        if (distinct < seen.size())
            seen[distinct++] = key;
        else
            ++beyond; // counted as its own call, which may count a material twice
    }
    return distinct + beyond;
}

} // namespace engine
