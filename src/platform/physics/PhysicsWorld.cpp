#include "platform/physics/PhysicsWorld.h"

#include "platform/core/CallGuard.h"
#include "platform/core/SceneObject.h"
#include "platform/core/HandleTable.h"
#include "platform/core/LiveInstances.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/physics/BulletAllocator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsRecording.h"
#include "platform/physics/PhysicsTuning.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SimulationWorld.h"
#include "platform/physics/SwingJoint.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

// Collision groups. Trigger overlaps are read from the contact manifolds, so
// every collider must be found from the objects of a manifold: a static
// collider has its own object; a body's solid colliders are the children of
// the body's shape (found by child index); a body's trigger colliders have
// objects of their own that follow the body. A body with a single collider is
// that collider's object. The masks keep every pair that can never matter
// out of the narrow phase, above all static triggers against static colliders.
constexpr int groupStaticSolid = 1;
constexpr int groupStaticTrigger = 2;
constexpr int groupBodySolid = 4;    // a body's solid shape, in contacts
constexpr int groupBodySensor = 8;   // the same shape, in trigger overlaps
constexpr int groupBodyTrigger = 16; // a trigger collider carried by a body

constexpr int maskStaticSolid = groupBodySolid | groupBodyTrigger;
constexpr int maskStaticTrigger = groupBodySensor | groupBodyTrigger;
constexpr int maskBodySolid = groupStaticSolid | groupBodySolid;
constexpr int maskBodySensor = groupStaticTrigger | groupBodyTrigger;
constexpr int maskBodyTrigger = groupStaticSolid | groupStaticTrigger | groupBodySensor | groupBodyTrigger;

// userIndex of collision objects.
constexpr int kindBody = 1;
constexpr int kindCollider = 2;

using namespace physics_tuning;

btVector3 toBt(const glm::vec3& v)
{
    return {v.x, v.y, v.z};
}

glm::vec3 toGlm(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}

btQuaternion toBt(const glm::quat& q)
{
    return {q.x, q.y, q.z, q.w};
}

glm::quat toGlm(const btQuaternion& q)
{
    return {q.w(), q.x(), q.y(), q.z()};
}

btTransform worldPose(const Transform& transform)
{
    return btTransform(toBt(transform.rotation()), toBt(transform.position()));
}

template <class T>
T* resolveAs(Handle handle)
{
    return static_cast<T*>(HandleTable::resolve(handle));
}

} // namespace

namespace detail {

enum class ColliderRole { Absent, StaticSolid, StaticTrigger, BodySolid, BodyTrigger };

struct ColliderRecord {
    Collider* collider = nullptr;
    ColliderRole role = ColliderRole::Absent;
    // False when the shape, flags or body must be worked out again.
    bool settled = false;
    // In the list of records to look at in the next step.
    bool queued = false;
    // The identity object is in the world (false when the body itself is).
    bool inWorld = false;
    BodyRecord* body = nullptr;
    std::unique_ptr<btBoxShape> shape;
    btVector3 halfExtents{0, 0, 0};
    // The object's world scale when last settled.
    glm::vec3 scale{0.0f};
    // Pose relative to the body object's frame (scale applied), and relative
    // to the body's centre of mass.
    btTransform offset = btTransform::getIdentity();
    btTransform offsetFromCom = btTransform::getIdentity();
    // The collider's own collision object: a static collider itself, or a
    // trigger carried by a body with more than one collider.
    btCollisionObject object;
};

struct BodyRecord {
    RigidBody* body = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    std::vector<ColliderRecord*> colliders;
    // A body with a single unrotated collider uses that collider's box as its
    // own shape and is that collider's identity object, as a plain Bullet
    // program would build it.
    ColliderRecord* direct = nullptr;
    // The collider of each child of the compound shape, by child index.
    std::vector<ColliderRecord*> children;
    btVector3 com{0, 0, 0};
    std::uint64_t stamp = 0;
    // Grows whenever the Bullet body leaves the world; joints rebuild then.
    std::uint32_t generation = 0;
    bool inWorld = false;
    // Asleep when its pose was last written back: nothing to write since.
    bool asleep = false;
    bool shapeDirty = true;
    bool propsDirty = true;
    // Its transform, or one above it, changed since the last step (found
    // through the change list).
    bool moved = false;
    // In the list of bodies to look at before the next step (see flag).
    bool flagged = false;
    // Place among the bodies: records are kept in creation order.
    std::uint64_t order = 0;
    // The last gathering of bodies to look at that took this one.
    std::uint64_t gathered = 0;
};

struct JointRecord {
    SwingJoint* joint = nullptr;
    Ref<RigidBody> own;
    bool ownKnown = false;
    std::unique_ptr<btConeTwistConstraint> constraint;
    BodyRecord* a = nullptr;
    BodyRecord* b = nullptr;
    std::uint32_t generationA = 0;
    std::uint32_t generationB = 0;
    // The socket in the connected body's object frame, fixed when the joint
    // first takes hold of that body and kept while it stays connected.
    Ref<RigidBody> anchoredTo;
    btTransform socketInB = btTransform::getIdentity();
    // The step and the bodies' summed inverse mass the spring of the socket
    // was set up for.
    float springStep = 0.0f;
    float springInverseMass = 0.0f;
    bool dirty = true;
};

} // namespace detail

using detail::BodyRecord;
using detail::ColliderRecord;
using detail::ColliderRole;
using detail::JointRecord;

namespace {

// Pairs of colliders carried by the same body never meet.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return owner(a) == nullptr || owner(a) != owner(b);
    }

    static const BodyRecord* owner(const btCollisionObject* object)
    {
        if (object->getUserIndex() == kindCollider)
            return static_cast<const ColliderRecord*>(object->getUserPointer())->body;
        return static_cast<const BodyRecord*>(object->getUserPointer());
    }
};

struct OverlapPair {
    std::uint64_t lowId;
    std::uint64_t highId;
    Handle low;
    Handle high;

    friend bool operator<(const OverlapPair& x, const OverlapPair& y)
    {
        return x.lowId != y.lowId ? x.lowId < y.lowId : x.highId < y.highId;
    }
    friend bool operator==(const OverlapPair& x, const OverlapPair& y)
    {
        return x.lowId == y.lowId && x.highId == y.highId;
    }
};

struct TriggerEvent {
    OverlapPair pair;
    bool enter;
};

} // namespace

