// The player with a tower of 30 jointed pizzas, turning at its maximum rate
// (a drag of 60 pixels every frame: 600 degrees a second) while it runs at
// 10 units a second, stepped 1000 times, against the same world built
// directly on Bullet (BulletBaseline, same simulation settings) in the same
// run.
//   - ours: the engine's loop, one physics step a frame: the input step, the
//     player's physics-step hook (move, then correctPizza holding the bottom
//     pizza on the fix point and turning every pizza with the player), the
//     simulation and its write-back;
//   - raw: the same poses computed and set by hand (the player's forward
//     move and yaw, the bottom pizza on the fix point, every pizza turned),
//     then one Bullet step.
// Building, the first frame (the start hooks) and the first step, where our
// world hands its colliders to Bullet, are not measured. Times are CPU time
// of the benchmark's thread. Counters: ours_ms_per_step, raw_ms_per_step,
// ratio (median over the runs of ours / raw), top_offset (ours: horizontal
// distance of the top pizza from the fix point after the last step).

#include "framework/Global.h"
#include "game/GameManager.h"
#include "game/PickedPizza.h"
#include "game/Player.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/TouchTracker.h"
#include "platform/physics/BoxCollider.h"
#include "baselines/BulletBaseline.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr float stepSeconds = 0.02f;
constexpr int steps = 1000;
constexpr int towerHeight = 30;
constexpr float speed = 10.0f;
constexpr float turnPerStep = 600.0f * stepSeconds;
constexpr float pizzaSpacing = 0.4f;
const glm::vec3 pizzaSize{0.5f, 0.2f, 0.5f};
const glm::vec3 fixOffset{0, 1.2f, 0};
const glm::vec3 bodySize{1, 1, 1};
const glm::vec3 edgeOffset{0, 0.1f, 0.6f};
const glm::vec3 edgeSize{0.2f, 0.2f, 0.2f};

struct OurTower {
    engine::Engine engine;
    engine::InputSystem input;
    engine::PhysicsWorld physics;
    Player* player = nullptr;
    std::vector<engine::SceneObject*> pizzas;
    float fingerX = 100.0f;

    OurTower()
    {
        engine.addSystem(input);
        engine.addSystem(physics);
        engine::Input::reset();
        engine::Screen::setSize(720, 1280);
        qvo::Global::mIsCanOperate = true;
        engine::World& world = engine.world();

        engine::SceneObject& managerObject = world.createObject("GameManager");
        managerObject.setActive(false); // its own hooks are not part of this
        GameManager* manager = managerObject.addComponent<GameManager>();
        GameManager::mInstance = manager;
        manager->setIsGameStart(true);

        engine::SceneObject& rider = world.createObject("player");
        rider.addComponent<engine::RigidBody>()->setUseGravity(false);
        rider.addComponent<engine::BoxCollider>()->setSize(bodySize);
        world.createObject("FixPoint", &rider).transform().setLocalPosition(fixOffset);
        engine::SceneObject& edge = world.createObject("edge", &rider);
        edge.transform().setLocalPosition(edgeOffset);
        edge.addComponent<engine::BoxCollider>()->setSize(edgeSize);
        player = rider.addComponent<Player>();
        player->mUseSpeed = speed;
        engine.runFrame(stepSeconds); // start hooks

        for (int i = 0; i < towerHeight; ++i) {
            engine::SceneObject& pizza = world.createObject("pizza");
            auto* box = pizza.addComponent<engine::BoxCollider>();
            box->setSize(pizzaSize);
            box->setTrigger(true);
            pizza.addComponent<engine::RigidBody>()->setUseGravity(false);
            pizza.addComponent<PickedPizza>();
            player->addPizza(pizza);
            pizzas.push_back(&pizza);
        }
        engine::Input::tracker().press(0, {fingerX, 640});
    }

    ~OurTower()
    {
        GameManager::mInstance.reset();
        engine.world().destroyAllExceptKept();
        engine.removeSystem(physics);
        engine.removeSystem(input);
        engine::Input::reset();
    }

