/*
 * Owns the tree of scene objects and drives their components through creation, enable, start,
 * frame and step hooks, disable and destruction. Hooks may create or destroy objects and
 * components, so the walks hold handles or indexes and look again after a hook, destroyed
 * components leave null slots in the lists, and their memory waits in a graveyard until walkDepth_
 * is back to 0. destroy() marks and queues, flushDestroyed() carries the removal out, and
 * destroyImmediate() works without the queue. A component takes frame and step hooks once
 * runPendingStarts() has started it.
 */
#include "platform/core/World.h"

#include "platform/core/CallGuard.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/LiveInstances.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace engine {
namespace {

template <class T>
T* resolveAs(Handle handle)
{
    // The cast is unchecked: the caller has to ask for the type the handle was made for. A dead
    // handle gives null.
    return static_cast<T*>(HandleTable::resolve(handle));
}

// Lists parents before their children. Handles are kept instead of pointers because hooks may
// destroy later entries before the walk reaches them.
void collectPreOrder(SceneObject& top, std::vector<Handle>& out)
{
    out.push_back(top.handle());
    for (const auto& child : top.children())
        collectPreOrder(*child, out);
}

// A snapshot, so that hooks can add or remove components while the caller walks it.
std::vector<Handle> componentHandles(const SceneObject& object)
{
    std::vector<Handle> handles;
    handles.reserve(object.components().size());
    for (const auto& component : object.components())
        handles.push_back(component->handle());
    return handles;
}

// Invalidates the handles of a subtree that has left the scene. Its memory
// may be kept until the running hook walk ends, but references to it must
// read as absent at once. The destructors' own release is then a no-op.
void releaseHandles(const SceneObject& top)
{
    HandleTable::release(top.handle());
    for (const auto& component : top.components())
        HandleTable::release(component->handle());
    for (const auto& child : top.children())
        releaseHandles(*child);
}

// Runs one hook; an exception escaping it is logged and the walk goes on.
template <class Hook>
void runHook(Component& component, std::string_view name, Hook hook)
{
    CallGuard::runFor(component.handle(), name, [&] { hook(component); });
}

// The hook-mask bit of a hook list.
constexpr std::uint32_t hookBit(std::size_t list)
{
    // Indexed by the same list numbers as hookLists_ and hookCounts_, so the order here has to
    // match the HookList values.
    constexpr std::uint32_t bits[] = {HookMask::Frame, HookMask::AfterFrame, HookMask::PhysicsStep};
    return bits[list];
}

std::size_t countObjects(const SceneObject& object)
{
    std::size_t count = 1;
    for (const auto& child : object.children())
        count += countObjects(*child);
    return count;
}

} // namespace

World::World()
{
    // Ids start over only when no handle is live, so a new object cannot share an id with one that
    // still exists.
    if (HandleTable::liveCount() == 0)
        Object::resetIdSequence();
    LiveInstances<World>::add(this);
}

World::~World()
{
    routines_.clear();
    scheduler_.clear();
    // The list is read afresh on each round, because destruction hooks may remove roots or add new
    // ones.
    while (!roots_.empty())
        destroyImmediate(*roots_.back());
    graveyard_.clear();
    componentGraveyard_.clear();
    // Left until last, so the world is still registered while the destruction hooks above run.
    LiveInstances<World>::remove(this);
}

World* World::current()
{
    return LiveInstances<World>::newest();
}

SceneObject& World::createObject(std::string name, SceneObject* parent)
{
    std::unique_ptr<SceneObject> object(new SceneObject(*this, std::move(name)));
    SceneObject& created = *object;
    // The reference stays valid, since only ownership moves and not the object itself.
    attachChild(std::move(object), parent);
    created.activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    // A child made under a dying object (by its destroy hook, say) dies with
    // it: its components are never created, so none is left among the live.
    created.destroying_ = parent && parent->destroying_;
    return created;
}

void World::attachChild(std::unique_ptr<SceneObject> object, SceneObject* parent)
{
    // Links the object and nothing more. The active and destroying flags are left for the caller
    // to bring in line with the new parent.
    object->parent_ = parent;
    if (parent)
        parent->children_.push_back(std::move(object));
    else
        roots_.push_back(std::move(object));
}

std::unique_ptr<SceneObject> World::detach(SceneObject& object)
{
    auto& siblings = object.parent_ ? object.parent_->children_ : roots_;
    // The object has to be in its parent's list, or among the roots if it has no parent; the
    // result is used without a test.
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == &object; });
    std::unique_ptr<SceneObject> owned = std::move(*it);
    siblings.erase(it);
    object.parent_ = nullptr;
    return owned;
}

