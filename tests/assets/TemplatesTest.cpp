// The game's templates and the game scene as a level designer leaves them:
// read through the real loader with every component the game registers, and
// checked for what the game relies on but the loader cannot know (children
// by name, references that must be set, the shape of the finale, a racing
// line that is really clear).

#include "platform/anim/AnimComponents.h"
#include "support/LogCapture.h"

#include "framework/common/GameXmlLoader.h"
#include "framework/common/LevelData.h"
#include "framework/ui/ViewComponents.h"
#include "game/BorderTrigger.h"
#include "game/BrakeRoad.h"
#include "game/ChangePizzaNumber.h"
#include "game/EndLineTrigger.h"
#include "game/FlyFist.h"
#include "game/GameManager.h"
#include "game/GameComponents.h"
#include "game/Level.h"
#include "game/PanDevice.h"
#include "game/PickedPizza.h"
#include "game/Player.h"
#include "game/PropTrigger.h"
#include "game/ResultTable.h"
#include "game/RoadBlockTrigger.h"
#include "game/RoadDown.h"
#include "game/SpeedUpRoad.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioComponents.h"
#include "platform/canvas/CanvasComponents.h"
#include "platform/canvas/CanvasText.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderComponents.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"
#include "platform/ui/UiComponents.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr float step = 0.02f;

const std::filesystem::path resourceRoot = std::filesystem::path(CRUST_SOURCE_DIR) / "assets" / "Resources";

// A box in world axes.
struct Box {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    bool overlaps(const Box& o, float margin = 0.0f) const
    {
        for (int i = 0; i < 3; ++i) {
            if (max[i] + margin <= o.min[i] || o.max[i] + margin <= min[i])
                return false;
        }
        return true;
    }
    bool containsXZ(glm::vec3 p, float margin = 0.0f) const
    {
        return p.x > min.x - margin && p.x < max.x + margin && p.z > min.z - margin && p.z < max.z + margin;
    }
};

Box worldBox(const engine::BoxCollider& box)
{
    const glm::mat4 m = box.sceneObject().transform().localToWorldMatrix();
    Box b{glm::vec3(1e30f), glm::vec3(-1e30f)};
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner =
            box.center() +
            box.size() * 0.5f * glm::vec3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
        const glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1.0f));
        b.min = glm::min(b.min, w);
        b.max = glm::max(b.max, w);
    }
    return b;
}

std::string typeOf(const engine::Template::ComponentNode& c)
{
    return static_cast<const engine::ComponentRegistry::TypeInfo*>(c.typeInfo)->name;
}

const engine::Template::ComponentNode* componentOf(const engine::Template::Node& node, const std::string& type)
{
    for (const auto& c : node.components) {
        if (typeOf(c) == type)
            return &c;
    }
    return nullptr;
}

const engine::FieldValue* fieldOf(const engine::Template::ComponentNode& c, const std::string& name)
{
    for (const auto& f : c.fields) {
        if (static_cast<const engine::ComponentRegistry::FieldInfo*>(f.fieldInfo)->name == name)
            return &f.value;
    }
    return nullptr;
}

bool isDescendantOf(const engine::SceneObject* o, const engine::SceneObject* ancestor)
{
    for (const engine::SceneObject* at = o ? o->parent() : nullptr; at; at = at->parent()) {
        if (at == ancestor)
            return true;
    }
    return false;
}

// The engine with physics and every component the game registers, reading
// the game's own resources.
class GameTemplates : public ::testing::Test {
protected:
    engine::Engine engine;
    engine::PhysicsWorld physics;

    GameTemplates()
    {
        engine.addSystem(physics);
        engine::registerPhysicsComponents();
        engine::registerAudioComponents();
        engine::registerRenderComponents();
        engine::registerAnimComponents();
        engine::registerUiComponents();
        engine::registerCanvasComponents();
        qvo::UI::registerViewComponents();
        registerGameComponents();
        engine::Resources::resetRoots();
        engine::Resources::setRoots({resourceRoot});
    }
    ~GameTemplates() override
    {
        engine.world().destroyAllExceptKept();
        engine.removeSystem(physics);
        engine::Resources::resetRoots();
    }

