#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/IndexedMesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::MeshRenderer;
using engine::PrimitiveShape;
using engine::RenderQueue;
using FogMode = RenderQueue::FogMode;

// The camera stands at z = -5 looking along +z, 60 degrees high, in a
// 540x960 portrait view, with the default fog from 40 to 160.
class RenderQueueTest : public ::testing::Test {
protected:
    static constexpr int width = 540;
    static constexpr int height = 960;

    RenderQueueTest()
    {
        auto& eye = world().createObject("camera");
        eye.transform().setPosition({0, 0, -5});
        camera_ = eye.addComponent<engine::Camera>();
    }

    engine::World& world() { return engine_.world(); }
    engine::Camera& camera() { return *camera_; }

    MeshRenderer& add(const std::string& name, glm::vec3 position, glm::vec3 scale = glm::vec3(1.0f),
                      PrimitiveShape shape = PrimitiveShape::Box)
    {
        auto& object = world().createObject(name);
        object.transform().setPosition(position);
        object.transform().setLocalScale(scale);
        auto* renderer = object.addComponent<MeshRenderer>();
        renderer->setShape(shape);
        return *renderer;
    }

    // Collects and builds the frame; textures get ids in the order they are first seen.
    void build(int viewHeight = height, bool withColliders = false)
    {
        queue_.collect(&world(), withColliders);
        const RenderQueue::View view{camera(), camera().viewProjection(width, viewHeight),
                                     camera().transform().position(), viewHeight};
        queue_.build(view, [this](const std::shared_ptr<engine::Texture>& texture) {
            return textureIds_.emplace(texture.get(), static_cast<std::uint32_t>(textureIds_.size() + 1)).first->second;
        });
    }

    static const std::string& nameOf(const RenderQueue::Item& item) { return item.renderer->sceneObject().name(); }

    const RenderQueue::Item* drawnItem(const std::string& name) const
    {
        for (std::size_t k = 0; k < queue_.drawnCount(); ++k)
            if (nameOf(queue_.drawn(k)) == name)
                return &queue_.drawn(k);
        return nullptr;
    }

    std::vector<std::string> collectedNames() const
    {
        std::vector<std::string> names;
        for (const MeshRenderer* r : queue_.renderers())
            names.push_back(r->sceneObject().name());
        return names;
    }

    engine::Engine engine_;
    engine::Camera* camera_ = nullptr;
    RenderQueue queue_;
    std::map<const engine::Texture*, std::uint32_t> textureIds_;
};

// Catches culling by the centre alone (an object half in view vanishes),
// a fog cull that ignores the object's size or applies with fog off, a
// frustum that keeps what is behind the eye, and culled objects dropped
// from the items that the blob shadows still need.
TEST_F(RenderQueueTest, CullsWhatCannotBeSeen)
{
    struct Case {
        const char* name;
        glm::vec3 position, scale;
        bool drawnWithFog, drawnWithoutFog;
    };
    // At z = 10 (15 ahead) the view reaches about 4.9 to each side.
    const Case cases[] = {
        {"ahead", {0, 0, 10}, glm::vec3(1), true, true},
        {"behind the eye", {0, 0, -15}, glm::vec3(1), false, false},
        {"far to the right", {30, 0, 10}, glm::vec3(1), false, false},
        {"centre outside, edge inside", {-5.5f, 0, 10}, glm::vec3(2), true, true},
        {"beyond the fog's end", {0, 0, 200}, glm::vec3(1), false, true},
        {"centre beyond the fog, near side in it", {0, 0, 200}, glm::vec3(100), true, true},
    };
    for (const Case& c : cases)
        add(c.name, c.position, c.scale);
    for (bool fog : {true, false}) {
        SCOPED_TRACE(fog ? "fog on" : "fog off");
        camera().fogEnd = fog ? 160.0f : 0.0f;
        build();
        EXPECT_EQ(queue_.items().size(), std::size(cases));
        for (const Case& c : cases)
            EXPECT_EQ(drawnItem(c.name) != nullptr, fog ? c.drawnWithFog : c.drawnWithoutFog) << c.name;
    }
}

// Catches the detail thresholds turned round or moved, a detail that
// ignores the view's height in pixels, and a drawn mesh slot that is not
// the shape's own at that detail.
TEST_F(RenderQueueTest, DetailFollowsTheSizeOnScreen)
{
    struct Case {
        const char* name;
        float distance; // from the eye to the centre
        float scale;
        int viewHeight;
        int detail;
    };
    // A unit sphere's bounds reach 0.87 from its centre: about 720 / distance
    // pixels of radius at 960 pixels high, half that at 480.
    const Case cases[] = {
        {"near", 10, 1, 960, 0},
        {"just over 24 pixels", 29, 1, 960, 0},
        {"just under 24 pixels", 31, 1, 960, 1},
        {"under 24 on a lower view", 20, 1, 480, 1},
        {"just over 8 pixels", 89, 1, 960, 1},
        {"under 8 pixels", 95, 1, 960, 2},
    };
    camera().fogEnd = 0.0f; // nothing fogged away
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& object = add(c.name, {0, 0, c.distance - 5}, glm::vec3(c.scale), PrimitiveShape::Sphere).sceneObject();
        build(c.viewHeight);
        const RenderQueue::Item* item = drawnItem(c.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->detail, c.detail);
        EXPECT_EQ(item->mesh, queue_.meshSlot(PrimitiveShape::Sphere, c.detail));
        world().destroyImmediate(object);
    }
}

