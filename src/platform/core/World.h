#pragma once
#include "platform/core/RoutineRunner.h"
#include "platform/core/Scheduler.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

namespace engine {

class Component;
class SceneObject;

// The scene: owns the root objects (which own their children), knows every
// created component, runs their hooks and carries out destruction.
// One world is current at a time.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The newest world still alive, whatever order worlds die in; nullptr
    // when none is. Stays this world while its destructor runs.
    static World* current();

    // A new active object with no components, under `parent` or at the root.
    SceneObject& createObject(std::string name = "SceneObject", SceneObject* parent = nullptr);

    // Marks the object (and its children) for destruction at the end of the
    // frame. Its hooks stop at once; references to it stay valid until then.
    void destroy(SceneObject& object);
    void destroy(Component& component);
    // Destroys now: destruction hooks run before this returns.
    void destroyImmediate(SceneObject& object);
    void destroyImmediate(Component& component);
    // Keeps a root object (the object's root, if it is a child) across scene loads.
    void keepAcrossLoads(SceneObject& object);
    // Destroys, now, every root object not kept across loads.
    void destroyAllExceptKept();

    // A root object by name, or a descendant by "root/child/..." path.
    SceneObject* find(std::string_view path) const;
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    // Every object in the scene tree, children included, 0 for an empty
    // scene. Objects marked for destruction count until they are destroyed
    // at the end of the frame.
    std::size_t objectCount() const;

    // While building a template, creation hooks wait; leaving the outermost
    // construction runs them for the built subtree.
    void beginConstruction();
    void endConstruction(SceneObject& built);

    // Phases of the frame; the loop calls them in its documented order.
    void runPendingStarts();
    void runPhysicsStepHooks();
    void runFrameHooks();
    void runAfterFrameHooks();
    // End-of-frame destruction, including objects destroyed by those hooks.
    void flushDestroyed();

    // Keeps memory of objects destroyed immediately alive until it ends, so
    // code outside the world's own walks (scheduled operations, routines,
    // tween completions, trigger hooks) may destroy the object it runs on.
    class WalkGuard {
    public:
        explicit WalkGuard(World& world) : world_(world) { ++world_.walkDepth_; }
        ~WalkGuard()
        {
            --world_.walkDepth_;
            world_.freeGraveyardIfIdle();
        }
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;

    private:
        World& world_;
    };

    Scheduler& scheduler() { return scheduler_; }
    RoutineRunner& routines() { return routines_; }

private:
    friend class SceneObject;
    friend class Component;

    // The per-frame hooks a component class may have, one list each.
    enum HookList : std::size_t { FrameList, AfterFrameList, PhysicsStepList, HookListCount };

    // Called when a component is attached or its object became active.
    void componentAttached(Component& component);
    void createComponent(Component& component);
    void enableComponent(Component& component);
    void disableComponent(Component& component);
    // Settles active-in-hierarchy below `top` and runs the hooks that follow.
    void refreshActivation(SceneObject& top);
    // Marks the subtree as being destroyed; `deferred` also tells each
    // component newly marked (onDestroyMarked).
    void markDestroying(SceneObject& object, bool deferred);
    void runDestroyHooks(SceneObject& object);
    void runDestroyHooks(Component& component);
    void destroyNow(SceneObject& object);
    void removeComponentNow(Component& component);
    std::unique_ptr<SceneObject> detach(SceneObject& object);
    void attachChild(std::unique_ptr<SceneObject> object, SceneObject* parent);
    void compact();
    void freeGraveyardIfIdle();
    template <class Hook>
    void dispatch(HookList list, std::string_view name, Hook hook);

    std::vector<std::unique_ptr<SceneObject>> roots_;
    // For each per-frame hook, the created components whose class has it: in
    // creation order, and for the physics step by physicsStepOrder() first
    // (stepOrders_ keeps each one's order beside it). A walk visits only
    // those. A destroyed component leaves a null slot until the next
    // compaction.
    std::array<std::vector<Component*>, HookListCount> hookLists_;
    std::vector<int> stepOrders_;
    // Components made during a physics-step walk: they join the list, at
    // their place by order, when the walk is over.
    std::vector<Component*> madeDuringStepWalk_;
    int stepWalks_ = 0;
    void addToStepList(Component& component);
    // How many live components have each hook; a walk nobody needs is skipped.
    std::array<std::uint32_t, HookListCount> hookCounts_{};
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startBatch_;
    std::vector<Handle> destroyQueue_;
    std::vector<Handle> componentDestroyQueue_;
    std::vector<std::unique_ptr<SceneObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    Scheduler scheduler_;
    RoutineRunner routines_;
    int constructionDepth_ = 0;
    int walkDepth_ = 0;
    bool hookListsHaveHoles_ = false;
};

} // namespace engine