    engine::World& world() { return engine.world(); }

    // The template at `path`, instantiated (creation hooks only: no frame
    // runs); nullptr, with the test failed, when it does not load.
    engine::SceneObject* place(const std::string& path)
    {
        LogCapture log;
        auto asset = engine::Resources::load<engine::Template>(path);
        EXPECT_NE(asset, nullptr) << path << ": " << (log.lines().empty() ? "" : log.lines().front().second);
        return asset ? asset->instantiate(world()) : nullptr;
    }

    void run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            engine.runFrame(step);
    }
};

// Catches a template of the run that the loader refuses: a misspelt field
// or component, a broken animator clip, a reference to a child that was
// renamed, a nested template that moved.
TEST_F(GameTemplates, EveryTemplateOfTheRunAndTheSceneLoad)
{
    std::vector<std::string> paths;
    for (const char* folder : {"player", "prop", "effect", "level", "track", "table"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(resourceRoot / "Prefabs" / folder)) {
            if (entry.path().extension() == ".template") {
                std::string p =
                    std::filesystem::relative(entry.path(), resourceRoot).replace_extension().generic_string();
                paths.push_back(p);
            }
        }
    }
    ASSERT_GE(paths.size(), 10u) << "the run's templates are missing";
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        LogCapture log;
        EXPECT_NE(engine::Resources::load<engine::Template>(path), nullptr);
        EXPECT_TRUE(log.of(engine::LogLevel::Error).empty()) << log.of(engine::LogLevel::Error).front();
    }
    LogCapture log;
    EXPECT_NE(engine::Resources::load<engine::SceneAsset>("Scenes/Game"), nullptr);
    EXPECT_TRUE(log.of(engine::LogLevel::Error).empty()) << log.of(engine::LogLevel::Error).front();
}

// Catches a game scene whose game manager is not on the camera (the rig
// would move the wrong object), a missing view manager, light or music
// source, and a camera placed so that the chase offset the rig measures at
// the start is not behind and above the courier, looking at it.
TEST_F(GameTemplates, GameSceneCarriesTheRunAndAChaseCamera)
{
    auto scene = engine::Resources::load<engine::SceneAsset>("Scenes/Game");
    ASSERT_NE(scene, nullptr);
    const engine::Template::Node* camera = nullptr;
    int managers = 0, viewManagers = 0, lights = 0;
    for (const auto& node : scene->nodes()) {
        if (componentOf(node, "GameManager")) {
            ++managers;
            camera = &node;
        }
        viewManagers += componentOf(node, "UIManager") != nullptr;
        lights += componentOf(node, "Light") != nullptr;
    }
    EXPECT_EQ(managers, 1);
    EXPECT_EQ(viewManagers, 1);
    EXPECT_EQ(lights, 1);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->parent, -1) << "the rig moves the manager's object, so it must stand on its own";
    const auto* cam = componentOf(*camera, "Camera");
    ASSERT_NE(cam, nullptr) << "the game manager must sit on the camera's object";
    EXPECT_NE(componentOf(*camera, "AudioSource"), nullptr) << "the music plays on the camera's audio source";
    EXPECT_EQ(componentOf(*camera, "UIManager"), nullptr) << "the view manager lives on an object of its own";
    const auto* fogStart = fieldOf(*cam, "fogStart");
    const auto* fogEnd = fieldOf(*cam, "fogEnd");
    ASSERT_TRUE(fogStart && fogEnd);
    EXPECT_LT(std::get<float>(*fogStart), std::get<float>(*fogEnd)) << "fog must be on";

    auto player = engine::Resources::load<engine::Template>("Prefabs/player/player");
    ASSERT_NE(player, nullptr);
    const auto& courier = player->nodes().front();
    const glm::vec3 offset = glm::inverse(courier.rotation) * (camera->position - courier.position);
    EXPECT_GT(offset.y, 2.0f) << "above the courier";
    EXPECT_LT(offset.z, -4.0f) << "behind the courier";
    EXPECT_LT(std::abs(offset.x), 0.5f) << "straight behind";
    const glm::vec3 forward = camera->rotation * glm::vec3(0, 0, 1);
    const glm::vec3 toCourier = glm::normalize(courier.position - camera->position);
    EXPECT_GT(glm::dot(forward, toCourier), std::cos(glm::radians(10.0f))) << "looking at the courier";
}

