// A track-like scene stepped 1000 times through PhysicsWorld, against the
// same scene built directly on Bullet (BulletBaseline, with the same
// simulation settings, sleeping and continuous collision) in the same run:
//   - road pieces with a border trigger on each side (three static boxes a
//     piece, two of them triggers, the borders overlapping the road's
//     edges), under a level object;
//   - one dynamic body with two child colliders, teleported along a winding
//     path every step like the player;
//   - a tower of jointed pizzas with trigger boxes, its bottom teleported
//     onto the body every step and every pizza turned to its heading. In the
//     fallen case the tower is let go after 100 steps, as a fall does: the
//     pizzas turn solid with gravity, still jointed, and drop onto the road.
//   - loose boxes with gravity resting on the road ahead, which settle.
// Arguments: road pieces, tower height, fallen (0 or 1), loose boxes.
// Building and the first step are not measured. Times are CPU time of the
// benchmark's thread. Counters: ours_ms_per_step,
// raw_ms_per_step, ratio (median over the runs of ours / raw),
// allocs_per_step (ours, heap allocations per step over the last 500 steps),
// raw_allocs_per_step and awake_bodies_at_end (ours, after the last step).

#include "AllocationCounter.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "baselines/BulletBaseline.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SwingJoint.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

namespace {

constexpr float stepSeconds = 0.02f;
constexpr int steps = 1000;
constexpr int steadyFrom = 500;
constexpr int fallStep = 100;
constexpr float pieceLength = 4.0f;
constexpr float pizzaSpacing = 0.4f;
const glm::vec3 pizzaSize{0.5f, 0.2f, 0.5f};
const glm::vec3 fixPoint{0, 1.2f, 0};

struct Scenario {
    int roadPieces;
    int towerHeight;
    bool fallen;
    int looseBoxes;
};

// Loose boxes rest on the road far ahead of the body, six abreast, where
// nothing touches them: once settled they may sleep.
constexpr float looseBoxSize = 0.5f;
glm::vec3 looseBoxCenter(int k)
{
    return {-1.5f + 0.6f * static_cast<float>(k % 6), looseBoxSize * 0.5f, 200.0f + 0.6f * static_cast<float>(k / 6)};
}

struct Pose {
    glm::vec3 position;
    glm::quat heading;
};

// The player's path: forward at 8 units/s, weaving into the borders.
Pose playerPose(int step)
{
    const float z = 8.0f * stepSeconds * static_cast<float>(step);
    const float x = 1.9f * std::sin(z * 0.15f);
    const float slope = 1.9f * 0.15f * std::cos(z * 0.15f);
    return {{x, 0.05f, z}, engine::Transform::quatFromEuler({0, glm::degrees(std::atan(slope)), 0})};
}

glm::vec3 roadCenter(int i)
{
    return {0, -0.25f, pieceLength * static_cast<float>(i)};
}

glm::vec3 borderCenter(int i, float side)
{
    return {side * 2.1f, 0.25f, pieceLength * static_cast<float>(i)};
}

const glm::vec3 roadSize{4, 0.5f, pieceLength};
const glm::vec3 borderSize{0.4f, 1, pieceLength};

struct OurTrack {
    engine::Engine engine;
    engine::PhysicsWorld physics;
    engine::SceneObject* player = nullptr;
    std::vector<engine::SceneObject*> pizzas;
    Scenario scenario;