// Bullet's own pools of contact manifolds and collision algorithms, 4,096
// each by default, are laid out whole when the world is made: about a tenth
// of a headless start. A level's worlds use a few dozen; beyond the pools
// Bullet takes memory from our allocator, which recycles it, so a running
// world still makes no heap allocation per step.
namespace {

btDefaultCollisionConstructionInfo poolSizes()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

// The socket's three linear rows: rigid (a stiff error reduction) or, for a
// joint with a spring of stiffness k and damping c over the step h, the
// implicit spring-damper: reduction h k / (h k + c) and a softness of
// 1 / (h (h k + c)) on the impulse. The solver takes the softness relative
// to the row's inverse mass (the two bodies' summed) and converges only
// below 1, so a spring softer than the bodies' mass allows at this step is
// held at that bound: stiffer than asked, never unstable.
void setSocketSpring(btConeTwistConstraint& constraint, const SwingJoint& joint, float step, float inverseMass)
{
    constexpr float softestStable = 0.9f;
    const float k = joint.springStiffness();
    const float c = joint.springDamping();
    float erp = jointErp;
    float cfm = 0.0f;
    if (k > 0.0f && step > 0.0f && inverseMass > 0.0f) {
        const float hk = step * k;
        erp = hk / (hk + c);
        cfm = std::min(1.0f / (step * (hk + c) * inverseMass), softestStable);
    }
    for (int axis = 0; axis < 3; ++axis) {
        constraint.setParam(BT_CONSTRAINT_ERP, erp, axis);
        if (cfm > 0.0f)
            constraint.setParam(BT_CONSTRAINT_CFM, cfm, axis);
    }
}

} // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration configuration{poolSizes()};
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    detail::SimulationWorld world{&dispatcher, &broadphase, &solver, &configuration};
    PairFilter filter;

    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<std::unique_ptr<JointRecord>> joints;
    // Colliders to look at in the next step: new, changed, switched on, or
    // moved (found through the transforms' change list). The others cost
    // nothing.
    std::vector<ColliderRecord*> pending;
    std::vector<Transform*> changedTransforms;
    // Bodies to look at before the next step besides the awake ones: new,
    // changed, pushed, moved, out of the simulation, or being destroyed.
    // The others cost nothing.
    std::vector<BodyRecord*> flaggedBodies;
    std::vector<BodyRecord*> gathered;
    std::uint64_t gatherings = 0;
    std::uint64_t nextBodyOrder = 0;
    // Static colliders marked by a deferred destroy and still in the world.
    std::vector<ColliderRecord*> removedStatics;

    // Trigger pairs overlapping after the last step, sorted.
    std::vector<OverlapPair> overlaps;
    std::vector<OverlapPair> scan;
    std::vector<TriggerEvent> events;
    std::vector<TriggerEvent> enters;
    std::vector<Handle> receivers;
    // Shapes that Bullet may still hold until the next body rebuild.
    std::vector<std::unique_ptr<btBoxShape>> retiredShapes;
    btCompoundShape emptyShape{false, 0};
    btVector3 gravity{0, gravityY, 0};
    bool tearingDown = false;
    // Some body was asleep after the last step (bodies fall asleep only in
    // a step), so there may be something to wake.
    bool anyAsleep = false;
    std::size_t lookedAt = 0;

    Impl()
    {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(gravity);
        // Static objects are put to sleep and their bounds refreshed only
        // when they move.
        world.setForceUpdateAllAabbs(false);
        solver.setRandSeed(0);
        // Every penetration is resolved by moving the bodies apart without
        // giving them speed, so a teleported body with gravity off that
        // overlaps the road is pushed out and then stays put.
        world.getSolverInfo().m_splitImpulse = 1;
        world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
        world.getSolverInfo().m_erp2 = penetrationRecovery;
        world.getSolverInfo().m_numIterations = solverIterations;
        overlaps.reserve(256);
        scan.reserve(256);
        events.reserve(64);
        enters.reserve(64);
        receivers.reserve(16);
    }

    ~Impl()
    {
        tearingDown = true;
        for (auto& joint : joints)
            removeConstraint(*joint);
        for (auto& collider : colliders)
            removeObject(*collider);
        for (auto& body : bodies) {
            if (body->inWorld)
                world.removeRigidBody(body->rigid.get());
        }
    }

    // --- records ---------------------------------------------------------

    void removeObject(ColliderRecord& c)
    {
        if (c.inWorld) {
            // What rested on a static collider must notice it is gone.
            if (!tearingDown && (c.role == ColliderRole::StaticSolid || c.role == ColliderRole::StaticTrigger))
                wakeBodiesAround(c.object);
            world.removeCollisionObject(&c.object);
            c.inWorld = false;
        }
    }

    void removeConstraint(JointRecord& j)
    {
        if (j.constraint) {
            world.removeConstraint(j.constraint.get());
            j.constraint.reset();
        }
        j.a = nullptr;
        j.b = nullptr;
    }

    void purgeOverlaps(const Collider& collider)
    {
        const std::uint64_t id = collider.id();
        std::erase_if(overlaps, [id](const OverlapPair& p) { return p.lowId == id || p.highId == id; });
    }

    // Takes the body out of the Bullet world; its joints go with it.
    void removeBodyFromWorld(BodyRecord& b)
    {
        for (auto& joint : joints) {
            if (joint->a == &b || joint->b == &b) {
                removeConstraint(*joint);
                joint->dirty = true;
            }
        }
        if (b.inWorld) {
            world.removeRigidBody(b.rigid.get());
            b.inWorld = false;
            ++b.generation;
        }
        b.shapeDirty = true;
        flag(b);
    }

    void leaveBody(ColliderRecord& c)
    {
        BodyRecord* b = c.body;
        if (!b)
            return;
        if (b->direct == &c) {
            removeBodyFromWorld(*b);
            b->rigid->setCollisionShape(&emptyShape);
            b->direct = nullptr;
        }
        b->shapeDirty = true;
        flag(*b);
        std::erase(b->colliders, &c);
        c.body = nullptr;
    }

    // Takes the collider out of the simulation; its overlaps end silently.
    void detachCollider(ColliderRecord& c, bool silently)
    {
        removeObject(c);
        leaveBody(c);
        c.role = ColliderRole::Absent;
        c.settled = false;
        if (silently)
            purgeOverlaps(*c.collider);
    }

    void queue(ColliderRecord& c)
    {
        if (!c.queued) {
            c.queued = true;
            pending.push_back(&c);
        }
    }

    // Has the body looked at before the next step. Whatever changes a body
    // that sleeps (or is out of the simulation) flags it: a flag is all the
    // walks before a step need to pass over the rest.
    void flag(BodyRecord& b)
    {
        if (!b.flagged) {
            b.flagged = true;
            flaggedBodies.push_back(&b);
        }
    }

    // The flagged bodies and the ones Bullet walks (all awake ones among
    // them), each once, in the order of the records.
    const std::vector<BodyRecord*>& gatherBodies()
    {
        ++gatherings;
        gathered.clear();
        for (BodyRecord* b : flaggedBodies) {
            if (b->gathered != gatherings) {
                b->gathered = gatherings;
                gathered.push_back(b);
            }
        }
        const btAlignedObjectArray<btRigidBody*>& listed = world.listedBodies();
        for (int i = 0; i < listed.size(); ++i) {
            auto* b = const_cast<BodyRecord*>(PairFilter::owner(listed[i]));
            if (b->gathered != gatherings) {
                b->gathered = gatherings;
                gathered.push_back(b);
            }
        }
        std::sort(gathered.begin(), gathered.end(),
                  [](const BodyRecord* x, const BodyRecord* y) { return x->order < y->order; });
        return gathered;
    }

    void unsettle(ColliderRecord& c)
    {
        c.settled = false;
        queue(c);
    }

    // The component as a collider, or nullptr. Remembered per dynamic type
    // (a type never changes its bases, so nothing needs invalidating when
    // components come and go) in a small direct-mapped table: the walks over
    // a moved subtree meet the same few visual types every step, and a
    // failed dynamic_cast on each of them costs far more than the look-up.
    // Types that share a slot just ask dynamic_cast again.
    static Collider* asCollider(Component& component)
    {
        struct Slot {
            const std::type_info* type = nullptr;
            bool collider = false;
        };
        static Slot slots[64];
        const std::type_info* type = &typeid(component);
        Slot& slot = slots[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 63u];
        if (slot.type == type)
            return slot.collider ? static_cast<Collider*>(&component) : nullptr;
        Collider* collider = dynamic_cast<Collider*>(&component);
        slot = {type, collider != nullptr};
        return collider;
    }

    // Works out every collider in the subtree again in the next step.
    void unsettleSubtree(SceneObject& object)
    {
        for (const auto& component : object.components()) {
            if (Collider* collider = asCollider(*component); collider && collider->record_)
                unsettle(*collider->record_);
        }
        for (const auto& child : object.children())
            unsettleSubtree(*child);
    }

    // Queues every collider in the subtree of a moved object, in whichever
    // physics world it belongs to: the change list is shared.
    static void queueMoved(SceneObject& object)
    {
        if (object.collidersBelow() == 0)
            return;
        for (const auto& owned : object.components()) {
            Component& component = *owned;
            if (Collider* collider = asCollider(component); collider && collider->record_)
                collider->physics_->impl_->queue(*collider->record_);
            else if (typeid(component) == typeid(RigidBody) && static_cast<RigidBody&>(component).record_) {
                auto& body = static_cast<RigidBody&>(component);
                body.record_->moved = true;
                body.physics_->impl_->flag(*body.record_);
            }
        }
        for (const auto& child : object.children())
            queueMoved(*child);
    }

    void takeBodyOut(BodyRecord& b)
    {
        removeBodyFromWorld(b);
        // Its colliders become static or join another body in the next step.
        while (!b.colliders.empty())
            detachCollider(*b.colliders.back(), false);
        b.shapeDirty = true;
        unsettleSubtree(b.body->sceneObject());
    }

    static bool isLive(const RigidBody& body) { return body.record_ && body.isActiveAndEnabled(); }

    static BodyRecord* findBody(const Collider& collider)
    {
        for (const SceneObject* object = &collider.sceneObject(); object; object = object->parent()) {
            if (RigidBody* body = object->getComponent<RigidBody>(); body && isLive(*body))
                return body->record_;
        }
        return nullptr;
    }

    // --- synchronisation before the step ---------------------------------

    void syncBodyPresence()
    {
        for (BodyRecord* b : gatherBodies()) {
            const bool live = isLive(*b->body);
            if (live && !b->inWorld && b->shapeDirty) {
                unsettleSubtree(b->body->sceneObject());
            } else if (!live && (b->inWorld || !b->colliders.empty())) {
                takeBodyOut(*b);
            }
        }
    }

    // The collider's pose relative to its body's object frame, built from
    // local transforms only so that it stays bit-stable while nothing moves.
    static btTransform offsetInBody(const Collider& collider, const SceneObject& bodyObject, const LocalBox& box)
    {
        glm::mat4 relative(1.0f);
        glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
        for (const SceneObject* object = &collider.sceneObject(); object != &bodyObject; object = object->parent()) {
            relative = object->transform().localMatrix() * relative;
            rotation = object->transform().localRotation() * rotation;
        }
        const glm::vec3 scale = bodyObject.transform().lossyScale();
        const glm::vec3 center = glm::vec3(relative * glm::vec4(box.center, 1.0f)) * scale;
        return btTransform(toBt(glm::normalize(rotation)), toBt(center));
    }

    void settleCollider(ColliderRecord& c)
    {
        Collider& collider = *c.collider;
        const Transform& transform = collider.transform();
        // A collider on its body's own object: moves are the body's business,
        // only a new scale changes the collider.
        if (c.settled && c.body && &collider.sceneObject() == &c.body->body->sceneObject() &&
            transform.lossyScale() == c.scale)
            return;

        const LocalBox box = collider.localBox();
        BodyRecord* body = findBody(collider);
        const bool trigger = collider.isTrigger();
        const ColliderRole role = body ? (trigger ? ColliderRole::BodyTrigger : ColliderRole::BodySolid)
                                       : (trigger ? ColliderRole::StaticTrigger : ColliderRole::StaticSolid);
        c.scale = transform.lossyScale();
        const glm::vec3 half = glm::max(glm::abs(box.size * c.scale) * 0.5f, glm::vec3(minimumHalfExtent));
        const btVector3 halfExtents = toBt(half);

        if (role != c.role || body != c.body) {
            removeObject(c);
            leaveBody(c);
            c.body = body;
            c.role = role;
            if (body) {
                body->colliders.push_back(&c);
                body->shapeDirty = true;
                flag(*body);
            }
        }

        bool shapeNew = false;
        if (!c.shape || halfExtents != c.halfExtents) {
            removeObject(c);
            if (c.shape)
                retiredShapes.push_back(std::move(c.shape));
            c.shape = std::make_unique<btBoxShape>(halfExtents);
            const float smallest = std::min({half.x, half.y, half.z});
            c.shape->setMargin(std::min(defaultMargin, marginShareOfSmallestHalfExtent * smallest));
            c.halfExtents = halfExtents;
            c.object.setCollisionShape(c.shape.get());
            shapeNew = true;
        }

        if (body) {
            // The body's rebuild places the collider and its identity object.
            const btTransform offset = offsetInBody(collider, body->body->sceneObject(), box);
            if (shapeNew || !(offset == c.offset)) {
                body->shapeDirty = true;
                flag(*body);
            }
            c.offset = offset;
        } else {
            const glm::vec3 center = transform.transformPoint(box.center);
            // Sleeping bodies where the collider was and where it is now
            // wake, so that they fall or get pushed.
            if (c.inWorld)
                wakeBodiesAround(c.object);
            c.object.setWorldTransform(btTransform(toBt(transform.rotation()), toBt(center)));
            if (c.inWorld)
                world.updateSingleAabb(&c.object);
            else
                insertObject(c);
            wakeBodiesAround(c.object);
        }
        c.settled = true;
    }

    // Wakes every sleeping body whose bounds meet the object's.
    void wakeBodiesAround(const btCollisionObject& object)
    {
        if (!anyAsleep)
            return;
        struct Waker final : btBroadphaseAabbCallback {
            detail::SimulationWorld* world = nullptr;
            bool process(const btBroadphaseProxy* proxy) override
            {
                auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (btRigidBody* rigid = btRigidBody::upcast(other); rigid && !rigid->isStaticOrKinematicObject())
                    world->wake(*rigid);
                return true;
            }
        } waker;
        waker.world = &world;
        btVector3 low;
        btVector3 high;
        object.getCollisionShape()->getAabb(object.getWorldTransform(), low, high);
        broadphase.aabbTest(low, high, waker);
    }

    void insertObject(ColliderRecord& c)
    {
        int group = 0;
        int mask = 0;
        int flags = 0;
        switch (c.role) {
        case ColliderRole::StaticSolid:
            group = groupStaticSolid;
            mask = maskStaticSolid;
            flags = btCollisionObject::CF_STATIC_OBJECT;
            break;
        case ColliderRole::StaticTrigger:
            group = groupStaticTrigger;
            mask = maskStaticTrigger;
            flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
            break;
        case ColliderRole::BodyTrigger:
            group = groupBodyTrigger;
            mask = maskBodyTrigger;
            flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
            break;
        case ColliderRole::BodySolid: // found through its body
        case ColliderRole::Absent: return;
        }
        c.object.setCollisionFlags(flags);
        c.object.setUserIndex(kindCollider);
        c.object.setUserPointer(&c);
        if (c.body) {
            c.object.setWorldTransform(c.body->rigid ? c.body->rigid->getWorldTransform() * c.offsetFromCom
                                                     : btTransform::getIdentity());
            c.object.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            c.object.forceActivationState(ISLAND_SLEEPING);
        }
        world.addCollisionObject(&c.object, group, mask);
        c.inWorld = true;
    }

    // Colliders destroyed by a deferred destroy are still switched on until
    // the end of the frame. The ones that matter now leave at once: those
    // carried by bodies, queued when marked (colliderMarked), and the static
    // ones near a body, found here in the pairs before every step while any
    // marked one is still in the world.
    void queueRemovedColliders()
    {
        std::erase_if(removedStatics, [](const ColliderRecord* c) { return !c->inWorld; });
        if (removedStatics.empty())
            return;
        btOverlappingPairCache& cache = *broadphase.getOverlappingPairCache();
        const int count = cache.getNumOverlappingPairs();
        btBroadphasePair* pairs = count > 0 ? cache.getOverlappingPairArrayPtr() : nullptr;
        for (int i = 0; i < count; ++i) {
            for (const btBroadphaseProxy* proxy : {pairs[i].m_pProxy0, pairs[i].m_pProxy1}) {
                const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                if (object->getUserIndex() != kindCollider)
                    continue;
                auto* c = static_cast<ColliderRecord*>(object->getUserPointer());
                if (c->collider->isRemoved())
                    queue(*c);
            }
        }
    }

    void syncColliders()
    {
        Transform::takeChanged(changedTransforms);
        for (Transform* moved : changedTransforms) {
            if (moved)
                queueMoved(moved->sceneObject());
        }
        queueRemovedColliders();
        // In creation order, as the simulation must not depend on the order
        // of the changes.
        std::sort(pending.begin(), pending.end(), [](const ColliderRecord* x, const ColliderRecord* y) {
            return x->collider->id() < y->collider->id();
        });
        lookedAt = pending.size();
        for (ColliderRecord* record : pending) {
            ColliderRecord& c = *record;
            c.queued = false;
            // Switched off: out until switching on queues it again.
            if (!c.collider->isActiveAndEnabled()) {
                if (c.role != ColliderRole::Absent)
                    detachCollider(c, true);
                continue;
            }
            settleCollider(c);
        }
        pending.clear();
    }

    void rebuildBody(BodyRecord& b)
    {
        RigidBody& body = *b.body;
        const Transform& transform = body.transform();
        removeBodyFromWorld(b);

        // Centre of mass: the volume centre of the body's colliders.
        btVector3 weighted(0, 0, 0);
        btScalar volume = 0;
        bool anySolid = false;
        for (const ColliderRecord* c : b.colliders) {
            const btScalar v = c->halfExtents.x() * c->halfExtents.y() * c->halfExtents.z();
            weighted += c->offset.getOrigin() * v;
            volume += v;
            anySolid = anySolid || c->role == ColliderRole::BodySolid;
        }
        b.com = volume > 0 ? weighted / volume : btVector3(0, 0, 0);

        std::unique_ptr<btCompoundShape> compound;
        btCompoundShape everything(false, static_cast<int>(b.colliders.size()));
        for (ColliderRecord* c : b.colliders) {
            c->offsetFromCom = btTransform(c->offset.getBasis(), c->offset.getOrigin() - b.com);
            everything.addChildShape(c->offsetFromCom, c->shape.get());
        }
        const bool single =
            b.colliders.size() == 1 && b.colliders.front()->offsetFromCom.getBasis() == btMatrix3x3::getIdentity();
        b.direct = single ? b.colliders.front() : nullptr;
        btCollisionShape* shape = &emptyShape;
        if (b.direct) {
            removeObject(*b.direct);
            shape = b.direct->shape.get();
        }
        b.children.clear();
        if (!b.direct && anySolid) {
            compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.colliders.size()));
            for (ColliderRecord* c : b.colliders) {
                if (c->role == ColliderRole::BodySolid) {
                    compound->addChildShape(c->offsetFromCom, c->shape.get());
                    b.children.push_back(c);
                }
            }
            shape = compound.get();
        }

        const btScalar mass = std::max(body.mass(), RigidBody::minimumMass);
        btVector3 inertia(mass / 6, mass / 6, mass / 6); // a unit cube when there is no collider
        if (!b.colliders.empty())
            everything.calculateLocalInertia(mass, inertia);

        if (!b.rigid) {
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
            b.rigid = std::make_unique<btRigidBody>(info);
            b.rigid->setLinearVelocity(toBt(body.velocity_));
        } else {
            b.rigid->setCollisionShape(shape);
            b.rigid->setMassProps(mass, inertia);
        }
        b.compound = std::move(compound);
        b.rigid->updateInertiaTensor();
        b.rigid->setFlags(b.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.rigid->setSleepingThresholds(sleepingSpeed, sleepingAngularSpeed);
        b.rigid->forceActivationState(ACTIVE_TAG);
        b.rigid->setDeactivationTime(0);
        b.asleep = false;
        int flags = b.rigid->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
        int group = groupBodySolid | groupBodySensor;
        int mask = anySolid ? maskBodySolid | maskBodySensor : 0;
        if (b.direct) {
            b.rigid->setUserIndex(kindCollider);
            b.rigid->setUserPointer(b.direct);
            if (b.direct->role == ColliderRole::BodyTrigger) {
                flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
                group = groupBodyTrigger;
                mask = maskBodyTrigger;
            }
        } else {
            b.rigid->setUserIndex(kindBody);
            b.rigid->setUserPointer(&b);
        }
        b.rigid->setCollisionFlags(flags);

        // Fast small bodies are swept so they do not pass through thin roads.
        btScalar smallest = BT_LARGE_FLOAT;
        for (const ColliderRecord* c : b.colliders) {
            if (c->role == ColliderRole::BodySolid)
                smallest = std::min({smallest, c->halfExtents.x(), c->halfExtents.y(), c->halfExtents.z()});
        }
        b.rigid->setCcdMotionThreshold(anySolid ? ccdMotionThreshold(smallest) : 0);
        b.rigid->setCcdSweptSphereRadius(anySolid ? ccdSweptSphereRadius(smallest) : 0);

        const btTransform pose = worldPose(transform) * btTransform(btQuaternion::getIdentity(), b.com);
        b.rigid->setWorldTransform(pose);
        b.rigid->setInterpolationWorldTransform(pose);
        applyProps(b);
        world.addRigidBody(b.rigid.get(), group, mask);
        b.inWorld = true;
        b.shapeDirty = false;
        b.stamp = transform.worldChangeStamp();
        for (ColliderRecord* c : b.colliders) {
            if (c != b.direct && c->role == ColliderRole::BodyTrigger && !c->inWorld)
                insertObject(*c);
        }
    }

    void applyProps(BodyRecord& b)
    {
        RigidBody& body = *b.body;
        btRigidBody& rigid = *b.rigid;
        rigid.setGravity(body.useGravity() ? gravity : btVector3(0, 0, 0));
        if (body.freezeRotation()) {
            rigid.setAngularFactor(0);
            rigid.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            rigid.setAngularFactor(1);
        }
        const btScalar mass = std::max(body.mass(), RigidBody::minimumMass);
        if (mass != 1 / rigid.getInvMass()) {
            const btVector3 inv = rigid.getInvInertiaDiagLocal();
            const btScalar oldMass = 1 / rigid.getInvMass();
            // Same shape, new mass: inertia scales with it.
            btVector3 inertia(inv.x() != 0 ? oldMass / inv.x() : 0, inv.y() != 0 ? oldMass / inv.y() : 0,
                              inv.z() != 0 ? oldMass / inv.z() : 0);
            inertia *= mass / oldMass;
            rigid.setMassProps(mass, inertia);
            rigid.updateInertiaTensor();
        }
        world.wake(rigid);
        b.propsDirty = false;
    }

    void syncBodies()
    {
        const std::vector<BodyRecord*>& looked = gatherBodies();
        for (BodyRecord* b : flaggedBodies)
            b->flagged = false;
        flaggedBodies.clear();
        for (BodyRecord* record : looked) {
            BodyRecord& b = *record;
            // Out of the simulation: looked at until it comes back.
            if (!isLive(*b.body)) {
                flag(b);
                continue;
            }
            if (b.shapeDirty || !b.inWorld) {
                rebuildBody(b);
            } else {
                // Moves reach a body through the change list (its walk counts
                // the body as something below).
                if (b.moved) {
                    const std::uint64_t stamp = b.body->transform().worldChangeStamp();
                    if (stamp != b.stamp) {
                        // Teleport: the new pose, velocities kept.
                        const btTransform pose =
                            worldPose(b.body->transform()) * btTransform(btQuaternion::getIdentity(), b.com);
                        b.rigid->setWorldTransform(pose);
                        b.rigid->setInterpolationWorldTransform(pose);
                        world.wake(*b.rigid);
                        b.stamp = stamp;
                    }
                }
                if (b.propsDirty)
                    applyProps(b);
            }
            b.moved = false;
            RigidBody& body = *b.body;
            if (body.pendingForce_ != glm::vec3(0.0f)) {
                world.wake(*b.rigid);
                b.rigid->applyCentralForce(toBt(body.pendingForce_));
                body.pendingForce_ = glm::vec3(0.0f);
            }
            // A sleeping body has not moved since its triggers were placed.
            if (b.direct || !b.rigid->isActive())
                continue;
            const btTransform& pose = b.rigid->getWorldTransform();
            for (ColliderRecord* c : b.colliders) {
                if (c->inWorld)
                    c->object.setWorldTransform(pose * c->offsetFromCom);
            }
        }
        retiredShapes.clear();
    }

    void syncJoints(float step)
    {
        for (auto& record : joints) {
            JointRecord& j = *record;
            SwingJoint& joint = *j.joint;
            BodyRecord* a = nullptr;
            BodyRecord* b = nullptr;
            if (joint.isActiveAndEnabled()) {
                if (!j.ownKnown) {
                    j.own = joint.sceneObject().getComponent<RigidBody>();
                    j.ownKnown = true;
                }
                RigidBody* own = j.own.get();
                RigidBody* other = joint.connectedBody();
                if (own && other && own != other && isLive(*own) && isLive(*other) && own->record_->inWorld &&
                    other->record_->inWorld) {
                    a = own->record_;
                    b = other->record_;
                }
            }
            const bool same =
                a == j.a && b == j.b && (!a || (a->generation == j.generationA && b->generation == j.generationB));
            const float inverseMass = a ? a->rigid->getInvMass() + b->rigid->getInvMass() : 0.0f;
            const bool springSame =
                joint.springStiffness() <= 0.0f || (j.springStep == step && j.springInverseMass == inverseMass);
            if (!j.dirty && same && springSame)
                continue;
            removeConstraint(j);
            j.dirty = false;
            if (!joint.connectedBody())
                j.anchoredTo.reset();
            if (!a)
                continue;
            // The socket is this object's origin, the cone axis (x of the
            // frames) this object's up axis. The connected body keeps the
            // offset it had when the joint first took hold of it, also when
            // either body is rebuilt later.
            const btQuaternion upAxis(btVector3(0, 0, 1), SIMD_HALF_PI);
            const btTransform frameA(upAxis, -a->com);
            const btTransform comB(btQuaternion::getIdentity(), b->com);
            if (!j.anchoredTo || j.anchoredTo.get() != b->body) {
                const btTransform objectB = b->rigid->getWorldTransform() * comB.inverse();
                j.socketInB = objectB.inverse() * (a->rigid->getWorldTransform() * frameA);
                j.anchoredTo = b->body;
            }
            const btTransform frameB = comB.inverse() * j.socketInB;
            j.constraint = std::make_unique<btConeTwistConstraint>(*a->rigid, *b->rigid, frameA, frameB);
            const btScalar swing = glm::radians(joint.swingLimit());
            j.constraint->setLimit(swing, swing, glm::radians(joint.twistLimit()));
            setSocketSpring(*j.constraint, joint, step, inverseMass);
            j.springStep = step;
            j.springInverseMass = inverseMass;
            world.addConstraint(j.constraint.get(), true);
            world.wake(*a->rigid);
            world.wake(*b->rigid);
            j.a = a;
            j.b = b;
            j.generationA = a->generation;
            j.generationB = b->generation;
        }
    }

    // --- recording for benchmarks ----------------------------------------

    // What the simulation held after the last step, per collision object
    // (by its broadphase proxy's id, which Bullet never reuses) and joint.
    struct TrackedObject {
        std::uint32_t id = 0;
        const btCollisionShape* shape = nullptr;
        btTransform pose;
        btVector3 velocity{0, 0, 0};
        btVector3 angularVelocity{0, 0, 0};
        btVector3 bodyGravity{0, 0, 0};
        btScalar inverseMass = 0;
        btVector3 inverseInertia{0, 0, 0};
        btVector3 angularFactor{1, 1, 1};
        int activation = 0;
        btScalar deactivationTime = 0;
        bool seen = false;
    };
    struct TrackedJoint {
        std::uint32_t id = 0;
        const btTypedConstraint* constraint = nullptr;
        int proxyA = 0;
        int proxyB = 0;
        btTransform frameA;
        btTransform frameB;
        bool seen = false;
    };
    PhysicsRecording* recording = nullptr;
    std::unordered_map<int, TrackedObject> trackedObjects;
    std::vector<TrackedJoint> trackedJoints;
    std::unordered_map<const void*, std::uint32_t> recordedOwners;
    std::uint32_t nextRecordedId = 1;

    static PhysicsRecording::Box recordedBox(const btBoxShape& box, const btTransform& at)
    {
        PhysicsRecording::Box out;
        out.center = toGlm(at.getOrigin());
        out.rotation = toGlm(at.getRotation());
        out.halfExtents = toGlm(box.getHalfExtentsWithMargin());
        out.margin = box.getMargin();
        return out;
    }

    std::uint32_t recordedOwner(const btCollisionObject& object)
    {
        const BodyRecord* body = PairFilter::owner(&object);
        if (!body)
            return 0;
        auto [at, added] = recordedOwners.try_emplace(body, nextRecordedId);
        if (added)
            ++nextRecordedId;
        return at->second;
    }

    PhysicsRecording::Object recordedObject(btCollisionObject& object, std::uint32_t id)
    {
        PhysicsRecording::Object out;
        out.id = id;
        out.owner = recordedOwner(object);
        const btCollisionShape* shape = object.getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            out.boxes.push_back(recordedBox(*static_cast<const btBoxShape*>(shape), btTransform::getIdentity()));
        } else if (shape->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            out.compound = true;
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                out.boxes.push_back(recordedBox(*static_cast<const btBoxShape*>(compound->getChildShape(i)),
                                                compound->getChildTransform(i)));
        }
        out.collisionFlags = object.getCollisionFlags();
        out.group = object.getBroadphaseHandle()->m_collisionFilterGroup;
        out.mask = object.getBroadphaseHandle()->m_collisionFilterMask;
        out.activationState = object.getActivationState();
        out.friction = object.getFriction();
        out.restitution = object.getRestitution();
        out.position = toGlm(object.getWorldTransform().getOrigin());
        out.rotation = toGlm(object.getWorldTransform().getRotation());
        if (const btRigidBody* rigid = btRigidBody::upcast(&object)) {
            out.rigidBody = true;
            out.mass = rigid->getInvMass() > 0 ? 1 / rigid->getInvMass() : 0;
            const btVector3 inverse = rigid->getInvInertiaDiagLocal();
            out.inertia = glm::vec3(inverse.x() != 0 ? 1 / inverse.x() : 0, inverse.y() != 0 ? 1 / inverse.y() : 0,
                                    inverse.z() != 0 ? 1 / inverse.z() : 0);
            out.gravity = toGlm(rigid->getGravity());
            out.angularFactor = toGlm(rigid->getAngularFactor());
            out.velocity = toGlm(rigid->getLinearVelocity());
            out.angularVelocity = toGlm(rigid->getAngularVelocity());
            out.ccdMotionThreshold = rigid->getCcdMotionThreshold();
            out.ccdSweptSphereRadius = rigid->getCcdSweptSphereRadius();
            out.sleepingSpeed = rigid->getLinearSleepingThreshold();
            out.sleepingAngularSpeed = rigid->getAngularSleepingThreshold();
        }
        return out;
    }

    void remember(TrackedObject& tracked, const btCollisionObject& object)
    {
        tracked.shape = object.getCollisionShape();
        tracked.pose = object.getWorldTransform();
        tracked.activation = object.getActivationState();
        tracked.deactivationTime = object.getDeactivationTime();
        if (const btRigidBody* rigid = btRigidBody::upcast(&object)) {
            tracked.velocity = rigid->getLinearVelocity();
            tracked.angularVelocity = rigid->getAngularVelocity();
            tracked.bodyGravity = rigid->getGravity();
            tracked.inverseMass = rigid->getInvMass();
            tracked.inverseInertia = rigid->getInvInertiaDiagLocal();
            tracked.angularFactor = rigid->getAngularFactor();
        }
    }

    // Before the step: what changed since the last one.
    void recordStep(float seconds)
    {
        PhysicsRecording::Step& step = recording->steps.emplace_back();
        step.seconds = seconds;
        for (auto& [proxy, tracked] : trackedObjects)
            tracked.seen = false;
        const btCollisionObjectArray& objects = world.allObjects();
        for (int i = 0; i < objects.size(); ++i) {
            btCollisionObject& object = *objects[i];
            const int proxy = object.getBroadphaseHandle()->getUid();
            auto found = trackedObjects.find(proxy);
            if (found == trackedObjects.end()) {
                TrackedObject& tracked = trackedObjects[proxy];
                tracked.id = nextRecordedId++;
                tracked.seen = true;
                step.added.push_back(recordedObject(object, tracked.id));
                remember(tracked, object);
                continue;
            }
            TrackedObject& tracked = found->second;
            tracked.seen = true;
            PhysicsRecording::Change change;
            change.id = tracked.id;
            if (!(object.getWorldTransform() == tracked.pose)) {
                change.what |= PhysicsRecording::Change::Pose;
                change.position = toGlm(object.getWorldTransform().getOrigin());
                change.rotation = toGlm(object.getWorldTransform().getRotation());
            }
            if (object.getActivationState() != tracked.activation ||
                object.getDeactivationTime() < tracked.deactivationTime) {
                change.what |= PhysicsRecording::Change::Activation;
                change.activationState = object.getActivationState();
            }
            if (const btRigidBody* rigid = btRigidBody::upcast(&object)) {
                if (rigid->getLinearVelocity() != tracked.velocity ||
                    rigid->getAngularVelocity() != tracked.angularVelocity) {
                    change.what |= PhysicsRecording::Change::Velocity;
                    change.velocity = toGlm(rigid->getLinearVelocity());
                    change.angularVelocity = toGlm(rigid->getAngularVelocity());
                }
                if (!rigid->getTotalForce().isZero()) {
                    change.what |= PhysicsRecording::Change::Force;
                    change.force = toGlm(rigid->getTotalForce());
                }
                if (rigid->getGravity() != tracked.bodyGravity || rigid->getInvMass() != tracked.inverseMass ||
                    rigid->getInvInertiaDiagLocal() != tracked.inverseInertia ||
                    rigid->getAngularFactor() != tracked.angularFactor) {
                    change.what |= PhysicsRecording::Change::Settings;
                    const PhysicsRecording::Object now = recordedObject(object, tracked.id);
                    change.mass = now.mass;
                    change.inertia = now.inertia;
                    change.gravity = now.gravity;
                    change.angularFactor = now.angularFactor;
                }
            }
            if (change.what)
                step.changes.push_back(change);
            remember(tracked, object);
        }
        for (auto it = trackedObjects.begin(); it != trackedObjects.end();) {
            if (it->second.seen) {
                ++it;
                continue;
            }
            step.removed.push_back(it->second.id);
            it = trackedObjects.erase(it);
        }
        std::sort(step.removed.begin(), step.removed.end());

        for (TrackedJoint& tracked : trackedJoints)
            tracked.seen = false;
        for (int i = 0; i < world.getNumConstraints(); ++i) {
            const btTypedConstraint* constraint = world.getConstraint(i);
            if (constraint->getConstraintType() != CONETWIST_CONSTRAINT_TYPE)
                continue;
            const auto* cone = static_cast<const btConeTwistConstraint*>(constraint);
            const int proxyA = cone->getRigidBodyA().getBroadphaseHandle()->getUid();
            const int proxyB = cone->getRigidBodyB().getBroadphaseHandle()->getUid();
            auto same = std::find_if(trackedJoints.begin(), trackedJoints.end(), [&](const TrackedJoint& j) {
                return j.constraint == constraint && j.proxyA == proxyA && j.proxyB == proxyB &&
                       j.frameA == cone->getAFrame() && j.frameB == cone->getBFrame();
            });
            if (same != trackedJoints.end()) {
                same->seen = true;
                continue;
            }
            TrackedJoint& tracked = trackedJoints.emplace_back();
            tracked = {nextRecordedId++, constraint, proxyA, proxyB, cone->getAFrame(), cone->getBFrame(), true};
            PhysicsRecording::Joint& joint = step.addedJoints.emplace_back();
            joint.id = tracked.id;
            joint.bodyA = trackedObjects[proxyA].id;
            joint.bodyB = trackedObjects[proxyB].id;
            joint.framePositionA = toGlm(cone->getAFrame().getOrigin());
            joint.frameRotationA = toGlm(cone->getAFrame().getRotation());
            joint.framePositionB = toGlm(cone->getBFrame().getOrigin());
            joint.frameRotationB = toGlm(cone->getBFrame().getRotation());
            joint.swingSpan1 = cone->getSwingSpan1();
            joint.swingSpan2 = cone->getSwingSpan2();
            joint.twistSpan = cone->getTwistSpan();
            joint.erp = cone->getParam(BT_CONSTRAINT_ERP, 0);
        }
        for (const TrackedJoint& tracked : trackedJoints) {
            if (!tracked.seen)
                step.removedJoints.push_back(tracked.id);
        }
        std::erase_if(trackedJoints, [](const TrackedJoint& j) { return !j.seen; });
    }

    // After the step: the state the next step's changes are told from.
    void rememberAfterStep()
    {
        const btCollisionObjectArray& objects = world.allObjects();
        for (int i = 0; i < objects.size(); ++i) {
            auto found = trackedObjects.find(objects[i]->getBroadphaseHandle()->getUid());
            if (found != trackedObjects.end())
                remember(found->second, *objects[i]);
        }
    }

    // --- after the step --------------------------------------------------

    // Only the bodies the simulation walked can have moved: a parked one has
    // slept since before the step.
    void writeBack()
    {
        anyAsleep = world.parkedBodyCount() > 0;
        const btAlignedObjectArray<btRigidBody*>& listed = world.listedBodies();
        for (int i = 0; i < listed.size(); ++i) {
            BodyRecord& b = *const_cast<BodyRecord*>(PairFilter::owner(listed[i]));
            const bool asleep = !b.rigid->isActive();
            anyAsleep = anyAsleep || asleep;
            if (asleep && b.asleep)
                continue;
            b.asleep = asleep;
            const btTransform& pose = b.rigid->getWorldTransform();
            const btVector3 origin = pose.getOrigin() - pose.getBasis() * b.com;
            Transform& transform = b.body->transform();
            transform.setPositionAndRotation(toGlm(origin), toGlm(pose.getRotation()));
            b.stamp = transform.worldChangeStamp();
        }
        // The moves just written are the bodies' own: their colliders are
        // where the simulation put them.
        Transform::takeChanged(changedTransforms);
    }

    // The collider a manifold's object stands for; childIndex picks the
    // child of a body's compound shape.
    static const ColliderRecord* identify(const btCollisionObject* object, int childIndex)
    {
        if (object->getUserIndex() == kindCollider)
            return static_cast<const ColliderRecord*>(object->getUserPointer());
        if (object->getUserIndex() != kindBody)
            return nullptr;
        const auto* body = static_cast<const BodyRecord*>(object->getUserPointer());
        if (childIndex < 0 || static_cast<std::size_t>(childIndex) >= body->children.size())
            return nullptr;
        return body->children[static_cast<std::size_t>(childIndex)];
    }

    void scanTriggers()
    {
        scan.clear();
        const int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* a = manifold->getBody0();
            const btCollisionObject* b = manifold->getBody1();
            if (a->hasContactResponse() && b->hasContactResponse())
                continue; // solid against solid
            const btManifoldPoint* point = nullptr;
            for (int p = 0; p < manifold->getNumContacts() && !point; ++p) {
                if (manifold->getContactPoint(p).getDistance() < 0)
                    point = &manifold->getContactPoint(p);
            }
            if (!point)
                continue;
            const ColliderRecord* ra = identify(a, point->m_index0);
            const ColliderRecord* rb = identify(b, point->m_index1);
            if (!ra || !rb || (!ra->body && !rb->body))
                continue;
            // Bodies held together by a joint neither collide nor report
            // triggers to each other.
            if (ra->body && rb->body && !ra->body->rigid->checkCollideWith(rb->body->rigid.get()))
                continue;
            const Collider& ca = *ra->collider;
            const Collider& cb = *rb->collider;
            if (ca.id() < cb.id())
                scan.push_back({ca.id(), cb.id(), ca.handle(), cb.handle()});
            else
                scan.push_back({cb.id(), ca.id(), cb.handle(), ca.handle()});
        }
        std::sort(scan.begin(), scan.end());
        scan.erase(std::unique(scan.begin(), scan.end()), scan.end());

        // Exits first, so that leaving one trigger and entering the next in
        // the same step reads in that order.
        events.clear();
        enters.clear();
        auto previous = overlaps.begin();
        auto now = scan.begin();
        while (previous != overlaps.end() || now != scan.end()) {
            if (now == scan.end() || (previous != overlaps.end() && *previous < *now)) {
                events.push_back({*previous++, false});
            } else if (previous == overlaps.end() || *now < *previous) {
                enters.push_back({*now++, true});
            } else {
                ++previous;
                ++now;
            }
        }
        events.insert(events.end(), enters.begin(), enters.end());
        overlaps.swap(scan);
    }

    static bool takesPart(const Collider* collider)
    {
        return collider && collider->record_ && collider->isActiveAndEnabled();
    }

    void deliver(Handle self, Handle other, bool enter)
    {
        Collider* selfCollider = resolveAs<Collider>(self);
        if (!takesPart(selfCollider) || !takesPart(resolveAs<Collider>(other)))
            return;
        receivers.clear();
        for (const auto& component : selfCollider->sceneObject().components())
            receivers.push_back(component->handle());
        for (std::size_t i = 0; i < receivers.size(); ++i) {
            // Every hook may have destroyed or disabled either collider.
            Collider* a = resolveAs<Collider>(self);
            Collider* b = resolveAs<Collider>(other);
            if (!takesPart(a) || !takesPart(b))
                return;
            Component* receiver = resolveAs<Component>(receivers[i]);
            if (!receiver || !receiver->isActiveAndEnabled())
                continue;
            CallGuard::runFor(receivers[i], enter ? "trigger-enter hook" : "trigger-exit hook", [&] {
                if (enter)
                    receiver->onTriggerEnter(*b);
                else
                    receiver->onTriggerExit(*b);
            });
        }
    }

    void dispatchTriggers()
    {
        // Hooks may add colliders, and so trigger events of their own in the
        // next step; this step's list is taken as it is now.
        for (std::size_t i = 0; i < events.size(); ++i) {
            const TriggerEvent event = events[i];
            deliver(event.pair.low, event.pair.high, event.enter);
            deliver(event.pair.high, event.pair.low, event.enter);
        }
        events.clear();
    }
};