// Catches a player template the run cannot use: no speed (it would stand
// still), no "FixPoint", an edge-check point that is missing, is the root or
// has no collider, a body collider that would sink through the road once
// gravity is on or that starts inside it, a tower that would rest inside
// the body, and a rigid body that falls before the run ends.
TEST_F(GameTemplates, PlayerCarriesWhatTheRunNeeds)
{
    engine::SceneObject* p = place("Prefabs/player/player");
    ASSERT_NE(p, nullptr);
    const auto* player = p->getComponent<Player>();
    ASSERT_NE(player, nullptr);
    EXPECT_GT(player->mUseSpeed, 0.0f);

    engine::SceneObject* fix = p->find("FixPoint");
    ASSERT_NE(fix, nullptr);
    EXPECT_EQ(fix->parent(), p) << "FixPoint is a direct child";

    engine::SceneObject* edge = player->mCheckEdge.get();
    ASSERT_NE(edge, nullptr) << "mCheckEdge is not set";
    EXPECT_TRUE(isDescendantOf(edge, p)) << "the edge-check point must be a child of the player";
    const auto* edgeBox = edge->getComponent<engine::BoxCollider>();
    ASSERT_NE(edgeBox, nullptr) << "the borders see the edge-check point only through its collider";
    EXPECT_TRUE(edgeBox->isTrigger()) << "a solid edge box would change the body's shape";

    const auto* body = p->getComponent<engine::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->useGravity());
    const auto* bodyBox = p->getComponent<engine::BoxCollider>();
    ASSERT_NE(bodyBox, nullptr);
    EXPECT_FALSE(bodyBox->isTrigger()) << "with gravity on, a trigger-only body falls through the road";
    const Box b = worldBox(*bodyBox);
    EXPECT_GT(b.min.y, 0.0f) << "the body must start clear of the road surface (y 0)";

    auto pizza = engine::Resources::load<engine::Template>("Prefabs/prop/pisa");
    ASSERT_NE(pizza, nullptr);
    engine::SceneObject* pz = pizza->instantiate(world());
    const Box pizzaBox = worldBox(*pz->getComponent<engine::BoxCollider>());
    EXPECT_GT(fix->transform().position().y - (pizzaBox.max.y - pizzaBox.min.y) * 0.5f, b.max.y)
        << "the bottom pizza would sit inside the body and be picked up again";
}

// Catches a drift or fall clip that does not show (a track naming a child
// that is not there, a transition on a misspelt bool) and a clip that plays
// without its bool.
TEST_F(GameTemplates, PlayerAnimatorShowsTheDriftAndTheFall)
{
    struct Case {
        const char* parameter;
        float seconds;
        float minDegrees;
    };
    for (const Case c : {Case{nullptr, 0.5f, 0.0f}, Case{"isDrift", 0.5f, 20.0f}, Case{"isDead", 1.0f, 60.0f}}) {
        SCOPED_TRACE(c.parameter ? c.parameter : "riding");
        engine::SceneObject* p = place("Prefabs/player/player");
        ASSERT_NE(p, nullptr);
        auto* animator = p->getComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_TRUE(animator->hasParameter("isDrift"));
        EXPECT_TRUE(animator->hasParameter("isDead"));
        engine::SceneObject* model = p->find("Body");
        ASSERT_NE(model, nullptr);
        animator->update(0.1f);
        if (c.parameter)
            animator->setBool(c.parameter, true);
        for (float t = 0.0f; t < c.seconds; t += step)
            animator->update(step);
        const float degrees = glm::degrees(glm::angle(model->transform().localRotation()));
        if (c.parameter)
            EXPECT_GT(degrees, c.minDegrees);
        else
            EXPECT_LT(degrees, 5.0f) << "riding must not look like a drift or a fall";
        EXPECT_EQ(p->transform().localPosition(), glm::vec3(0.0f)) << "the animator must leave the root to the game";
        world().destroyImmediate(*p);
    }
}

