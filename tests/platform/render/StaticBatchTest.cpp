#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/IndexedMesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/StaticBatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::MeshRenderer;
using engine::PrimitiveShape;
using engine::RenderQueue;
using engine::StaticBatch;

// The still batch as the render queue drives it, on real scene objects: the
// camera at z = -5 looking along +z, 540x960, fog from 40 to 160.
class StaticBatchTest : public ::testing::Test {
protected:
    static constexpr int width = 540;
    static constexpr int height = 960;

    StaticBatchTest()
    {
        auto& eye = world().createObject("camera");
        eye.transform().setPosition({0, 0, -5});
        camera_ = eye.addComponent<engine::Camera>();
    }

    engine::World& world() { return engine_.world(); }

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

    void build()
    {
        queue_.collect(&world(), false);
        const RenderQueue::View view{*camera_, camera_->viewProjection(width, height), camera_->transform().position(),
                                     height};
        queue_.build(view, [](const std::shared_ptr<engine::Texture>&) { return 1u; });
    }

    void buildUntilStill()
    {
        for (int i = 0; i < StaticBatch::framesToJoin; ++i)
            build();
    }

    const RenderQueue::Item* drawnItem(const std::string& name) const
    {
        for (std::size_t k = 0; k < queue_.drawnCount(); ++k)
            if (queue_.drawn(k).renderer->sceneObject().name() == name)
                return &queue_.drawn(k);
        return nullptr;
    }

    // Where the objects the batch draws this frame stand, in drawing order.
    std::vector<glm::vec3> stillPositions() const
    {
        std::vector<glm::vec3> at;
        for (const StaticBatch::Listed& l : queue_.stillBatch().listed()) {
            auto* renderer = dynamic_cast<MeshRenderer*>(engine::HandleTable::resolve(l.renderer));
            EXPECT_NE(renderer, nullptr) << "a listed renderer that is gone";
            if (renderer)
                at.push_back(renderer->transform().position());
        }
        return at;
    }

    bool drawnStill(glm::vec3 position) const
    {
        const auto positions = stillPositions();
        return std::find(positions.begin(), positions.end(), position) != positions.end();
    }

    engine::Engine engine_;
    engine::Camera* camera_ = nullptr;
    RenderQueue queue_;
};

