#pragma once
// Shared scaffolding for the physics tests: a real engine loop with the
// physics world added, and a component that records trigger hooks.

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SwingJoint.h"

#include <functional>
#include <string>
#include <vector>

namespace physics_test {

constexpr float step = 0.02f;

// One line per hook: "enter <self object> <other collider's object>".
struct TriggerLog {
    std::vector<std::string> lines;

    int count(const std::string& line) const
    {
        int n = 0;
        for (const auto& l : lines)
            n += l == line ? 1 : 0;
        return n;
    }
};

class TriggerRecorder final : public engine::Component {
public:
    TriggerLog* log = nullptr;
    // Runs after the hook has been logged.
    std::function<void(bool enter, engine::Collider& other)> reaction;

    void onTriggerEnter(engine::Collider& other) override { record(true, other); }
    void onTriggerExit(engine::Collider& other) override { record(false, other); }

private:
    void record(bool enter, engine::Collider& other)
    {
        if (log)
            log->lines.push_back(std::string(enter ? "enter " : "exit ") + sceneObject().name() + " " +
                                 other.sceneObject().name());
        if (reaction)
            reaction(enter, other);
    }
};

struct Scene {
    // The physics world is made after the engine and goes before it, as an
    // application does.
    engine::Engine engine;
    engine::PhysicsWorld physics;
    TriggerLog log;

    Scene() { engine.addSystem(physics); }
    ~Scene() { engine.removeSystem(physics); }

    engine::World& world() { return engine.world(); }

    // One frame of exactly one fixed step, through the real loop.
    void run(int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
            engine.runFrame(step);
    }

    engine::SceneObject& object(const std::string& name, glm::vec3 position = glm::vec3(0.0f),
                                engine::SceneObject* parent = nullptr)
    {
        engine::SceneObject& o = world().createObject(name, parent);
        o.transform().setPosition(position);
        return o;
    }

    engine::BoxCollider& box(engine::SceneObject& o, glm::vec3 size = glm::vec3(1.0f), bool trigger = false,
                             glm::vec3 center = glm::vec3(0.0f))
    {
        auto* collider = o.addComponent<engine::BoxCollider>();
        collider->setSize(size);
        collider->setCenter(center);
        collider->setTrigger(trigger);
        return *collider;
    }

    engine::RigidBody& body(engine::SceneObject& o, bool gravity = true, float mass = 1.0f)
    {
        auto* rigid = o.addComponent<engine::RigidBody>();
        rigid->setUseGravity(gravity);
        rigid->setMass(mass);
        return *rigid;
    }

    TriggerRecorder& recorder(engine::SceneObject& o)
    {
        auto* r = o.addComponent<TriggerRecorder>();
        r->log = &log;
        return *r;
    }
};

} // namespace physics_test