// Catches a pizza template without what the stack and the delivery use
// ("pisa 1" under the root, its animator stored disabled), a pizza that is
// solid or falls on the track, and a landing bounce that leaves the pizza
// squashed or moved off its point.
TEST_F(GameTemplates, PizzaIsATriggerWithADisabledLandingBounce)
{
    engine::SceneObject* pz = place("Prefabs/prop/pisa");
    ASSERT_NE(pz, nullptr);
    EXPECT_NE(pz->getComponent<PickedPizza>(), nullptr);
    const auto* body = pz->getComponent<engine::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->useGravity());
    const auto* box = pz->getComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());

    engine::SceneObject* model = pz->find("pisa 1");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->parent(), pz);
    auto* bounce = model->getComponent<engine::Animator>();
    ASSERT_NE(bounce, nullptr);
    EXPECT_FALSE(bounce->enabled()) << "it must wait for the landing";

    bounce->setEnabled(true);
    float lowest = 1.0f;
    for (float t = 0.0f; t < 1.0f; t += step) {
        bounce->update(step);
        lowest = std::min(lowest, model->transform().localScale().y);
    }
    EXPECT_LT(lowest, 0.8f) << "no visible bounce";
    const glm::vec3 scale = model->transform().localScale();
    const glm::vec3 at = model->transform().localPosition();
    EXPECT_NEAR(scale.x, 1.0f, 1e-4f);
    EXPECT_NEAR(scale.y, 1.0f, 1e-4f);
    EXPECT_NEAR(glm::length(at), 0.0f, 1e-4f);
}

// Catches confetti that never bursts or keeps bursting over every table for
// the rest of the finale.
TEST_F(GameTemplates, ConfettiBurstsOnceAndIsGone)
{
    for (const char* path : {"Prefabs/effect/ConfettiBlast0", "Prefabs/effect/ConfettiBlast1"}) {
        SCOPED_TRACE(path);
        engine::SceneObject* blast = place(path);
        ASSERT_NE(blast, nullptr);
        const auto* emitter = blast->getComponent<engine::ParticleEmitter>();
        ASSERT_NE(emitter, nullptr);
        run(1);
        EXPECT_FALSE(emitter->particles().empty());
        run(static_cast<int>(3.0f / step));
        EXPECT_TRUE(emitter->particles().empty());
        world().destroyImmediate(*blast);
    }
}

// Level 10, built by hand object by object (the one level that uses every
// kind of prop), as the game builds it, with its parts gathered by kind.
class HandBuiltLevel : public GameTemplates {
protected:
    engine::SceneObject* root = nullptr;
    Level* level = nullptr;

    void SetUp() override
    {
        root = place("Prefabs/level/level10");
        ASSERT_NE(root, nullptr);
        level = root->getComponent<Level>();
        ASSERT_NE(level, nullptr);
    }

    template <class T>
    std::vector<T*> all() const
    {
        return root->getComponentsInChildren<T>(true);
    }

    // Every static solid box of the level: the surfaces the courier rides on.
    std::vector<Box> surfaces() const
    {
        std::vector<Box> out;
        for (auto* box : all<engine::BoxCollider>()) {
            if (!box->isTrigger() && !box->attachedRigidBody())
                out.push_back(worldBox(*box));
        }
        return out;
    }
};