// Catches an object drawn from the batch before it has been still for
// framesToJoin frames, one that never joins, and one that stays in the
// batch (drawn where it was, or in its old colour) in the frame its look
// changes, for each kind of change; and one that does not join again once
// it is still again.
TEST_F(StaticBatchTest, JoinsOnceStillAndLeavesInTheFrameItsLookChanges)
{
    struct Case {
        const char* name;
        std::function<void(MeshRenderer&)> change;
    };
    const Case cases[] = {
        {"moved",
         [](MeshRenderer& r) {
             r.transform().setPosition({0.5f, 0, 10});
         }},
        {"turned",
         [](MeshRenderer& r) {
             r.transform().setEulerAngles({0, 30, 0});
         }},
        {"its parent moved",
         [](MeshRenderer& r) {
             r.transform().parent()->setPosition(r.transform().parent()->position() + glm::vec3(1));
         }},
        {"recoloured",
         [](MeshRenderer& r) {
             r.color = {0.2f, 0.9f, 0.3f, 1};
         }},
        {"unlit", [](MeshRenderer& r) { r.lit = false; }},
        {"reshaped", [](MeshRenderer& r) { r.setShape(PrimitiveShape::Sphere); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& parent = world().createObject("parent");
        MeshRenderer& r = add("piece", {0, 0, 10});
        r.transform().setParent(&parent.transform());
        auto& neighbour = add("neighbour", {2, 0, 10}).sceneObject();
        for (int i = 1; i < StaticBatch::framesToJoin; ++i) {
            build();
            ASSERT_FALSE(drawnItem("piece")->still) << "after " << i << " frames";
        }
        build();
        ASSERT_TRUE(drawnItem("piece")->still);
        const glm::vec3 before(drawnItem("piece")->instance.model[3]);
        EXPECT_TRUE(drawnStill(before));

        c.change(r);
        build();
        const RenderQueue::Item* item = drawnItem("piece");
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->still);
        EXPECT_LT(static_cast<std::size_t>(item - &queue_.drawn(0)), queue_.firstStill());
        EXPECT_EQ(item->instance.model, r.transform().localToWorldMatrix());
        EXPECT_EQ(item->instance.color, r.color);
        const glm::vec3 after(item->instance.model[3]);
        EXPECT_EQ(stillPositions(), std::vector<glm::vec3>{glm::vec3(2, 0, 10)}) << "only the neighbour";
        if (after != before) {
            EXPECT_FALSE(drawnStill(before));
        }
        buildUntilStill();
        EXPECT_TRUE(drawnItem("piece")->still);
        EXPECT_TRUE(drawnStill(after));
        world().destroyImmediate(parent);
        world().destroyImmediate(neighbour);
    }
}

// Catches a batch that draws other triangles than the instanced call would
// (a wrong mesh, detail or index offset, another object's matrix, colour or
// lighting on a vertex), for every shape at every detail.
TEST_F(StaticBatchTest, DrawsTheTrianglesOfTheChosenDetailWithTheObjectsInstance)
{
    const PrimitiveShape shapes[] = {PrimitiveShape::Box,   PrimitiveShape::RoundedBox, PrimitiveShape::Cylinder,
                                     PrimitiveShape::Cone,  PrimitiveShape::Sphere,     PrimitiveShape::Capsule,
                                     PrimitiveShape::Plane, PrimitiveShape::Quad};
    // Sizes on screen that pick details 0, 1 and 2 (see RenderQueue::coarserBelowPixels).
    const float scales[] = {4.0f, 0.3f, 0.08f};
    for (const PrimitiveShape shape : shapes) {
        for (int detail = 0; detail < engine::Mesh::detailLevels; ++detail) {
            SCOPED_TRACE(std::string(engine::Mesh::shapeName(shape)) + " detail " + std::to_string(detail));
            MeshRenderer& r = add("piece", {0.3f, 0.2f, 10}, glm::vec3(scales[detail]), shape);
            r.color = {0.9f, 0.5f, 0.1f, 1};
            r.transform().setEulerAngles({10, 20, 30});
            buildUntilStill();
            const RenderQueue::Item* item = drawnItem("piece");
            ASSERT_NE(item, nullptr);
            ASSERT_TRUE(item->still);
            ASSERT_EQ(item->detail, detail);
            const StaticBatch& batch = queue_.stillBatch();
            ASSERT_EQ(batch.draws().size(), 1u);
            const StaticBatch::Draw& draw = batch.draws()[0];
            const engine::IndexedMesh& mesh = queue_.indexedMesh(item->mesh);
            ASSERT_EQ(draw.indexCount, mesh.indices().size());
            for (std::size_t i = 0; i < draw.indexCount; ++i) {
                const StaticBatch::Vertex& v = batch.vertices()[batch.frameIndices()[draw.firstIndex + i]];
                const StaticBatch::Vertex expected =
                    StaticBatch::worldVertex(mesh.vertices()[mesh.indices()[i]], item->instance);
                ASSERT_EQ(v.position, expected.position) << "index " << i;
                ASSERT_EQ(v.normal, expected.normal) << "index " << i;
                ASSERT_EQ(v.uv, expected.uv) << "index " << i;
                ASSERT_EQ(v.color, item->instance.color) << "index " << i;
                ASSERT_EQ(v.lit, item->instance.lit) << "index " << i;
            }
            world().destroyImmediate(r.sceneObject());
        }
    }
}

// Catches a world vertex moved or turned otherwise than the mesh shader
// does it: the translation, rotation or scale left out of the position, a
// normal that is scaled along with the object (a squashed box would light
// like a tilted one), or one left unnormalised.
TEST_F(StaticBatchTest, WorldVerticesAreMovedAndTurnedAsTheShaderDoes)
{
    struct Case {
        const char* name;
        glm::vec3 position, eulerDegrees, scale;
        glm::vec3 corner, normal;                 // of the mesh
        glm::vec3 expectedCorner, expectedNormal; // in the world
    };
    const Case cases[] = {
        {"moved", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, {0, 1, 0}, {1.5f, 2.5f, 3.5f}, {0, 1, 0}},
        {"turned a quarter about y",
         {0, 0, 0},
         {0, 90, 0},
         {1, 1, 1},
         {0.5f, 0, 0},
         {1, 0, 0},
         {0, 0, -0.5f},
         {0, 0, -1}},
        {"stretched along x",
         {0, 0, 0},
         {0, 0, 0},
         {4, 1, 1},
         {0.5f, 0.5f, 0},
         {0.6f, 0.8f, 0},
         {2, 0.5f, 0},
         glm::normalize(glm::vec3(0.6f / 4.0f, 0.8f, 0))},
        {"flattened",
         {0, -1, 0},
         {0, 0, 0},
         {6, 0.5f, 5},
         {-0.5f, 0.5f, 0.5f},
         {0, 1, 0},
         {-3, -0.75f, 2.5f},
         {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneObject& object = world().createObject("piece");
        object.transform().setPosition(c.position);
        object.transform().setEulerAngles(c.eulerDegrees);
        object.transform().setLocalScale(c.scale);
        engine::MeshInstance instance;
        instance.model = object.transform().localToWorldMatrix();
        instance.color = {0.1f, 0.2f, 0.3f, 1};
        instance.lit = 0;
        engine::MeshVertex vertex;
        vertex.position = c.corner;
        vertex.normal = c.normal;
        vertex.uv = {0.25f, 0.75f};
        const StaticBatch::Vertex v = StaticBatch::worldVertex(vertex, instance);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(v.position[k], c.expectedCorner[k], 1e-5f) << "axis " << k;
            EXPECT_NEAR(v.normal[k], c.expectedNormal[k], 1e-5f) << "axis " << k;
        }
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-6f);
        EXPECT_EQ(v.uv, vertex.uv);
        EXPECT_EQ(v.color, instance.color);
        EXPECT_EQ(v.lit, 0.0f);
        world().destroyImmediate(object);
    }
}

// Catches a batch that draws a renderer that is gone (destroyed, disabled,
// on an inactive object, see-through now), and one that takes a renderer
// made in the same frame under a handle the batch knew for the old one as
// still already.
TEST_F(StaticBatchTest, LeavesWhatIsNoLongerCollected)
{
    struct Case {
        const char* name;
        std::function<void(MeshRenderer&)> remove;
    };
    engine::World* w = &world();
    const Case cases[] = {
        {"destroyed", [w](MeshRenderer& r) { w->destroyImmediate(r.sceneObject()); }},
        {"disabled", [](MeshRenderer& r) { r.setEnabled(false); }},
        {"inactive", [](MeshRenderer& r) { r.sceneObject().setActive(false); }},
        {"see-through", [](MeshRenderer& r) { r.color.a = 0.5f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshRenderer& r = add("piece", {0, 0, 10});
        buildUntilStill();
        ASSERT_TRUE(drawnStill({0, 0, 10}));
        c.remove(r);
        // A new renderer in the same frame, possibly under the old one's slot.
        add("newcomer", {0, 0, 10});
        build();
        EXPECT_TRUE(stillPositions().empty());
        EXPECT_FALSE(drawnItem("newcomer")->still);
        if (auto* old = world().find("piece"))
            world().destroyImmediate(*old);
        world().destroyImmediate(*world().find("newcomer"));
        build();
    }
}

// Catches still objects split into more calls than their programs and
// textures ask for, and a call that draws them farther first.
TEST_F(StaticBatchTest, OneCallPerFogKindNearestFirst)
{
    // Scene order is not depth order; the far ones are in the fog.
    const float zs[] = {30, 8, 20, 12, 120, 90, 25};
    for (const float z : zs)
        add("piece", {0, -1, z});
    add("road into the fog", {0, -2, 60}, {6, 0.5f, 140});
    buildUntilStill();
    const StaticBatch& batch = queue_.stillBatch();
    std::set<RenderQueue::FogMode> fogs;
    for (std::size_t k = 0; k < queue_.drawnCount(); ++k) {
        ASSERT_TRUE(queue_.drawn(k).still);
        fogs.insert(queue_.drawn(k).fog);
    }
    EXPECT_EQ(batch.draws().size(), fogs.size());
    std::set<std::uint64_t> groups;
    for (const StaticBatch::Draw& draw : batch.draws())
        EXPECT_TRUE(groups.insert(draw.group).second) << "a second call for one group";
    // Within each call the boxes come nearest first, and each object's
    // triangles lie inside its call.
    for (const StaticBatch::Draw& draw : batch.draws()) {
        float last = -1.0f;
        for (const StaticBatch::Listed& l : batch.listed()) {
            if (l.group != draw.group)
                continue;
            EXPECT_GE(l.frameFirst, draw.firstIndex);
            EXPECT_LE(l.frameFirst + l.indexCount, draw.firstIndex + draw.indexCount);
            const float z =
                dynamic_cast<MeshRenderer*>(engine::HandleTable::resolve(l.renderer))->transform().position().z;
            if (z == 60)
                continue; // the road: wide, so its far side decides
            EXPECT_GE(z, last);
            last = z;
        }
    }
}

// Catches a store rebuilt without the objects still in it, or with their
// old places in it, and dead vertices (of objects that moved or are gone)
// kept for good, once most of the store has left.
TEST_F(StaticBatchTest, RebuildingTheStoreKeepsWhatIsStill)
{
    std::vector<MeshRenderer*> movers;
    for (int i = 0; i < 200; ++i)
        movers.push_back(&add("mover", {static_cast<float>(i % 10) - 5, 0, 10 + static_cast<float>(i / 10)},
                              glm::vec3(0.4f), PrimitiveShape::Sphere));
    add("stays", {0, 3, 12}, glm::vec3(0.5f), PrimitiveShape::Sphere);
    buildUntilStill();
    const std::uint64_t generation = queue_.stillBatch().generation();
    EXPECT_EQ(queue_.stillBatch().storedCount(), movers.size() + 1);
    // Half of them move away, the other half are destroyed.
    for (std::size_t i = 0; i < movers.size(); ++i) {
        if (i % 2)
            movers[i]->transform().setPosition(movers[i]->transform().position() + glm::vec3(0, 0.1f, 0));
        else
            world().destroyImmediate(movers[i]->sceneObject());
    }
    build();
    EXPECT_GT(queue_.stillBatch().generation(), generation) << "the dead vertices were kept";
    EXPECT_EQ(queue_.stillBatch().storedCount(), 1u);
    EXPECT_EQ(stillPositions(), std::vector<glm::vec3>{glm::vec3(0, 3, 12)});
    EXPECT_TRUE(drawnItem("stays")->still);
    // The rebuilt store holds the object's vertices once.
    std::size_t carrying = 0;
    const glm::vec3 stayAt(drawnItem("stays")->instance.model[3]);
    for (const StaticBatch::Vertex& v : queue_.stillBatch().vertices())
        carrying += glm::length(v.position - stayAt) < 0.3f ? 1 : 0;
    std::size_t expected = 0;
    std::set<const engine::IndexedMesh*> meshes;
    for (int d = 0; d < engine::Mesh::detailLevels; ++d) {
        const engine::IndexedMesh* mesh = &queue_.indexedMesh(queue_.meshSlot(PrimitiveShape::Sphere, d));
        if (meshes.insert(mesh).second)
            expected += mesh->vertices().size();
    }
    EXPECT_EQ(carrying, expected);
}

// Catches the switch that turns batching off leaving objects in the batch.
TEST_F(StaticBatchTest, NothingIsStillWithBatchingOff)
{
    add("piece", {0, 0, 10});
    buildUntilStill();
    ASSERT_TRUE(drawnItem("piece")->still);
    queue_.setStillBatching(false);
    build();
    EXPECT_FALSE(drawnItem("piece")->still);
    EXPECT_TRUE(queue_.stillBatch().draws().empty());
    EXPECT_EQ(queue_.firstStill(), queue_.drawnCount());
}

} // namespace