    void step(int)
    {
        fingerX += 60.0f;
        engine::Input::tracker().move(0, {fingerX, 640});
        engine.runFrame(stepSeconds);
    }

    float topOffset() const
    {
        const glm::vec3 fix = player->sceneObject().findChild("FixPoint")->transform().position();
        const glm::vec3 top = pizzas.back()->transform().position();
        return glm::length(glm::vec2(top.x - fix.x, top.z - fix.z));
    }
};

struct RawTower {
    bench::BulletBaseline bullet;
    int player = 0;
    std::vector<int> pizzas;
    glm::vec3 position{0.0f};
    float yaw = 0.0f;

    RawTower()
    {
        player = bullet.addBody(position, 1, false, false);
        bullet.addBodyBox(player, {0, 0, 0}, bodySize, false);
        bullet.addBodyBox(player, edgeOffset, edgeSize, false);
        for (int i = 0; i < towerHeight; ++i) {
            const int pizza = bullet.addBody(fixOffset + glm::vec3(0, pizzaSpacing * static_cast<float>(i), 0),
                                             i == 0 ? 10.0f : 1.0f, false, true);
            bullet.addBodyBox(pizza, {0, 0, 0}, pizzaSize, true);
            if (!pizzas.empty())
                bullet.addSwingJoint(pizza, pizzas.back());
            pizzas.push_back(pizza);
        }
    }

    // What the player's step does: forward along its heading, then the yaw;
    // the bottom pizza onto the fix point, every pizza turned with it.
    void step(int i)
    {
        if (i > 0) {
            const glm::quat heading = engine::Transform::quatFromEuler({0, yaw, 0});
            position += heading * glm::vec3(0, 0, speed * stepSeconds);
            yaw += turnPerStep;
        }
        const glm::quat heading = engine::Transform::quatFromEuler({0, yaw, 0});
        bullet.setPose(player, position, heading);
        bullet.setPose(pizzas[0], position + heading * fixOffset, heading);
        for (std::size_t p = 1; p < pizzas.size(); ++p)
            bullet.setPose(pizzas[p], bullet.position(pizzas[p]), heading);
        bullet.step(stepSeconds);
    }
};

// CPU time of this thread: the machine may be busy with other work.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <class Tower>
double runTower(Tower& tower)
{
    tower.step(0);
    const double start = threadSeconds();
    for (int i = 1; i < steps; ++i)
        tower.step(i);
    const double seconds = threadSeconds() - start;
    benchmark::ClobberMemory();
    return seconds;
}

void BM_PlayerTower1000Steps(benchmark::State& state)
{
    double ours = 0;
    double raw = 0;
    std::vector<double> ratios;
    float topOffset = 0;
    bool oursFirst = false;
    for (auto _ : state) {
        // Alternate the order, so that neither side always runs on a warm cache.
        oursFirst = !oursFirst;
        double ourSeconds = 0;
        double rawSeconds = 0;
        auto runOurs = [&] {
            auto tower = std::make_unique<OurTower>();
            ourSeconds = runTower(*tower);
            topOffset = tower->topOffset();
        };
        auto runRaw = [&] {
            auto tower = std::make_unique<RawTower>();
            rawSeconds = runTower(*tower);
            benchmark::DoNotOptimize(tower->bullet.position(tower->pizzas.back()));
        };
        if (oursFirst) {
            runOurs();
            runRaw();
        } else {
            runRaw();
            runOurs();
        }
        state.SetIterationTime(ourSeconds);
        ours += ourSeconds;
        raw += rawSeconds;
        ratios.push_back(ourSeconds / rawSeconds);
    }
    const double runs = static_cast<double>(state.iterations());
    std::sort(ratios.begin(), ratios.end());
    state.counters["ours_ms_per_step"] = ours / runs / (steps - 1) * 1e3;
    state.counters["raw_ms_per_step"] = raw / runs / (steps - 1) * 1e3;
    // The median of the per-run ratios, which a busy moment cannot skew.
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["top_offset"] = topOffset;
}

BENCHMARK(BM_PlayerTower1000Steps)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