// Catches a level without one of the kinds of prop the game has, so that
// kind would go untried, and a prop whose trigger box is missing, solid, or
// not on the prop's own object (the component would never hear a contact).
TEST_F(HandBuiltLevel, UsesEveryPropKindEachWithItsOwnTrigger)
{
    std::map<std::string, std::vector<engine::SceneObject*>> byKind;
    auto gather = [&](const std::string& kind, auto components) {
        for (auto* c : components)
            byKind[kind].push_back(&c->sceneObject());
    };
    gather("BrakeRoad", all<BrakeRoad>());
    gather("SpeedUpRoad", all<SpeedUpRoad>());
    gather("ChangePizzaNumber", all<ChangePizzaNumber>());
    gather("FlyFist", all<FlyFist>());
    gather("RoadDown", all<RoadDown>());
    gather("BorderTrigger", all<BorderTrigger>());
    gather("RoadBlockTrigger", all<RoadBlockTrigger>());
    gather("EndLineTrigger", all<EndLineTrigger>());
    gather("PanDevice", all<PanDevice>());
    gather("PickedPizza", all<PickedPizza>());
    for (const auto& [kind, objects] : byKind) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(objects.empty());
        if (kind == "PanDevice")
            continue;
        for (engine::SceneObject* o : objects) {
            SCOPED_TRACE(o->name());
            const auto* box = o->getComponent<engine::BoxCollider>();
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isTrigger());
            EXPECT_EQ(box->enabled(), kind != "RoadDown") << "only a road-down's hole starts switched off";
        }
    }
    int adding = 0, removing = 0;
    for (auto* gate : all<ChangePizzaNumber>())
        (gate->mChangeNumber > 0 ? adding : removing) += 1;
    EXPECT_GT(adding, 0);
    EXPECT_GT(removing, 0);
    for (auto* pan : all<PanDevice>()) {
        SCOPED_TRACE(pan->sceneObject().name());
        EXPECT_NE(pan->sceneObject().getComponent<RoadBlockTrigger>(), nullptr)
            << "a moving obstacle that does nothing";
        if (pan->moveType == PanDeviceMoveType_variable) {
            EXPECT_GT(pan->displace, 0.0f);
        }
    }
}

// Catches a gate whose sign shows another number than the one it applies
// (a placement that overrode one and not the other).
TEST_F(HandBuiltLevel, EveryGateShowsTheCountItApplies)
{
    for (auto* gate : all<ChangePizzaNumber>()) {
        SCOPED_TRACE(gate->sceneObject().name());
        const auto labels = gate->sceneObject().getComponentsInChildren<engine::CanvasText>(true);
        ASSERT_EQ(labels.size(), 1u);
        const int n = gate->mChangeNumber;
        EXPECT_EQ(labels.front()->text, (n > 0 ? "+" : "") + std::to_string(n));
    }
}

// Catches a road-down section that cannot fall (no body, gravity already on,
// or resting on a road piece or touching one) and one with no solid floor
// until it falls.
TEST_F(HandBuiltLevel, RoadDownSectionsHangFreeUntilTheyFall)
{
    const auto roadDowns = all<RoadDown>();
    ASSERT_FALSE(roadDowns.empty());
    const std::vector<Box> still = surfaces();
    for (auto* rd : roadDowns) {
        SCOPED_TRACE(rd->sceneObject().name());
        engine::SceneObject* section = rd->mDownTf.get();
        ASSERT_NE(section, nullptr) << "mDownTf is not set";
        const auto* body = section->getComponent<engine::RigidBody>();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->useGravity());
        EXPECT_EQ(section->transform().localScale(), glm::vec3(1.0f))
            << "the level tweens the section's scale to 1 as it falls: size its children instead";
        const auto* floor = section->getComponent<engine::BoxCollider>();
        ASSERT_NE(floor, nullptr);
        EXPECT_FALSE(floor->isTrigger());
        const Box s = worldBox(*floor);
        for (const Box& other : still)
            EXPECT_FALSE(s.overlaps(other, 0.01f)) << "something holds the section up";
    }
}