    explicit OurTrack(const Scenario& s) : scenario(s)
    {
        engine.addSystem(physics);
        engine::World& world = engine.world();
        // The track's pieces sit under the level, as templates place them.
        engine::SceneObject& level = world.createObject("Level");
        engine::SceneObject& trackRoot = world.createObject("Track", &level);
        auto staticBox = [&](const glm::vec3& center, const glm::vec3& size, bool trigger) {
            engine::SceneObject& o = world.createObject("Static", &trackRoot);
            o.transform().setPosition(center);
            auto* box = o.addComponent<engine::BoxCollider>();
            box->setSize(size);
            box->setTrigger(trigger);
        };
        for (int i = 0; i < scenario.roadPieces; ++i) {
            staticBox(roadCenter(i), roadSize, false);
            staticBox(borderCenter(i, -1), borderSize, true);
            staticBox(borderCenter(i, 1), borderSize, true);
        }
        for (int k = 0; k < scenario.looseBoxes; ++k) {
            engine::SceneObject& o = world.createObject("Loose");
            o.transform().setPosition(looseBoxCenter(k));
            o.addComponent<engine::BoxCollider>()->setSize(glm::vec3(looseBoxSize));
            o.addComponent<engine::RigidBody>();
        }
        player = &world.createObject("Player");
        player->transform().setPosition(playerPose(0).position);
        auto* body = player->addComponent<engine::RigidBody>();
        body->setUseGravity(false);
        auto child = [&](const char* name, const glm::vec3& offset, const glm::vec3& size) {
            engine::SceneObject& o = world.createObject(name, player);
            o.transform().setLocalPosition(offset);
            o.addComponent<engine::BoxCollider>()->setSize(size);
        };
        child("BodyCollider", {0, 0.5f, 0}, {1, 1, 1});
        child("EdgeCheck", {0, 0.1f, 0.6f}, {0.2f, 0.2f, 0.2f});
        engine::RigidBody* below = nullptr;
        for (int i = 0; i < scenario.towerHeight; ++i) {
            engine::SceneObject& pizza = world.createObject("Pizza");
            pizza.transform().setPosition(playerPose(0).position + fixPoint +
                                          glm::vec3(0, pizzaSpacing * static_cast<float>(i), 0));
            auto* box = pizza.addComponent<engine::BoxCollider>();
            box->setSize(pizzaSize);
            box->setTrigger(true);
            auto* rigid = pizza.addComponent<engine::RigidBody>();
            rigid->setUseGravity(false);
            rigid->setFreezeRotation(true);
            rigid->setMass(i == 0 ? 10.0f : 1.0f);
            if (below)
                pizza.addComponent<engine::SwingJoint>()->setConnectedBody(below);
            below = rigid;
            pizzas.push_back(&pizza);
        }
    }

    ~OurTrack() { engine.removeSystem(physics); }

    bool carried(int i) const { return !pizzas.empty() && (!scenario.fallen || i < fallStep); }

    void step(int i)
    {
        const Pose pose = playerPose(i);
        player->transform().setPositionAndRotation(pose.position, pose.heading);
        if (scenario.fallen && i == fallStep) {
            for (engine::SceneObject* pizza : pizzas) {
                pizza->getComponent<engine::BoxCollider>()->setTrigger(false);
                pizza->getComponent<engine::RigidBody>()->setUseGravity(true);
            }
        }
        if (carried(i)) {
            pizzas[0]->transform().setPosition(pose.position + fixPoint);
            for (engine::SceneObject* pizza : pizzas)
                pizza->transform().setRotation(pose.heading);
        }
        physics.simulate(stepSeconds);
    }

    glm::vec3 top() const { return pizzas.empty() ? glm::vec3(0) : pizzas.back()->transform().position(); }
};

struct RawTrack {
    bench::BulletBaseline bullet;
    int player = 0;
    std::vector<int> pizzas;
    Scenario scenario;

    explicit RawTrack(const Scenario& s) : scenario(s)
    {
        for (int i = 0; i < scenario.roadPieces; ++i) {
            bullet.addStaticBox(roadCenter(i), roadSize, false);
            bullet.addStaticBox(borderCenter(i, -1), borderSize, true);
            bullet.addStaticBox(borderCenter(i, 1), borderSize, true);
        }
        for (int k = 0; k < scenario.looseBoxes; ++k) {
            const int box = bullet.addBody(looseBoxCenter(k), 1, true, false);
            bullet.addBodyBox(box, {0, 0, 0}, glm::vec3(looseBoxSize), false);
        }
        player = bullet.addBody(playerPose(0).position, 1, false, false);
        bullet.addBodyBox(player, {0, 0.5f, 0}, {1, 1, 1}, false);
        bullet.addBodyBox(player, {0, 0.1f, 0.6f}, {0.2f, 0.2f, 0.2f}, false);
        for (int i = 0; i < scenario.towerHeight; ++i) {
            const int pizza = bullet.addBody(playerPose(0).position + fixPoint +
                                                 glm::vec3(0, pizzaSpacing * static_cast<float>(i), 0),
                                             i == 0 ? 10.0f : 1.0f, false, true);
            bullet.addBodyBox(pizza, {0, 0, 0}, pizzaSize, true);
            if (!pizzas.empty())
                bullet.addSwingJoint(pizza, pizzas.back());
            pizzas.push_back(pizza);
        }
    }

    bool carried(int i) const { return !pizzas.empty() && (!scenario.fallen || i < fallStep); }