PhysicsWorld::PhysicsWorld() : impl_((detail::installBulletAllocator(), std::make_unique<Impl>()))
{
    Transform::watchChanges();
    LiveInstances<PhysicsWorld>::add(this);
}

PhysicsWorld::~PhysicsWorld()
{
    for (auto& c : impl_->colliders) {
        c->collider->physics_ = nullptr;
        c->collider->record_ = nullptr;
    }
    for (auto& b : impl_->bodies) {
        if (b->rigid)
            b->body->velocity_ = toGlm(b->rigid->getLinearVelocity());
        b->body->physics_ = nullptr;
        b->body->record_ = nullptr;
    }
    for (auto& j : impl_->joints) {
        j->joint->physics_ = nullptr;
        j->joint->record_ = nullptr;
    }
    impl_.reset();
    Transform::unwatchChanges();
    LiveInstances<PhysicsWorld>::remove(this);
}

PhysicsWorld* PhysicsWorld::current()
{
    return LiveInstances<PhysicsWorld>::newest();
}

void PhysicsWorld::setGravity(const glm::vec3& gravity)
{
    gravity_ = gravity;
    impl_->gravity = toBt(gravity);
    impl_->world.setGravity(impl_->gravity);
    for (auto& b : impl_->bodies) {
        b->propsDirty = true;
        impl_->flag(*b);
    }
}