// Catches delivery tables the finale cannot use, on every level of the
// level table, hand-built or sketched: a table missing from mResultTableLs
// (it would never rise), points that are not the table's direct children, a
// missing confetti point, tables out of the guide's order or off its path
// (their pizzas would never drop), tables rising by different heights
// (pizzas land at the first table's rise), a table that does not come up
// level with the floor, one that bobs through its pizzas while the guide is
// near (the level sets it rising every step; it snaps back only once more
// than 0.5 above its top), confetti points that are still under the floor
// when the table takes them (as it wakes), and a guide that comes within
// the drop distance of any point before the player template's drift has
// handed the stack over.
TEST_F(GameTemplates, DeliveryTablesLineTheGuidesPathOnEveryLevel)
{
    std::map<int, qvo::Common::LevelData> rows;
    ASSERT_TRUE(qvo::Common::GameXmlLoader::parserLevelData(rows));
    ASSERT_FALSE(rows.empty());
    engine::SceneObject* courier = place("Prefabs/player/player");
    ASSERT_NE(courier, nullptr);
    const float driftTime = courier->getComponent<Player>()->mDriftTime;
    for (const auto& [id, row] : rows) {
        SCOPED_TRACE(row.mPrefab);
        engine::SceneObject* root = place(row.mPrefab);
        ASSERT_NE(root, nullptr);
        const Level* level = root->getComponent<Level>();
        ASSERT_NE(level, nullptr);
        const auto tables = root->getComponentsInChildren<ResultTable>(true);
        ASSERT_FALSE(tables.empty());
        std::set<const ResultTable*> listed;
        for (const auto& t : level->mResultTableLs) {
            ASSERT_NE(t.get(), nullptr) << "mResultTableLs names an object without a ResultTable";
            EXPECT_TRUE(listed.insert(t.get()).second) << t->sceneObject().name() << " is listed twice";
        }
        for (const ResultTable* t : tables)
            EXPECT_TRUE(listed.count(t)) << t->sceneObject().name() << " is not in mResultTableLs";

        engine::SceneObject* follow = level->mEndFollowPoint.get();
        ASSERT_NE(follow, nullptr);
        ASSERT_NE(follow->parent(), nullptr) << "the delivered pizzas take the rotation of the guide's parent";
        ASSERT_NE(level->mDriftEndTf.get(), nullptr);
        const glm::vec3 start = follow->transform().position();
        const glm::vec3 dir = glm::normalize(follow->transform().rotation() * level->mMoveDir);
        const glm::vec2 way = glm::normalize(glm::vec2(dir.x, dir.z));
        const float floorY = level->mDriftEndTf->transform().position().y;

        float lastAlong = -1e30f;
        // How far the guide travels before its first drop.
        float firstDrop = 1e30f;
        const float rise = level->mResultTableLs.front()->mUpDistance;
        for (const auto& ref : level->mResultTableLs) {
            const ResultTable* t = ref.get();
            SCOPED_TRACE(t->sceneObject().name());
            EXPECT_FLOAT_EQ(t->mUpDistance, rise);
            EXPECT_NEAR(t->transform().position().y + t->mUpDistance, floorY, 0.01f);
            EXPECT_GT(t->mUpSpeed * step, 0.5f) << "a risen table bobs up to 0.5 while the guide is near";
            ASSERT_EQ(t->mPizzaPointLs.size(), 2u);
            for (const auto& point : t->mPizzaPointLs) {
                ASSERT_NE(point.get(), nullptr);
                EXPECT_EQ(point->parent(), &t->sceneObject());
                const glm::vec3 at = point->transform().position() - start;
                const float along = glm::dot(glm::vec2(at.x, at.z), way);
                const float aside = glm::length(glm::vec2(at.x, at.z) - along * way);
                EXPECT_GE(along, lastAlong) << "points must come in the order the guide passes them";
                EXPECT_LT(aside, level->mBeginDropCap) << "the guide passes too far away to drop its pizza";
                lastAlong = along;
                if (aside < level->mBeginDropCap)
                    firstDrop = std::min(
                        firstDrop, along - std::sqrt(level->mBeginDropCap * level->mBeginDropCap - aside * aside));
            }
            for (const char* name : {"firework1", "firework2"}) {
                const engine::SceneObject* f = t->sceneObject().find(name);
                ASSERT_NE(f, nullptr) << name;
                EXPECT_EQ(f->parent(), &t->sceneObject());
                EXPECT_GT(f->transform().position().y, floorY + 0.5f) << name << " bursts under the floor";
            }
            EXPECT_FALSE(t->sceneObject().getComponentsInChildren<engine::Animator>(true).empty())
                << "nothing plays when the pizzas land";
        }
        // The stack is handed to the delivery as the drift ends; a drop that
        // cuts a pizza's rise short is fine, one before the hand-over is not.
        EXPECT_GT(firstDrop / level->mSpeed, driftTime + step);
        world().destroyImmediate(*root);
    }
}