// Catches shapes that look the same at every detail (a box) drawn from
// separate slots, which splits their draw calls, and a sphere whose
// coarser meshes are folded into its finest one.
TEST_F(RenderQueueTest, MeshSlotsAreSharedOnlyByEqualMeshes)
{
    for (std::size_t s = 0; s < RenderQueue::meshSlots; ++s) {
        const auto shape = static_cast<PrimitiveShape>(s / engine::Mesh::detailLevels);
        const int detail = static_cast<int>(s % engine::Mesh::detailLevels);
        const std::size_t slot = queue_.meshSlot(shape, detail);
        SCOPED_TRACE(s);
        ASSERT_LE(slot, s);
        EXPECT_EQ(queue_.aliasOf(slot), slot);
        const auto mine = engine::IndexedMesh::fromMesh(engine::Mesh::primitive(shape, detail));
        const auto theirs = engine::IndexedMesh::fromMesh(
            engine::Mesh::primitive(static_cast<PrimitiveShape>(slot / engine::Mesh::detailLevels),
                                    static_cast<int>(slot % engine::Mesh::detailLevels)));
        EXPECT_TRUE(mine == theirs);
    }
    EXPECT_EQ(queue_.meshSlot(PrimitiveShape::Box, 2), queue_.meshSlot(PrimitiveShape::Box, 0));
    EXPECT_NE(queue_.meshSlot(PrimitiveShape::Sphere, 1), queue_.meshSlot(PrimitiveShape::Sphere, 0));
}