std::size_t World::objectCount() const
{
    std::size_t count = 0;
    for (const auto& root : roots_)
        count += countObjects(*root);
    return count;
}

SceneObject* World::find(std::string_view path) const
{
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& root : roots_) {
        // The first live root with the name decides. With two roots named A, the path A/B is
        // looked up in the first one alone, and a miss there is the answer.
        if (root->name() == first && !root->isDestroying())
            return slash == std::string_view::npos ? root.get() : root->find(path.substr(slash + 1));
    }
    return nullptr;
}

void World::beginConstruction()
{
    ++constructionDepth_;
}

void World::endConstruction(SceneObject& built)
{
    // Constructions nest, and only the outermost end creates components. Until then
    // componentAttached() and refreshActivation() hold their hooks back, so creation hooks find
    // the subtree complete.
    if (--constructionDepth_ > 0)
        return;
    std::vector<Handle> objects;
    collectPreOrder(built, objects);
    ++walkDepth_;
    // A creation hook may destroy objects and components of the subtree
    // that come later in this walk.
    for (Handle objectHandle : objects) {
        const SceneObject* object = resolveAs<SceneObject>(objectHandle);
        if (!object)
            continue;
        for (Handle componentHandle : componentHandles(*object)) {
            // Resolved again for each component, since the previous creation hook may have
            // destroyed or switched off the object. Components of an inactive object stay
            // uncreated until refreshActivation() reaches them.
            object = resolveAs<SceneObject>(objectHandle);
            if (!object || !object->activeInHierarchy_ || object->destroying_)
                break;
            Component* component = resolveAs<Component>(componentHandle);
            if (component && !component->created_ && !component->removed_)
                createComponent(*component);
        }
    }
    --walkDepth_;
    freeGraveyardIfIdle();
}

void World::componentAttached(Component& component)
{
    // During construction the creation is left to endConstruction(), and on an inactive object to
    // refreshActivation(). A dying object gets none.
    if (constructionDepth_ == 0 && component.owner_->activeInHierarchy_ && !component.owner_->destroying_)
        createComponent(component);
}

void World::createComponent(Component& component)
{
    // Set before any hook runs, so that a nested walk started by the creation hook does not create
    // the component a second time.
    component.created_ = true;
    for (std::size_t list = 0; list < HookListCount; ++list) {
        if (!(component.hookMask_ & hookBit(list)))
            continue;
        ++hookCounts_[list];
        // This list is sorted, so an insertion could shift entries under a running walk.
        // Components made during one wait in madeDuringStepWalk_, yet are counted in hookCounts_
        // at once.
        if (list == PhysicsStepList) {
            if (stepWalks_ > 0)
                madeDuringStepWalk_.push_back(&component);
            else
                addToStepList(component);
            continue;
        }
        // The slot lets runDestroyHooks() find the entry without a search. Appending is harmless
        // to a running dispatch(), which stops at its starting count.
        component.hookSlots_[list] = hookLists_[list].size();
        hookLists_[list].push_back(&component);
    }
    const Handle handle = component.handle();
    runHook(component, "creation hook", [](Component& c) { c.onCreate(); });
    // The creation hook may have destroyed, disabled or deactivated the component, so everything
    // is checked again through the handle.
    Component* still = resolveAs<Component>(handle);
    if (still && !still->removed_ && still->enabled_ && still->owner_->activeInHierarchy_)
        enableComponent(*still);
}

// Enable and disable hooks come in pairs: a component that never started
// taking hooks (switched off inside its creation hook, say) gets no disable.
void World::enableComponent(Component& component)
{
    if (component.receivingHooks_)
        return;
    // Set before the hook, so that a nested enable does nothing and a disable from inside the hook
    // finds its counterpart.
    component.receivingHooks_ = true;
    const Handle handle = component.handle();
    runHook(component, "enable hook", [](Component& c) { c.onEnable(); });
    Component* still = resolveAs<Component>(handle);
    // The start is queued even if the enable hook switched the component off again;
    // runPendingStarts() checks that and drops it.
    if (still && !still->started_ && !still->startQueued_ && !still->removed_) {
        still->startQueued_ = true;
        pendingStart_.push_back(still);
    }
}

void World::disableComponent(Component& component)
{
    if (!component.receivingHooks_)
        return;
    component.receivingHooks_ = false;
    runHook(component, "disable hook", [](Component& c) { c.onDisable(); });
}

void World::refreshActivation(SceneObject& top)
{
    // First settle every flag of the subtree, then run the hooks, so hooks
    // see a consistent tree.
    std::vector<Handle> objects;
    collectPreOrder(top, objects);
    std::vector<std::pair<Handle, bool>> changed;
    for (Handle handle : objects) {
        SceneObject* object = resolveAs<SceneObject>(handle);
        // The parent comes earlier in pre-order, so its flag is already settled. With a parent
        // switched off, a child whose activeSelf_ is true turns inactive, and it turns active
        // again with the parent.
        const bool nowActive = object->activeSelf_ && (!object->parent_ || object->parent_->activeInHierarchy_);
        if (nowActive != object->activeInHierarchy_) {
            object->activeInHierarchy_ = nowActive;
            changed.emplace_back(handle, nowActive);
        }
    }
    // Flags alone are enough during construction, because endConstruction() reads them when it
    // creates the components.
    if (constructionDepth_ > 0)
        return;
    ++walkDepth_;
    for (const auto& [objectHandle, becameActive] : changed) {
        SceneObject* object = resolveAs<SceneObject>(objectHandle);
        if (!object || object->destroying_)
            continue;
        for (Handle componentHandle : componentHandles(*object)) {
            object = resolveAs<SceneObject>(objectHandle);
            Component* component = resolveAs<Component>(componentHandle);
            // If a hook has flipped the object back, a nested call has already dealt with the
            // components, and the outdated change must not be applied.
            if (!object || !component || component->removed_ || object->activeInHierarchy_ != becameActive)
                continue;
            if (becameActive) {
                // On the first activation the creation step enables the component itself, so
                // enableComponent() is needed only for those created before.
                if (!component->created_)
                    createComponent(*component);
                else if (component->enabled_)
                    enableComponent(*component);
            } else if (component->created_ && component->enabled_) {
                disableComponent(*component);
            }
        }
    }
    --walkDepth_;
    freeGraveyardIfIdle();
}

void World::markDestroying(SceneObject& object, bool deferred)
{
    object.destroying_ = true;
    for (const auto& component : object.components_) {
        // A component already removed on its own has been told before and is not told twice.
        const bool newly = !component->removed_;
        component->removed_ = true;
        // Called directly while the component list is being walked, so onDestroyMarked() must not
        // change the lists of the subtree.
        if (deferred && newly)
            component->onDestroyMarked();
    }
    for (const auto& child : object.children_)
        markDestroying(*child, deferred);
}

void World::destroy(SceneObject& object)
{
    // Marking covers the whole subtree, so neither a second call nor a later one for a child
    // queues anything. A child queued before its parent is harmless, as its handle no longer
    // resolves once it is gone.
    if (object.destroying_)
        return;
    markDestroying(object, true);
    destroyQueue_.push_back(object.handle());
}

void World::destroy(Component& component)
{
    if (component.removed_)
        return;
    // The flag keeps the component out of further hooks at once, while the object itself lives on
    // until flushDestroyed().
    component.removed_ = true;
    component.onDestroyMarked();
    componentDestroyQueue_.push_back(component.handle());
}

void World::freeGraveyardIfIdle()
{
    // A walk further up the stack may still use a component whose hook destroyed it, so the memory
    // has to outlast the outermost walk.
    if (walkDepth_ > 0)
        return;
    graveyard_.clear();
    componentGraveyard_.clear();
}

void World::runDestroyHooks(Component& component)
{
    if (component.startQueued_) {
        component.startQueued_ = false;
        // Nulled rather than erased: runPendingStarts() may be going through startBatch_ by index
        // at this moment.
        std::replace(pendingStart_.begin(), pendingStart_.end(), &component, static_cast<Component*>(nullptr));
        std::replace(startBatch_.begin(), startBatch_.end(), &component, static_cast<Component*>(nullptr));
    }
    if (component.created_) {
        // Cleared before the hooks, so a hook that destroys its own component does not run them
        // again. A component that was never created gets neither hook.
        component.created_ = false;
        disableComponent(component);
        runHook(component, "destruction hook", [](Component& c) { c.onDestroy(); });
    }
    for (std::size_t list = 0; list < HookListCount; ++list) {
        std::vector<Component*>& components = hookLists_[list];
        const std::size_t slot = component.hookSlots_[list];
        // The slot is trusted only if it really points to this component, as one that never joined
        // the list has no entry there. The null left behind keeps the other indexes valid for a
        // running dispatch().
        if (slot < components.size() && components[slot] == &component) {
            components[slot] = nullptr;
            --hookCounts_[list];
            hookListsHaveHoles_ = true;
        }
    }
    // A component destroyed while it waited to join the step list has no slot yet, but it was
    // counted.
    if (std::erase(madeDuringStepWalk_, &component) > 0)
        --hookCounts_[PhysicsStepList];
}

void World::runDestroyHooks(SceneObject& top)
{
    std::vector<Handle> objects;
    collectPreOrder(top, objects);
    for (Handle objectHandle : objects) {
        if (!resolveAs<SceneObject>(objectHandle))
            continue;
        // Parents get their destruction hooks before their children, and each handle is resolved
        // just before use because an earlier hook may have removed its target.
        for (Handle componentHandle : componentHandles(*resolveAs<SceneObject>(objectHandle))) {
            if (Component* component = resolveAs<Component>(componentHandle))
                runDestroyHooks(*component);
        }
    }
}

void World::destroyNow(SceneObject& object)
{
    const Handle handle = object.handle();
    // Holds back the graveyard, so the object stays in memory even if one of its own hooks
    // destroys it.
    ++walkDepth_;
    runDestroyHooks(object);
    --walkDepth_;
    SceneObject* still = resolveAs<SceneObject>(handle);
    // A hook may have destroyed this object or a parent immediately, in which case it is already
    // detached.
    if (!still)
        return;
    // Detached after the hooks, so these still see the object in its place in the tree.
    graveyard_.push_back(detach(*still));
    releaseHandles(*graveyard_.back());
    freeGraveyardIfIdle();
}

void World::removeComponentNow(Component& component)
{
    const Handle handle = component.handle();
    ++walkDepth_;
    runDestroyHooks(component);
    --walkDepth_;
    Component* still = resolveAs<Component>(handle);
    if (!still)
        return;
    auto& owned = still->owner_->components_;
    auto it = std::find_if(owned.begin(), owned.end(), [&](const auto& p) { return p.get() == still; });
    if (it != owned.end()) {
        // Moved to the graveyard before the erase, so that the component outlives its place in the
        // list while a walk may still be using it.
        componentGraveyard_.push_back(std::move(*it));
        owned.erase(it);
        HandleTable::release(still->handle());
    }
    freeGraveyardIfIdle();
}

void World::destroyImmediate(SceneObject& object)
{
    // Without the deferred flag onDestroyMarked() is not called. An object already queued by
    // destroy() may be passed too; flushDestroyed() then finds a dead handle and skips it.
    markDestroying(object, false);
    destroyNow(object);
}

void World::destroyImmediate(Component& component)
{
    component.removed_ = true;
    removeComponentNow(component);
}

void World::keepAcrossLoads(SceneObject& object)
{
    // destroyAllExceptKept() looks at roots only, so the mark goes to the root and the whole tree
    // around the object stays.
    SceneObject* root = &object;
    while (root->parent_)
        root = root->parent_;
    root->keptAcrossLoads_ = true;
}

void World::destroyAllExceptKept()
{
    // The handles are collected first because destroying changes roots_. Roots that destruction
    // hooks create meanwhile are not in the list and stay.
    std::vector<Handle> doomed;
    for (const auto& root : roots_) {
        if (!root->keptAcrossLoads_)
            doomed.push_back(root->handle());
    }
    for (Handle handle : doomed) {
        if (SceneObject* object = resolveAs<SceneObject>(handle))
            destroyImmediate(*object);
    }
    compact();
}

void World::runPendingStarts()
{
    ++walkDepth_;
    // Components created by a start hook are started in a later pass of
    // this loop, after the hook that created them has returned.
    while (!pendingStart_.empty()) {
        // The batch is a member so that runDestroyHooks() can null entries in it, while new starts
        // gather in the emptied pendingStart_.
        startBatch_.swap(pendingStart_);
        for (std::size_t i = 0; i < startBatch_.size(); ++i) {
            Component* component = startBatch_[i];
            if (!component)
                continue;
            component->startQueued_ = false;
            if (component->removed_ || component->started_ || !component->enabled_ ||
                !component->owner_->activeInHierarchy_)
                continue; // queued again when it is next enabled
            // Set before the hook, so that disabling and enabling inside it does not queue a
            // second start.
            component->started_ = true;
            runHook(*component, "start hook", [](Component& c) { c.onStart(); });
        }
        startBatch_.clear();
    }
    --walkDepth_;
    freeGraveyardIfIdle();
}