// Catches a continue that would put the courier off the road, inside a
// prop, a block or a border, or a level without rebirth points.
TEST_F(HandBuiltLevel, RebirthPointsStandClearOnTheRoad)
{
    engine::SceneObject* parent = level->mReBirthParent.get();
    ASSERT_NE(parent, nullptr);
    ASSERT_GT(parent->childCount(), 0u);
    const std::vector<Box> floor = surfaces();
    std::vector<Box> hazards;
    for (auto* box : all<engine::BoxCollider>()) {
        if (box->isTrigger() && !box->sceneObject().getComponent<PickedPizza>())
            hazards.push_back(worldBox(*box));
    }
    for (const auto& child : parent->children()) {
        SCOPED_TRACE(child->name());
        const glm::vec3 at = child->transform().position();
        EXPECT_TRUE(std::any_of(floor.begin(), floor.end(), [&](const Box& b) {
            return b.containsXZ(at, 0.01f) && std::abs(b.max.y - at.y) < 0.05f;
        })) << "not on a road surface";
        const Box courier{at + glm::vec3(-0.6f, 0.0f, -1.0f), at + glm::vec3(0.6f, 2.0f, 1.0f)};
        for (const Box& h : hazards)
            EXPECT_FALSE(courier.overlaps(h));
    }
}

// Catches a gap in the borders: a stretch of road edge, from behind the
// start to the end line, where a courier steering off the road would fall
// for ever without the run failing.
TEST_F(HandBuiltLevel, BordersCatchTheCourierAlongBothEdgesAndBehindTheStart)
{
    std::vector<Box> borders;
    for (auto* b : all<BorderTrigger>())
        borders.push_back(worldBox(*b->sceneObject().getComponent<engine::BoxCollider>()));
    const auto ends = all<EndLineTrigger>();
    ASSERT_EQ(ends.size(), 1u);
    const float endZ = ends.front()->transform().position().z;
    const float edgeY = place("Prefabs/player/player")->getComponent<Player>()->mCheckEdge->transform().position().y;
    auto caught = [&](glm::vec3 p) {
        return std::any_of(borders.begin(), borders.end(),
                           [&](const Box& b) { return b.containsXZ(p) && p.y > b.min.y && p.y < b.max.y; });
    };
    // Off each edge of the road (every solid box, the road-down sections
    // included) from the start to the end line.
    std::vector<Box> solid;
    for (auto* box : all<engine::BoxCollider>()) {
        if (!box->isTrigger())
            solid.push_back(worldBox(*box));
    }
    float startZ = 1e30f;
    for (const Box& b : solid)
        startZ = std::min(startZ, b.min.z);
    for (float z = startZ + 0.25f; z < endZ; z += 0.5f) {
        float left = 1e30f, right = -1e30f;
        for (const Box& b : solid) {
            if (b.min.z <= z && z <= b.max.z) {
                left = std::min(left, b.min.x);
                right = std::max(right, b.max.x);
            }
        }
        ASSERT_LT(left, right) << "no road at z " << z;
        for (const float x : {left - 0.3f, right + 0.3f})
            EXPECT_TRUE(caught(glm::vec3(x, edgeY, z))) << "no border at x " << x << ", z " << z;
    }
    for (float x = -2.75f; x < 3.0f; x += 0.5f)
        EXPECT_TRUE(caught(glm::vec3(x, edgeY, startZ - 0.3f))) << "no border behind the start at x " << x;
}

// What the courier's colliders touch, sorted by what they touched.
class Touches : public engine::Component {
public:
    std::vector<engine::SceneObject*>* seen = nullptr;
    void onTriggerEnter(engine::Collider& other) override { seen->push_back(&other.sceneObject()); }
};

