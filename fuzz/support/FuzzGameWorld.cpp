/*
 * Keeps one engine for the whole process and reuses it for each input: the first instance() call
 * wires up the systems, scene loading and component types, run() advances the world and clear()
 * empties it again.
 */
#include "support/FuzzGameWorld.h"

#include "support/FuzzWorkspace.h"

#include "app/AppComponents.h"
#include "platform/anim/TweenManager.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/resources/Resources.h"
#include "platform/resources/SceneLoader.h"

// Members are destroyed in reverse order, so the engine goes first, while both systems it was
// given still exist.
struct FuzzGameWorld::Parts {
    engine::PhysicsWorld physics;
    engine::TweenManager tweens;
    engine::Engine engine;
};

FuzzGameWorld& FuzzGameWorld::instance()
{
    static FuzzGameWorld world;
    return world;
}

FuzzGameWorld::FuzzGameWorld() : parts_(std::make_unique<Parts>())
{
    // Completed inside this constructor, the workspace static is destroyed after this world, so
    // its folder outlives the clear() in the destructor.
    FuzzWorkspace::instance();
    parts_->engine.addSystem(parts_->physics);
    parts_->engine.addSystem(parts_->tweens);
    engine::SceneLoader::install(parts_->engine);
    registerAppComponents();
}

FuzzGameWorld::~FuzzGameWorld()
{
    clear();
    parts_->engine.removeSystem(parts_->tweens);
    parts_->engine.removeSystem(parts_->physics);
}

engine::Engine& FuzzGameWorld::engine()
{
    return parts_->engine;
}

void FuzzGameWorld::run(int frames)
{
    // Five frames, for example, advance the engine by 5 x 0.02 = 0.1 s.
    for (int i = 0; i < frames; ++i)
        parts_->engine.runFrame(0.02f);
}

void FuzzGameWorld::clear()
{
    engine::World& world = parts_->engine.world();
    world.destroyAllExceptKept();
    // Kept objects too; a destruction hook may take others with it, so one
    // at a time, with a bound in case one refuses to go.
    for (int i = 0; i < 10000 && !world.roots().empty(); ++i)
        world.destroyImmediate(*world.roots().back());
    world.flushDestroyed();
    engine::Resources::unloadAll();
}