void PhysicsWorld::simulate(float fixedDeltaTime)
{
    Impl& impl = *impl_;
    impl.syncBodyPresence();
    impl.syncColliders();
    impl.syncBodies();
    impl.syncJoints(fixedDeltaTime);
    if (impl.recording)
        impl.recordStep(fixedDeltaTime);
    // No sub-steps and no interpolation: exactly one step of the given length.
    impl.world.stepSimulation(fixedDeltaTime, 0, fixedDeltaTime);
    if (impl.recording)
        impl.rememberAfterStep();
    impl.writeBack();
    impl.scanTriggers();
    impl.dispatchTriggers();
}

void PhysicsWorld::record(PhysicsRecording* recording)
{
    Impl& impl = *impl_;
    impl.recording = recording;
    impl.trackedObjects.clear();
    impl.trackedJoints.clear();
    impl.recordedOwners.clear();
    impl.nextRecordedId = 1;
    if (recording) {
        recording->solverIterations = impl.world.getSolverInfo().m_numIterations;
        recording->gravity = gravity_;
    }
}

PhysicsStats PhysicsWorld::stats() const
{
    PhysicsStats stats;
    for (const auto& b : impl_->bodies) {
        stats.bodies += b->inWorld ? 1 : 0;
        stats.awakeBodies += b->inWorld && b->rigid->isActive() ? 1 : 0;
    }
    stats.collidersLookedAt = impl_->lookedAt;
    for (const auto& c : impl_->colliders)
        stats.colliders += c->role != ColliderRole::Absent ? 1 : 0;
    const int pairs = impl_->broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
    stats.broadphasePairs = static_cast<std::size_t>(pairs);
    stats.triggerOverlaps = impl_->overlaps.size();
    return stats;
}