    void step(int i)
    {
        const Pose pose = playerPose(i);
        bullet.setPose(player, pose.position, pose.heading);
        if (scenario.fallen && i == fallStep) {
            for (int pizza : pizzas)
                bullet.release(pizza);
        }
        if (carried(i)) {
            bullet.setPose(pizzas[0], pose.position + fixPoint, pose.heading);
            for (std::size_t p = 1; p < pizzas.size(); ++p)
                bullet.setPose(pizzas[p], bullet.position(pizzas[p]), pose.heading);
        }
        bullet.step(stepSeconds);
    }

    glm::vec3 top() const { return pizzas.empty() ? glm::vec3(0) : bullet.position(pizzas.back()); }
};

struct Run {
    double seconds = 0;
    std::uint64_t steadyAllocations = 0;
    std::size_t awakeAtEnd = 0;
};

// CPU time of this thread: the machine may be busy with other work.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The first step, where our world puts every collider into Bullet (the
// baseline does so while it is built), is not measured on either side.
template <class Track>
Run runTrack(Track& track)
{
    Run run;
    track.step(0);
    const double start = threadSeconds();
    std::uint64_t allocationsBefore = 0;
    for (int i = 1; i < steps; ++i) {
        if (i == steadyFrom)
            allocationsBefore = bench::allocationCount();
        track.step(i);
    }
    run.steadyAllocations = bench::allocationCount() - allocationsBefore;
    run.seconds = threadSeconds() - start;
    benchmark::ClobberMemory();
    return run;
}

Run runOurs(const Scenario& scenario)
{
    // A fresh world each time; building it is not measured.
    auto track = std::make_unique<OurTrack>(scenario);
    Run run = runTrack(*track);
    run.awakeAtEnd = track->physics.stats().awakeBodies;
    benchmark::DoNotOptimize(track->top());
    return run;
}

Run runRaw(const Scenario& scenario)
{
    auto track = std::make_unique<RawTrack>(scenario);
    const Run run = runTrack(*track);
    benchmark::DoNotOptimize(track->top());
    return run;
}

void BM_PhysicsTrack1000Steps(benchmark::State& state)
{
    const Scenario scenario{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0,
                            static_cast<int>(state.range(3))};
    double ours = 0;
    double raw = 0;
    std::uint64_t ourAllocations = 0;
    std::uint64_t rawAllocations = 0;
    std::vector<double> ratios;
    std::size_t awakeAtEnd = 0;
    bool oursFirst = false;
    for (auto _ : state) {
        // Alternate the order, so that neither side always runs on a warm cache.
        oursFirst = !oursFirst;
        Run ourRun;
        Run rawRun;
        if (oursFirst) {
            ourRun = runOurs(scenario);
            rawRun = runRaw(scenario);
        } else {
            rawRun = runRaw(scenario);
            ourRun = runOurs(scenario);
        }
        state.SetIterationTime(ourRun.seconds);
        ours += ourRun.seconds;
        raw += rawRun.seconds;
        ratios.push_back(ourRun.seconds / rawRun.seconds);
        ourAllocations += ourRun.steadyAllocations;
        awakeAtEnd = ourRun.awakeAtEnd;
        rawAllocations += rawRun.steadyAllocations;
    }
    const double runs = static_cast<double>(state.iterations());
    std::sort(ratios.begin(), ratios.end());
    state.counters["ours_ms_per_step"] = ours / runs / (steps - 1) * 1e3;
    state.counters["raw_ms_per_step"] = raw / runs / (steps - 1) * 1e3;
    // The median of the per-run ratios, which a busy moment cannot skew.
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["allocs_per_step"] = static_cast<double>(ourAllocations) / runs / (steps - steadyFrom);
    state.counters["awake_bodies_at_end"] = static_cast<double>(awakeAtEnd);
    state.counters["raw_allocs_per_step"] = static_cast<double>(rawAllocations) / runs / (steps - steadyFrom);
}

// The first: the track of the earlier figures; then the body alone, on 1,500
// static boxes, with a carried tower, with a fallen one, and with 300 loose
// boxes that settle. The cost of a static collider is the difference of the
// second and third over 1,500.
BENCHMARK(BM_PhysicsTrack1000Steps)
    ->ArgNames({"pieces", "tower", "fallen", "boxes"})
    ->Args({100, 20, 0, 0})
    ->Args({0, 0, 0, 0})
    ->Args({500, 0, 0, 0})
    ->Args({500, 30, 0, 0})
    ->Args({500, 30, 1, 0})
    ->Args({500, 0, 0, 300})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace
