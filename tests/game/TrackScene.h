#pragma once
// Shared scaffolding for the tests of the track's components: the real loop
// with the physics world, templates read from a temporary resource root, and
// a bus recorder that writes what the track broadcasts.

#include "support/TempFolder.h"

#include "game/EventId.h"
#include "game/GameComponents.h"
#include "game/MyEvent.h"
#include "game/PropTrigger.h"
#include "game/RoadDown.h"
#include "game/TriggerType.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace track_test {

constexpr float step = 0.02f;

// Listens to the track's events for as long as it lives. Each broadcast is
// one line, "<event> <object of each argument> <kind>", for example
// "CheckEnterProp brake rider BrakeRoad"; the arguments are kept too, so a
// test can check which component or collider was carried.
class BusRecorder {
public:
    struct Heard {
        EventId id;
        PropTrigger* prop = nullptr;
        RoadDown* roadDown = nullptr;
        engine::Collider* collider = nullptr;
        TriggerType type = TriggerType::BrakeRoad;
    };

    std::vector<std::string> lines;
    std::vector<Heard> heard;

    BusRecorder()
    {
        MyEvent::AddListener(EventId::CheckEdge, this, &BusRecorder::checkEdge);
        MyEvent::AddListener(EventId::CheckBlock, this, &BusRecorder::checkBlock);
        MyEvent::AddListener(EventId::CheckEndPoint, this, &BusRecorder::checkEndPoint);
        MyEvent::AddListener(EventId::CheckEnterProp, this, &BusRecorder::enterProp);
        MyEvent::AddListener(EventId::CheckExitProp, this, &BusRecorder::exitProp);
        MyEvent::AddListener(EventId::BornRoadDown, this, &BusRecorder::bornRoadDown);
    }
    ~BusRecorder()
    {
        MyEvent::RemoveListener(EventId::CheckEdge, this, &BusRecorder::checkEdge);
        MyEvent::RemoveListener(EventId::CheckBlock, this, &BusRecorder::checkBlock);
        MyEvent::RemoveListener(EventId::CheckEndPoint, this, &BusRecorder::checkEndPoint);
        MyEvent::RemoveListener(EventId::CheckEnterProp, this, &BusRecorder::enterProp);
        MyEvent::RemoveListener(EventId::CheckExitProp, this, &BusRecorder::exitProp);
        MyEvent::RemoveListener(EventId::BornRoadDown, this, &BusRecorder::bornRoadDown);
    }
    BusRecorder(const BusRecorder&) = delete;
    BusRecorder& operator=(const BusRecorder&) = delete;

private:
    static std::string nameOf(const engine::Component* c) { return c ? c->sceneObject().name() : "null"; }

    void contact(EventId id, engine::Collider* other)
    {
        lines.push_back(std::string(eventIdName(id)) + " " + nameOf(other));
        heard.push_back({id, nullptr, nullptr, other, TriggerType::BrakeRoad});
    }
    void prop(EventId id, PropTrigger* p, engine::Collider* other, TriggerType type)
    {
        lines.push_back(std::string(eventIdName(id)) + " " + nameOf(p) + " " + nameOf(other) + " " +
                        triggerTypeName(type));
        heard.push_back({id, p, nullptr, other, type});
    }

    void checkEdge(engine::Collider* other) { contact(EventId::CheckEdge, other); }
    void checkBlock(engine::Collider* other) { contact(EventId::CheckBlock, other); }
    void checkEndPoint(engine::Collider* other) { contact(EventId::CheckEndPoint, other); }
    void enterProp(PropTrigger* p, engine::Collider* other, TriggerType type)
    {
        prop(EventId::CheckEnterProp, p, other, type);
    }
    void exitProp(PropTrigger* p, engine::Collider* other, TriggerType type)
    {
        prop(EventId::CheckExitProp, p, other, type);
    }
    void bornRoadDown(RoadDown* r)
    {
        lines.push_back("BornRoadDown " + nameOf(r));
        heard.push_back({EventId::BornRoadDown, nullptr, r, nullptr, TriggerType::RoadDown});
    }
};

// The engine with physics, the game's components registered and a fresh
// resource root. Frames are one fixed step each.
class TrackScene : public ::testing::Test {
protected:
    engine::Engine engine;
    engine::PhysicsWorld physics;
    TempFolder root;

    TrackScene()
    {
        engine.addSystem(physics);
        engine::registerPhysicsComponents();
        registerGameComponents();
        engine::Resources::resetRoots();
        engine::Resources::addRoot(root.path());
    }
    ~TrackScene() override
    {
        engine::Resources::resetRoots();
        engine.world().destroyAllExceptKept();
        engine.removeSystem(physics);
    }

    engine::World& world() { return engine.world(); }

    void run(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            engine.runFrame(step);
    }

    // Writes `<root>/<path>.template`.
    void writeTemplate(const std::string& path, const std::string& text)
    {
        const std::filesystem::path file = root / (path + ".template");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // The template at `path`, instantiated; fails the test when it does not load.
    engine::SceneObject* place(const std::string& path)
    {
        auto prefab = engine::Resources::load<engine::Template>(path);
        EXPECT_NE(prefab, nullptr) << path;
        return prefab ? prefab->instantiate(world()) : nullptr;
    }

    // A body with gravity off and a box collider, moving at `velocity`.
    engine::SceneObject& rider(const std::string& name, glm::vec3 position, glm::vec3 velocity, bool trigger = false,
                               glm::vec3 size = glm::vec3(0.5f))
    {
        engine::SceneObject& o = world().createObject(name);
        o.transform().setPosition(position);
        auto* box = o.addComponent<engine::BoxCollider>();
        box->setSize(size);
        box->setTrigger(trigger);
        auto* body = o.addComponent<engine::RigidBody>();
        body->setUseGravity(false);
        body->setVelocity(velocity);
        return o;
    }

    // A static trigger box carrying component T.
    template <class T>
    T& volume(const std::string& name, glm::vec3 position, glm::vec3 size)
    {
        engine::SceneObject& o = world().createObject(name);
        o.transform().setPosition(position);
        auto* box = o.addComponent<engine::BoxCollider>();
        box->setSize(size);
        box->setTrigger(true);
        return *o.addComponent<T>();
    }
};

} // namespace track_test