// --- component side -------------------------------------------------------

void PhysicsWorld::addCollider(Collider& collider)
{
    if (collider.record_)
        return;
    auto record = std::make_unique<ColliderRecord>();
    record->collider = &collider;
    collider.record_ = record.get();
    collider.physics_ = this;
    collider.sceneObject().countCollidersBelow(1);
    impl_->queue(*record);
    impl_->colliders.push_back(std::move(record));
}

void PhysicsWorld::removeCollider(Collider& collider)
{
    if (!collider.record_)
        return;
    ColliderRecord* record = collider.record_;
    impl_->detachCollider(*record, true);
    if (record->queued)
        std::erase(impl_->pending, record);
    std::erase(impl_->removedStatics, record);
    if (record->shape)
        impl_->retiredShapes.push_back(std::move(record->shape));
    collider.record_ = nullptr;
    collider.physics_ = nullptr;
    collider.sceneObject().countCollidersBelow(-1);
    std::erase_if(impl_->colliders, [record](const auto& r) { return r.get() == record; });
}

void PhysicsWorld::colliderLeft(Collider& collider)
{
    if (collider.record_ && collider.record_->role != ColliderRole::Absent)
        impl_->detachCollider(*collider.record_, true);
}

void PhysicsWorld::colliderMarked(Collider& collider)
{
    ColliderRecord* record = collider.record_;
    if (!record)
        return;
    if (record->body)
        impl_->queue(*record);
    else if (record->inWorld)
        impl_->removedStatics.push_back(record);
}