// Catches the fog kinds handed to the wrong objects: fog work for an
// object wholly short of the fog or with fog off, per-vertex fog on an
// object that reaches around the eye, and no fog at all on a far one.
TEST_F(RenderQueueTest, FogKindFitsTheObject)
{
    struct Case {
        const char* name;
        glm::vec3 position, scale;
        bool fog;
        FogMode expected;
    };
    const Case cases[] = {
        {"short of the fog", {0, 0, 10}, glm::vec3(1), true, FogMode::None},
        {"small and far", {0, 0, 80}, glm::vec3(1), true, FogMode::PerVertex},
        {"a road from the eye into the fog", {0, -1, 60}, {6, 0.5f, 140}, true, FogMode::PerPixel},
        {"far, fog off", {0, 0, 80}, glm::vec3(1), false, FogMode::None},
        {"a road, fog off", {0, -1, 60}, {6, 0.5f, 140}, false, FogMode::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& object = add(c.name, c.position, c.scale).sceneObject();
        camera().fogEnd = c.fog ? 160.0f : 0.0f;
        build();
        const RenderQueue::Item* item = drawnItem(c.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->fog, c.expected);
        world().destroyImmediate(object);
    }
}

// Catches a drawing order that splits a material's objects into several
// runs (more draw calls; lit and unlit ones share a call, since lighting
// comes with the instance), that groups objects of different mesh, texture
// or fog kind into one call, that draws a material's objects farthest first
// (more overdraw), that draws see-through objects among the solid ones or
// nearest first, and instances that do not follow the drawing order.
TEST_F(RenderQueueTest, DrawingOrderGroupsMaterialsNearestFirstAndSeeThroughBackToFront)
{
    TempFolder root;
    std::string error;
    for (const char* name : {"red", "blue"}) {
        std::vector<std::uint8_t> pixels(16 * 4, 255);
        ASSERT_TRUE(engine::Texture::writePng(root / (std::string(name) + ".png"), 4, 4, pixels, error)) << error;
    }
    engine::Resources::resetRoots();
    engine::Resources::addRoot(root.path());

    struct Case {
        const char* name;
        glm::vec3 position;
        PrimitiveShape shape;
        const char* texture; // "" none
        bool lit;
        float alpha;
    };
    // Scene order mixes every kind; "far box" is in the fog, the rest short of it.
    const Case cases[] = {
        {"box 1", {0, 0, 10}, PrimitiveShape::Box, "", true, 1},
        {"sphere 1", {1, 0, 10}, PrimitiveShape::Sphere, "", true, 1},
        {"near glass", {0, 1, 6}, PrimitiveShape::Box, "", true, 0.5f},
        {"red box 1", {-1, 0, 10}, PrimitiveShape::Box, "red", true, 1},
        {"unlit box", {2, 0, 10}, PrimitiveShape::Box, "", false, 1},
        {"far glass", {0, 1, 30}, PrimitiveShape::Sphere, "", true, 0.5f},
        {"blue box", {-2, 0, 10}, PrimitiveShape::Box, "blue", true, 1},
        {"box 2", {0, 2, 12}, PrimitiveShape::Box, "", true, 1},
        {"near box late in the scene", {0, -2, 8}, PrimitiveShape::Box, "", true, 1},
        {"far box", {0, 0, 80}, PrimitiveShape::Box, "", true, 1},
        {"red box 2", {1, 2, 12}, PrimitiveShape::Box, "red", true, 1},
        {"middle glass", {1, 1, 15}, PrimitiveShape::Cone, "", true, 0.5f},
        {"sphere 2", {-1, 2, 12}, PrimitiveShape::Sphere, "", true, 1},
    };
    std::map<std::string, std::size_t> sceneIndex;
    std::map<std::string, const Case*> byName;
    for (const Case& c : cases) {
        MeshRenderer& r = add(c.name, c.position, glm::vec3(1), c.shape);
        if (*c.texture)
            r.setTexturePath(c.texture);
        r.lit = c.lit;
        r.color.a = c.alpha;
        sceneIndex[c.name] = sceneIndex.size();
        byName[c.name] = &c;
    }
    build();
    engine::Resources::resetRoots();
    ASSERT_EQ(queue_.drawnCount(), std::size(cases));

    // The material as the scene describes it, independent of the queue.
    auto material = [&](const RenderQueue::Item& item) {
        const Case& c = *byName.at(nameOf(item));
        const bool far = c.position.z > 40;
        return std::string(c.shape == PrimitiveShape::Box ? "box" : "other") + "/" + c.texture + "/" +
               (far ? "fogged" : "clear");
    };
    const std::size_t solids = queue_.firstTransparent();
    EXPECT_EQ(solids, std::size(cases) - 3);
    std::set<std::string> finished;
    for (std::size_t k = 0; k < queue_.drawnCount(); ++k) {
        const RenderQueue::Item& item = queue_.drawn(k);
        SCOPED_TRACE(nameOf(item));
        EXPECT_EQ(item.transparent, k >= solids);
        const glm::vec3 at(queue_.instances()[k].model[3]);
        EXPECT_EQ(at, byName.at(nameOf(item))->position);
        EXPECT_EQ(queue_.instances()[k].lit, byName.at(nameOf(item))->lit ? 1.0f : 0.0f);
        if (k == 0)
            continue;
        const RenderQueue::Item& before = queue_.drawn(k - 1);
        if (k < solids) {
            const bool same = material(before) == material(item);
            EXPECT_EQ(RenderQueue::sameMaterial(before, item), same);
            if (same) {
                const float depthBefore = before.distance + before.radius, depth = item.distance + item.radius;
                EXPECT_LE(depthBefore, depth);
                if (depthBefore == depth) {
                    EXPECT_LT(sceneIndex[nameOf(before)], sceneIndex[nameOf(item)]);
                }
            } else {
                finished.insert(material(before));
                EXPECT_EQ(finished.count(material(item)), 0u) << "a second run of " << material(item);
            }
        } else if (k > solids) {
            EXPECT_GT(before.distance, item.distance);
        }
    }
    EXPECT_EQ(finished.size(), 4u); // five solid materials, so four changes
}

// Catches the scene walk taking objects that are inactive (or under an
// inactive parent), disabled renderers and objects destroyed this frame,
// losing children or scene order, and colliders gathered when the
// wireframes are off.
TEST_F(RenderQueueTest, CollectsWhatIsActiveInSceneOrder)
{
    add("first", {0, 0, 10});
    auto& parent = add("parent", {0, 0, 10}).sceneObject();
    auto& child = world().createObject("child", &parent);
    child.addComponent<MeshRenderer>();
    auto& off = add("off", {0, 0, 10}).sceneObject();
    world().createObject("under off", &off).addComponent<MeshRenderer>();
    off.setActive(false);
    add("disabled", {0, 0, 10}).setEnabled(false);
    world().destroy(add("dying", {0, 0, 10}).sceneObject());
    add("last", {0, 0, 10});
    world().createObject("sparks").addComponent<engine::ParticleEmitter>();
    world().createObject("wall").addComponent<engine::BoxCollider>();

    build(height, false);
    EXPECT_EQ(collectedNames(), (std::vector<std::string>{"first", "parent", "child", "last"}));
    EXPECT_EQ(queue_.emitters().size(), 1u);
    EXPECT_TRUE(queue_.colliders().empty());
    build(height, true);
    EXPECT_EQ(queue_.colliders().size(), 1u);
    queue_.collect(nullptr, true);
    EXPECT_TRUE(queue_.renderers().empty() && queue_.emitters().empty() && queue_.colliders().empty());
}

} // namespace
