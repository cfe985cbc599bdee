#include "platform/core/Engine.h"

#include "platform/core/EngineSystem.h"
#include "platform/core/LiveInstances.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"

#include <algorithm>

namespace engine {

Engine::Engine() : world_(std::make_unique<World>())
{
    Time::reset();
    LiveInstances<Engine>::add(this);
}

Engine::~Engine()
{
    world_.reset();
    LiveInstances<Engine>::remove(this);
}

Engine* Engine::current()
{
    return LiveInstances<Engine>::newest();
}

void Engine::addSystem(EngineSystem& system)
{
    systems_.push_back(&system);
}

void Engine::removeSystem(EngineSystem& system)
{
    std::erase(systems_, &system);
}

// One frame, in this order (after the log writes what other threads logged
// into the trace):
//   1. read input;
//   2. the fixed physics steps that are due (an accumulator of scaled time,
//      at most maxStepsPerFrame steps): each step runs the pending start
//      hooks, the physics-step hooks, then the simulation, which ends with
//      the trigger hooks;
//   3. pending start hooks, then the frame hooks;
//   4. scheduled operations and deferred routines that are due;
//   5. tweens and other animation;
//   6. after-frame hooks;
//   7. end-of-frame destruction;
//   8. a requested scene switch;
//   9. render.
void Engine::runFrame(float unscaledDeltaTime)
{
    Time::beginFrame(unscaledDeltaTime);
    Log::deliverPending();
    for (EngineSystem* system : systems_)
        system->readInput();

    runPhysicsSteps();

    world_->runPendingStarts();
    world_->runFrameHooks();

    {
        World::WalkGuard guard(*world_);
        world_->scheduler().runDue(Time::time());
        world_->routines().resumeDue();
        for (EngineSystem* system : systems_)
            system->animate(Time::deltaTime(), Time::unscaledDeltaTime());
    }

    world_->runAfterFrameHooks();
    world_->flushDestroyed();

    if (hasPendingScene_) {
        hasPendingScene_ = false;
        // The game cannot go on without the scene it asked for: a data error.
        if (!loadSceneNow(pendingScene_))
            requestQuit(3);
    }

    for (EngineSystem* system : systems_)
        system->render();
}

void Engine::runPhysicsSteps()
{
    const double step = Time::fixedDeltaTime();
    accumulator_ += Time::deltaTime();
    stepsLastFrame_ = 0;
    while (accumulator_ + 1e-9 >= step && stepsLastFrame_ < maxStepsPerFrame_) {
        accumulator_ -= step;
        ++stepsLastFrame_;
        ++physicsSteps_;
        world_->runPendingStarts();
        Time::beginPhysicsStep();
        world_->runPhysicsStepHooks();
        World::WalkGuard guard(*world_);
        for (EngineSystem* system : systems_)
            system->simulate(static_cast<float>(step));
        Time::endPhysicsStep();
    }
    // Behind by more than the cap: drop the backlog rather than spiral.
    if (stepsLastFrame_ == maxStepsPerFrame_ && accumulator_ >= step)
        accumulator_ = 0.0;
}

bool Engine::currentSceneLoadPending()
{
    const Engine* engine = current();
    return engine && engine->sceneLoadPending();
}

void Engine::loadScene(std::string sceneName)
{
    pendingScene_ = std::move(sceneName);
    hasPendingScene_ = true;
}

bool Engine::loadSceneNow(const std::string& sceneName)
{
    world_->destroyAllExceptKept();
    for (EngineSystem* system : systems_)
        system->sceneUnloaded();
    sceneName_ = sceneName;
    if (!sceneBuilder_) {
        Log::error("no scene builder installed; cannot load scene '" + sceneName + "'");
        return false;
    }
    if (!sceneBuilder_(sceneName))
        return false;
    // Traced once the scene stands, so a trace never names a scene that failed.
    Trace::record("scene").field("name", sceneName).write();
    return true;
}

} // namespace engine