void PhysicsWorld::colliderChanged(Collider& collider)
{
    if (collider.record_)
        impl_->unsettle(*collider.record_);
}

void PhysicsWorld::addBody(RigidBody& body)
{
    if (body.record_)
        return;
    auto record = std::make_unique<BodyRecord>();
    record->body = &body;
    record->order = impl_->nextBodyOrder++;
    body.record_ = record.get();
    body.physics_ = this;
    body.sceneObject().countCollidersBelow(1);
    impl_->flag(*record);
    impl_->bodies.push_back(std::move(record));
    for (auto& joint : impl_->joints) {
        if (&joint->joint->sceneObject() == &body.sceneObject())
            joint->ownKnown = false;
    }
}

void PhysicsWorld::removeBody(RigidBody& body)
{
    if (!body.record_)
        return;
    BodyRecord* record = body.record_;
    if (record->rigid)
        body.velocity_ = toGlm(record->rigid->getLinearVelocity());
    impl_->takeBodyOut(*record);
    for (auto& joint : impl_->joints) {
        if (joint->a == record || joint->b == record)
            impl_->removeConstraint(*joint);
        if (&joint->joint->sceneObject() == &body.sceneObject())
            joint->ownKnown = false;
    }
    body.record_ = nullptr;
    body.physics_ = nullptr;
    body.sceneObject().countCollidersBelow(-1);
    std::erase(impl_->flaggedBodies, record);
    std::erase_if(impl_->bodies, [record](const auto& r) { return r.get() == record; });
}