// Catches a level whose clean line is not clean: a block, fist, road-down
// hole, removing gate or border on it, a pizza off it, or more pizzas than
// the tables can take. The real player template rides the line below (the
// one docs/levels.md shows) at its own speed, carrying a box the size of a
// full tower, with every road-down hole already open; the level's own logic
// and the player's are off, so only the layout is tested.
TEST_F(HandBuiltLevel, TheCleanLineIsClearAndCollectsEveryPizza)
{
    struct Waypoint {
        float z, x;
    };
    const std::vector<Waypoint> line{{-10, 0},    {34, 0},     {40, 1.5f},   {80, 1.5f},   {88, -1.5f}, {152, -1.5f},
                                     {160, 1.5f}, {202, 1.5f}, {210, -1.5f}, {250, -1.5f}, {258, 0},    {303, 0}};
    auto xAt = [&](float z) {
        for (std::size_t i = 1; i < line.size(); ++i) {
            if (z <= line[i].z) {
                const float f = (z - line[i - 1].z) / (line[i].z - line[i - 1].z);
                return line[i - 1].x + f * (line[i].x - line[i - 1].x);
            }
        }
        return line.back().x;
    };

    level->setEnabled(false);
    for (auto* rd : all<RoadDown>())
        rd->sceneObject().getComponent<engine::BoxCollider>()->setEnabled(true);

    engine::SceneObject* courier = place("Prefabs/player/player");
    ASSERT_NE(courier, nullptr);
    auto* player = courier->getComponent<Player>();
    const float speed = player->mUseSpeed;
    const std::size_t points = 2 * level->mResultTableLs.size();
    player->setEnabled(false);
    courier->getComponent<engine::Animator>()->setEnabled(false);
    std::vector<engine::SceneObject*> byBody, byEdge, byTower;
    courier->addComponent<Touches>()->seen = &byBody;
    player->mCheckEdge->addComponent<Touches>()->seen = &byEdge;
    engine::SceneObject& tower = world().createObject("tower", courier);
    tower.transform().setLocalPosition(courier->find("FixPoint")->transform().localPosition());
    auto* towerBox = tower.addComponent<engine::BoxCollider>();
    // 18 pizzas 0.4 apart, 0.9 across, swaying up to 0.3 either way.
    towerBox->setCenter(glm::vec3(0, 3.6f, 0));
    towerBox->setSize(glm::vec3(1.5f, 7.4f, 1.5f));
    towerBox->setTrigger(true);
    tower.addComponent<Touches>()->seen = &byTower;

    for (float z = 0.0f; z < 303.0f; z += speed * step) {
        const float x = xAt(z);
        const float yaw = std::atan2(xAt(z + 1.0f) - x, 1.0f);
        courier->transform().setPositionAndRotation(glm::vec3(x, 0, z), glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
        run(1);
    }

    std::set<engine::SceneObject*> picked;
    int added = 0;
    bool finished = false;
    for (engine::SceneObject* o : byBody) {
        SCOPED_TRACE(o->name());
        if (o->getComponent<PickedPizza>())
            picked.insert(o);
        if (auto* gate = o->getComponent<ChangePizzaNumber>()) {
            EXPECT_GT(gate->mChangeNumber, 0) << "the line takes a gate that removes pizzas";
            added += gate->mChangeNumber;
        }
        EXPECT_TRUE(o->getComponent<FlyFist>() == nullptr) << "the line meets a flying fist";
        EXPECT_TRUE(o->getComponent<RoadDown>() == nullptr) << "the line runs into a road-down hole";
        finished = finished || o->getComponent<EndLineTrigger>() != nullptr;
    }
    for (engine::SceneObject* o : byEdge)
        EXPECT_TRUE(o->getComponent<BorderTrigger>() == nullptr) << "the line leaves the road at " << o->name();
    for (engine::SceneObject* o : byTower)
        EXPECT_TRUE(o->getComponent<RoadBlockTrigger>() == nullptr) << "the tower hits " << o->name();
    EXPECT_TRUE(finished);
    EXPECT_EQ(picked.size(), all<PickedPizza>().size()) << "a pizza lies off the line";
    EXPECT_LE(picked.size() + static_cast<std::size_t>(added), points)
        << "more pizzas than table points: the rest would wait in the sky";
}

// Catches a level table row that names a template that is not there, or one
// without a Level on its root.
TEST_F(GameTemplates, LevelTableRowsNameExistingLevels)
{
    std::map<int, qvo::Common::LevelData> rows;
    ASSERT_TRUE(qvo::Common::GameXmlLoader::parserLevelData(rows));
    ASSERT_FALSE(rows.empty());
    for (const auto& [id, row] : rows) {
        SCOPED_TRACE(row.mPrefab);
        auto level = engine::Resources::load<engine::Template>(row.mPrefab);
        ASSERT_NE(level, nullptr);
        EXPECT_NE(componentOf(level->nodes().front(), "Level"), nullptr);
    }
}

} // namespace