template <class Hook>
void World::dispatch(HookList list, std::string_view name, Hook hook)
{
    // Saves the walk when no component takes this hook. Components still waiting to join the step
    // list are counted as well.
    if (hookCounts_[list] == 0)
        return;
    ++walkDepth_;
    // Walk by index up to the count at the start: components created during
    // the walk wait for the next frame, destroyed ones leave a null slot.
    const std::vector<Component*>& components = hookLists_[list];
    const std::size_t count = components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = components[i];
        // Checked right before each call, since an earlier hook in the same walk may have removed,
        // disabled or deactivated this component.
        if (!component || !component->started_ || component->removed_ || !component->enabled_ ||
            !component->owner_->activeInHierarchy_)
            continue;
        runHook(*component, name, hook);
    }
    --walkDepth_;
    freeGraveyardIfIdle();
}

void World::runPhysicsStepHooks()
{
    // By order, then creation order (the list is kept so); like every walk,
    // over the components there were at its start, skipping those that died
    // during it. Those made during it join the list when it is over.
    ++stepWalks_;
    dispatch(PhysicsStepList, "physics-step hook", [](Component& c) { c.onPhysicsStep(); });
    // With nested step walks only the outermost adds the new components, because an insertion
    // would shift the indexes the outer walk still uses.
    if (--stepWalks_ > 0 || madeDuringStepWalk_.empty())
        return;
    std::vector<Component*> made;
    made.swap(madeDuringStepWalk_);
    for (Component* component : made)
        addToStepList(*component);
}

void World::addToStepList(Component& component)
{
    // After every component of a lower or the same order: all were made
    // before it. Empty slots may fall on either side.
    const int order = component.physicsStepOrder();
    std::vector<Component*>& components = hookLists_[PhysicsStepList];
    std::size_t at = components.size();
    // Searches from the end. With orders 0, 0, 5 and a new component of order 0, it passes the 5
    // and inserts at index 2, behind its equals.
    while (at > 0 && (!components[at - 1] || stepOrders_[at - 1] > order))
        --at;
    components.insert(components.begin() + static_cast<std::ptrdiff_t>(at), &component);
    // stepOrders_ runs parallel to the list and keeps the order as read here, so a later change of
    // physicsStepOrder() does not move the component.
    stepOrders_.insert(stepOrders_.begin() + static_cast<std::ptrdiff_t>(at), order);
    // Every entry from the insertion point on has moved up by one, so its stored slot has to
    // follow.
    for (std::size_t slot = at; slot < components.size(); ++slot) {
        if (components[slot])
            components[slot]->hookSlots_[PhysicsStepList] = slot;
    }
}

void World::runFrameHooks()
{
    dispatch(FrameList, "frame hook", [](Component& c) { c.onFrame(); });
}

void World::runAfterFrameHooks()
{
    dispatch(AfterFrameList, "after-frame hook", [](Component& c) { c.onAfterFrame(); });
}

void World::flushDestroyed()
{
    std::vector<Handle> objects;
    std::vector<Handle> components;
    // Destruction hooks may queue more, so passes repeat until both queues are empty. The swap
    // leaves the members free to take new entries while the current ones are worked through.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        objects.swap(destroyQueue_);
        components.swap(componentDestroyQueue_);
        for (Handle handle : objects) {
            if (SceneObject* object = resolveAs<SceneObject>(handle))
                destroyNow(*object);
        }
        for (Handle handle : components) {
            if (Component* component = resolveAs<Component>(handle))
                removeComponentNow(*component);
        }
        objects.clear();
        components.clear();
    }
    compact();
}

void World::compact()
{
    // Removing holes shifts indexes, which a running walk could not survive. The flag then stays
    // set for a later call.
    if (!hookListsHaveHoles_ || walkDepth_ > 0)
        return;
    for (std::size_t list = 0; list < HookListCount; ++list) {
        std::vector<Component*>& components = hookLists_[list];
        std::size_t out = 0;
        for (std::size_t slot = 0; slot < components.size(); ++slot) {
            Component* component = components[slot];
            if (!component)
                continue;
            // Entries move down in their old order: A, null, C becomes A, C, and the slot of C
            // goes from 2 to 1. The step order moves along to stay parallel.
            component->hookSlots_[list] = out;
            if (list == PhysicsStepList)
                stepOrders_[out] = stepOrders_[slot];
            components[out++] = component;
        }
        components.resize(out);
        if (list == PhysicsStepList)
            stepOrders_.resize(out);
    }
    std::erase(pendingStart_, nullptr);
    hookListsHaveHoles_ = false;
}

} // namespace engine