void PhysicsWorld::bodyLeft(RigidBody& body)
{
    if (body.record_ && (body.record_->inWorld || !body.record_->colliders.empty()))
        impl_->takeBodyOut(*body.record_);
}

void PhysicsWorld::bodyChanged(RigidBody& body)
{
    if (body.record_) {
        body.record_->propsDirty = true;
        impl_->flag(*body.record_);
    }
}

void PhysicsWorld::flagBody(RigidBody& body)
{
    if (body.record_)
        impl_->flag(*body.record_);
}

glm::vec3 PhysicsWorld::bodyVelocity(const RigidBody& body) const
{
    const BodyRecord* record = body.record_;
    return record && record->rigid ? toGlm(record->rigid->getLinearVelocity()) : body.velocity_;
}

void PhysicsWorld::setBodyVelocity(RigidBody& body, const glm::vec3& velocity)
{
    if (body.record_ && body.record_->rigid) {
        body.record_->rigid->setLinearVelocity(toBt(velocity));
        impl_->world.wake(*body.record_->rigid);
    }
}

glm::vec3 PhysicsWorld::bodyAngularVelocity(const RigidBody& body) const
{
    const BodyRecord* record = body.record_;
    return record && record->rigid ? toGlm(record->rigid->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::setBodyAngularVelocity(RigidBody& body, const glm::vec3& velocity)
{
    if (body.record_ && body.record_->rigid) {
        body.record_->rigid->setAngularVelocity(toBt(velocity));
        impl_->world.wake(*body.record_->rigid);
    }
}

void PhysicsWorld::addJoint(SwingJoint& joint)
{
    if (joint.record_)
        return;
    auto record = std::make_unique<JointRecord>();
    record->joint = &joint;
    joint.record_ = record.get();
    joint.physics_ = this;
    impl_->joints.push_back(std::move(record));
}

void PhysicsWorld::removeJoint(SwingJoint& joint)
{
    if (!joint.record_)
        return;
    JointRecord* record = joint.record_;
    impl_->removeConstraint(*record);
    joint.record_ = nullptr;
    joint.physics_ = nullptr;
    std::erase_if(impl_->joints, [record](const auto& r) { return r.get() == record; });
}

void PhysicsWorld::jointChanged(SwingJoint& joint)
{
    if (joint.record_)
        joint.record_->dirty = true;
}

} // namespace engine
