/*
 * Rebuilds physics scenes directly on Bullet, steps them and counts how often trigger overlaps
 * begin or end. A scene comes either from hand-added boxes, bodies and joints or from a recording
 * played back step by step; both fill the same world. Hand-added bodies only collect their boxes
 * at first, and finish() turns them into Bullet objects when a step, pose, joint or release first
 * needs them. A replay starts with beginReplay() and then takes the steps in order, since each one
 * holds only differences. Both paths end in scan(), which compares the current overlaps with those
 * of the step before.
 */
#include "baselines/BulletBaseline.h"

#include "platform/physics/BulletAllocator.h"
#include "platform/physics/PhysicsRecording.h"
#include "platform/physics/PhysicsTuning.h"
#include "platform/physics/SwingJoint.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace bench {
namespace {

using namespace engine::physics_tuning;
using engine::SwingJoint;

// Bullet pairs two objects only if each one's group is in the other's mask. The static masks are 4
// | 16 = 20, which holds neither 1 nor 2, so static objects never pair with each other; the body
// masks are 23 and accept all four groups.
constexpr int groupStaticSolid = 1;
constexpr int groupStaticTrigger = 2;
constexpr int groupBodySolid = 4;
constexpr int groupBodyTrigger = 16;
constexpr int maskStaticSolid = groupBodySolid | groupBodyTrigger;
constexpr int maskStaticTrigger = groupBodySolid | groupBodyTrigger;
constexpr int maskBodySolid = groupStaticSolid | groupBodySolid | groupStaticTrigger | groupBodyTrigger;
constexpr int maskBodyTrigger = groupStaticSolid | groupStaticTrigger | groupBodySolid | groupBodyTrigger;

btVector3 toBt(const glm::vec3& v)
{
    return {v.x, v.y, v.z};
}

// Turns a full size into half extents. Negative sizes are mirrored and flat ones raised to
// minimumHalfExtent: (-2, 1, 4) gives (1, 0.5, 2) while that minimum is smaller.
std::unique_ptr<btBoxShape> makeBox(const glm::vec3& size)
{
    const glm::vec3 half = glm::max(glm::abs(size) * 0.5f, glm::vec3(minimumHalfExtent));
    auto box = std::make_unique<btBoxShape>(toBt(half));
    // The margin lies inside the box, so it is capped by a share of the thinnest half extent, 0.5
    // in a 2 x 1 x 4 box; a margin larger than that half extent would leave a negative core.
    // setMargin() keeps the outer size.
    box->setMargin(std::min(defaultMargin, marginShareOfSmallestHalfExtent * std::min({half.x, half.y, half.z})));
    return box;
}

// Bullet takes w last, while glm's own constructor takes it first, so the parts are passed by
// name.
btQuaternion toBt(const glm::quat& q)
{
    return {q.x, q.y, q.z, q.w};
}

btTransform toBt(const glm::vec3& position, const glm::quat& rotation)
{
    return btTransform(toBt(rotation), toBt(position));
}

// Objects of one owner (a replayed body and the triggers it carries) never
// meet; the owner is kept in the second user index (-1 for none).
struct OwnerFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        // An installed callback replaces Bullet's own group and mask test, so that test has to be
        // repeated here or the masks would stop working.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        // Expects each proxy's client object to be a collision object, as it is for those a
        // collision world adds.
        const int a = static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserIndex2();
        const int b = static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserIndex2();
        // Owners 3 and 3 are kept apart, 3 and 4 may meet, and so may 3 and -1. Testing a alone is
        // enough: if a is positive and b is not, they differ anyway.
        return a <= 0 || a != b;
    }
};

// One overlapping pair, stored by scan() with the smaller identity first so that the order in
// which Bullet reports the two objects does not matter. The ordering by a, then b, is what the
// sort, the duplicate removal and the merge in scan() rely on.
struct Key {
    std::uint64_t a;
    std::uint64_t b;
    friend bool operator<(const Key& x, const Key& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; }
    friend bool operator==(const Key& x, const Key& y) { return x.a == y.a && x.b == y.b; }
};

} // namespace

struct BulletBaseline::Impl {
    struct Part {
        btVector3 offset;
        std::unique_ptr<btBoxShape> shape;
        bool trigger;
        std::unique_ptr<btCollisionObject> follower; // a trigger part of a body with solid parts
    };
    // A hand-added body. Until finish() runs, rigid is null and the other fields are only a
    // description. The Bullet objects and shapes live on the heap, so the world's pointers to them
    // stay valid when the bodies vector grows and moves its elements.
    struct Body {
        std::unique_ptr<btRigidBody> rigid;
        std::unique_ptr<btCollisionShape> shape;
        std::vector<Part> parts;
        btVector3 origin;
        float mass;
        bool gravity;
        bool freeze;
    };

    // The world keeps pointers to the four members before it, so they must be declared first: they
    // are then built before it and destroyed after it.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btBoxShape>> staticShapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<Body> bodies;
    std::vector<std::unique_ptr<btConeTwistConstraint>> joints;
    std::vector<Key> previous;
    std::vector<Key> now;
    std::size_t events = 0;
    // The next free identity. A body tagged 1 moves this on to 2 + 16 = 18, so its children 0 to
    // 16 use 1 to 17 without touching the next object's tag. More solid boxes than that in one
    // body would share identities with a later object.
    std::uint64_t nextTag = 1;

    // Owns all that one recorded object needs. The compound and the collision object only point at
    // their shapes, so the boxes must live as long as the object is in the world.
    struct Replayed {
        std::unique_ptr<btCollisionObject> object;
        std::unique_ptr<btCompoundShape> compound;
        std::vector<std::unique_ptr<btBoxShape>> boxes;
    };
    OwnerFilter ownerFilter;
    // Stands in for the shape of a recorded object without boxes, because the world needs a shape
    // to compute bounds.
    btCompoundShape emptyShape{false, 0};
    std::unordered_map<std::uint32_t, Replayed> replayed;
    std::unordered_map<std::uint32_t, std::unique_ptr<btConeTwistConstraint>> replayedJoints;

    Impl()
    {
        world.setGravity(btVector3(0, gravityY, 0));
        // Only active objects get their bounds refreshed in a step. Code that moves a sleeping or
        // static object must therefore wake it or update its bounds itself.
        world.setForceUpdateAllAabbs(false);
        // The solver's random sequence starts from a fixed seed, so equal input gives equal runs.
        solver.setRandSeed(0);
        // Split impulses push overlapping bodies apart without adding that push to their velocity;
        // a threshold of 0 applies this to every penetrating contact.
        world.getSolverInfo().m_splitImpulse = 1;
        world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
        world.getSolverInfo().m_erp2 = penetrationRecovery;
        world.getSolverInfo().m_numIterations = solverIterations;
        previous.reserve(256);
        now.reserve(256);
    }

    // Takes everything out of the world before the members are destroyed, since the world is
    // declared earlier, outlives them and would otherwise reach freed objects. Joints go first
    // because removing one also unregisters it from its two bodies.
    ~Impl()
    {
        for (auto& [id, joint] : replayedJoints)
            world.removeConstraint(joint.get());
        for (auto& [id, object] : replayed)
            world.removeCollisionObject(object.object.get());
        for (auto& joint : joints)
            world.removeConstraint(joint.get());
        for (Body& body : bodies) {
            for (Part& part : body.parts) {
                if (part.follower)
                    world.removeCollisionObject(part.follower.get());
            }
            if (body.rigid)
                world.removeRigidBody(body.rigid.get());
        }
        for (auto& object : statics)
            world.removeCollisionObject(object.get());
    }

    // Bullet sweeps a sphere of the given radius when a body moves further than the threshold in
    // one step, which keeps fast bodies from passing through thin ones. Both values follow from
    // the smallest half extent.
    static void setCcd(btRigidBody& rigid, btScalar smallestHalfExtent)
    {
        rigid.setCcdMotionThreshold(ccdMotionThreshold(smallestHalfExtent));
        rigid.setCcdSweptSphereRadius(ccdSweptSphereRadius(smallestHalfExtent));
    }

    // Each collision object carries a tag; compound children add their index.
    void tag(btCollisionObject& object) { object.setUserIndex(static_cast<int>(nextTag++)); }

    // Builds the Bullet side of a body once; later calls return at once, so boxes added afterwards
    // never reach the rigid body. The body needs at least one box by now, because the branch
    // without solid parts takes the first one.
    void finish(Body& body)
    {
        if (body.rigid)
            return;
        bool anySolid = false;
        for (const Part& part : body.parts)
            anySolid = anySolid || !part.trigger;
        btVector3 inertia(0, 0, 0);
        int flags = 0;
        int group = groupBodySolid;
        int mask = maskBodySolid;
        if (anySolid) {
            // The compound only points at the boxes, which stay owned by the parts. It is built
            // without a bounding tree over its children.
            auto compound = std::make_unique<btCompoundShape>(false);
            for (Part& part : body.parts) {
                if (!part.trigger)
                    compound->addChildShape(btTransform(btQuaternion::getIdentity(), part.offset), part.shape.get());
            }
            body.shape = std::move(compound);
        } else {
            // A body made only of one trigger box is itself the trigger.
            body.shape = std::move(body.parts.front().shape);
            // With no parts left, the follower loops here and in step() have nothing to do. The
            // box itself lives on in body.shape, which release() later relies on.
            body.parts.clear();
            flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
            group = groupBodyTrigger;
            mask = maskBodyTrigger;
        }
        body.shape->calculateLocalInertia(body.mass, inertia);
        // Stays at the huge start value for a trigger-only body, whose parts are gone; that is why
        // setCcd() below is called only when there are solid parts.
        btScalar smallest = BT_LARGE_FLOAT;
        for (const Part& part : body.parts) {
            if (!part.trigger) {
                const btVector3 half = part.shape->getHalfExtentsWithMargin();
                smallest = std::min({smallest, half.x(), half.y(), half.z()});
            }
        }
        btRigidBody::btRigidBodyConstructionInfo info(body.mass, nullptr, body.shape.get(), inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), body.origin);
        body.rigid = std::make_unique<btRigidBody>(info);
        body.rigid->setCollisionFlags(body.rigid->getCollisionFlags() | flags);
        // Without this flag, adding the body to the world would overwrite its gravity with the
        // world's, and bodies without gravity would fall.
        body.rigid->setFlags(BT_DISABLE_WORLD_GRAVITY);
        body.rigid->setGravity(body.gravity ? btVector3(0, gravityY, 0) : btVector3(0, 0, 0));
        body.rigid->setSleepingThresholds(sleepingSpeed, sleepingAngularSpeed);
        if (body.freeze)
            body.rigid->setAngularFactor(0);
        if (anySolid)
            setCcd(*body.rigid, smallest);
        tag(*body.rigid);
        nextTag += 16; // room for compound child indices
        world.addRigidBody(body.rigid.get(), group, mask);
        for (Part& part : body.parts) {
            if (!part.trigger)
                continue;
            // Contact response is switched off per object, not per child shape, so a trigger box
            // on a solid body needs an object of its own. It is kinematic because step() places
            // it, and never sleeps so that its bounds are refreshed in each step.
            part.follower = std::make_unique<btCollisionObject>();
            part.follower->setCollisionShape(part.shape.get());
            part.follower->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
            part.follower->forceActivationState(DISABLE_DEACTIVATION);
            tag(*part.follower);
            world.addCollisionObject(part.follower.get(), groupBodyTrigger, maskBodyTrigger);
        }
    }

    // Recreates a recorded object with its state at the time it was added. Its id must be free:
    // storing over a live entry would destroy an object the world still points to.
    void addReplayed(const engine::PhysicsRecording::Object& recorded)
    {
        Replayed out;
        // The shape is the recorded compound, else the first box, else the shared empty shape. A
        // single box outside a compound is used without its centre and rotation.
        btCollisionShape* shape = &emptyShape;
        for (const auto& box : recorded.boxes) {
            auto made = std::make_unique<btBoxShape>(toBt(box.halfExtents));
            made->setMargin(box.margin);
            out.boxes.push_back(std::move(made));
        }
        if (recorded.compound) {
            out.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(recorded.boxes.size()));
            for (std::size_t i = 0; i < recorded.boxes.size(); ++i)
                out.compound->addChildShape(toBt(recorded.boxes[i].center, recorded.boxes[i].rotation),
                                            out.boxes[i].get());
            shape = out.compound.get();
        } else if (!out.boxes.empty()) {
            shape = out.boxes.front().get();
        }
        const btTransform pose = toBt(recorded.position, recorded.rotation);
        if (recorded.rigidBody) {
            btRigidBody::btRigidBodyConstructionInfo info(recorded.mass, nullptr, shape, toBt(recorded.inertia));
            info.m_startWorldTransform = pose;
            info.m_friction = recorded.friction;
            info.m_restitution = recorded.restitution;
            auto rigid = std::make_unique<btRigidBody>(info);
            rigid->setFlags(BT_DISABLE_WORLD_GRAVITY);
            rigid->setGravity(toBt(recorded.gravity));
            rigid->setAngularFactor(toBt(recorded.angularFactor));
            rigid->setLinearVelocity(toBt(recorded.velocity));
            rigid->setAngularVelocity(toBt(recorded.angularVelocity));
            rigid->setCcdMotionThreshold(recorded.ccdMotionThreshold);
            rigid->setCcdSweptSphereRadius(recorded.ccdSweptSphereRadius);
            rigid->setSleepingThresholds(recorded.sleepingSpeed, recorded.sleepingAngularSpeed);
            out.object = std::move(rigid);
        } else {
            out.object = std::make_unique<btCollisionObject>();
            out.object->setCollisionShape(shape);
            out.object->setWorldTransform(pose);
            out.object->setFriction(recorded.friction);
            out.object->setRestitution(recorded.restitution);
        }
        btCollisionObject& object = *out.object;
        // Flags, owner and tag are set before the object joins the world, because adding it
        // already forms broadphase pairs and OwnerFilter reads the owner at that moment.
        object.setCollisionFlags(recorded.collisionFlags);
        object.forceActivationState(recorded.activationState);
        object.setUserIndex2(recorded.owner == 0 ? -1 : static_cast<int>(recorded.owner));
        tag(object);
        // Reserves identities for the children: with tag 5 and three boxes the children use 5 to
        // 7, and the next object gets 9.
        nextTag += recorded.boxes.size();
        if (auto* rigid = btRigidBody::upcast(&object))
            world.addRigidBody(rigid, recorded.group, recorded.mask);
        else
            world.addCollisionObject(&object, recorded.group, recorded.mask);
        replayed[recorded.id] = std::move(out);
    }

    // Applies the parts of a recorded change whose bits are set in what. Unknown ids are ignored,
    // and settings, velocity and force are skipped for objects that are not rigid bodies.
    void change(const engine::PhysicsRecording::Change& recorded)
    {
        using Change = engine::PhysicsRecording::Change;
        auto found = replayed.find(recorded.id);
        if (found == replayed.end())
            return;
        btCollisionObject& object = *found->second.object;
        btRigidBody* rigid = btRigidBody::upcast(&object);
        if (recorded.what & Change::Settings && rigid) {
            // The mass comes before the gravity, since Bullet stores gravity as a force worked out
            // from the current mass. setMassProps() changes only the local inertia, so the
            // world-space tensor is refreshed separately.
            rigid->setMassProps(recorded.mass, toBt(recorded.inertia));
            rigid->updateInertiaTensor();
            rigid->setGravity(toBt(recorded.gravity));
            rigid->setAngularFactor(toBt(recorded.angularFactor));
        }
        if (recorded.what & Change::Pose) {
            const btTransform pose = toBt(recorded.position, recorded.rotation);
            object.setWorldTransform(pose);
            object.setInterpolationWorldTransform(pose);
            // Static objects are normally inactive and left out of the world's bounds refresh, so
            // without this the broadphase would still see the old place.
            if (object.isStaticObject())
                world.updateSingleAabb(&object);
        }
        if (recorded.what & Change::Velocity && rigid) {
            rigid->setLinearVelocity(toBt(recorded.velocity));
            rigid->setAngularVelocity(toBt(recorded.angularVelocity));
        }
        if (recorded.what & Change::Force && rigid)
            rigid->applyCentralForce(toBt(recorded.force));
        if (recorded.what & Change::Activation) {
            // The forced variant also replaces states such as DISABLE_DEACTIVATION, which
            // setActivationState() would leave as they are.
            object.forceActivationState(recorded.activationState);
            // Restarts the sleep timer, so that time spent at rest earlier does not send the body
            // back to sleep too soon.
            if (recorded.activationState == ACTIVE_TAG)
                object.setDeactivationTime(0);
        }
    }

    // Both ends must already be replayed rigid bodies; otherwise the joint is silently left out.
    void addReplayedJoint(const engine::PhysicsRecording::Joint& recorded)
    {
        auto a = replayed.find(recorded.bodyA);
        auto b = replayed.find(recorded.bodyB);
        if (a == replayed.end() || b == replayed.end())
            return;
        auto* rigidA = btRigidBody::upcast(a->second.object.get());
        auto* rigidB = btRigidBody::upcast(b->second.object.get());
        if (!rigidA || !rigidB)
            return;
        auto joint = std::make_unique<btConeTwistConstraint>(*rigidA, *rigidB,
                                                             toBt(recorded.framePositionA, recorded.frameRotationA),
                                                             toBt(recorded.framePositionB, recorded.frameRotationB));
        joint->setLimit(recorded.swingSpan1, recorded.swingSpan2, recorded.twistSpan);
        for (int axis = 0; axis < 3; ++axis)
            joint->setParam(BT_CONSTRAINT_ERP, recorded.erp, axis);
        // The true turns off collisions between the two linked bodies.
        world.addConstraint(joint.get(), true);
        replayedJoints[recorded.id] = std::move(joint);
    }

    // The object's tag plus the child index. A negative index, meaning no child, counts as 0, so a
    // plain object is known by its tag alone.
    static std::uint64_t identity(const btCollisionObject* object, int childIndex)
    {
        return static_cast<std::uint64_t>(object->getUserIndex()) + static_cast<std::uint64_t>(std::max(childIndex, 0));
    }

    // Collects the pairs that overlap now and counts the differences from the last call. An
    // overlap that lasts over many steps therefore counts twice in total: once when it begins and
    // once when it ends.
    void scan()
    {
        now.clear();
        const int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* a = manifold->getBody0();
            const btCollisionObject* b = manifold->getBody1();
            // Pairs in which both sides respond are ordinary collisions; a trigger pair has at
            // least one side without response.
            if (a->hasContactResponse() && b->hasContactResponse())
                continue;
            for (int p = 0; p < manifold->getNumContacts(); ++p) {
                const btManifoldPoint& point = manifold->getContactPoint(p);
                // Bullet also keeps points that are close but not touching; only a negative
                // distance is real overlap. One such point is enough for the manifold.
                if (point.getDistance() < 0) {
                    const std::uint64_t x = identity(a, point.m_index0);
                    const std::uint64_t y = identity(b, point.m_index1);
                    now.push_back(x < y ? Key{x, y} : Key{y, x});
                    break;
                }
            }
        }
        // Several manifolds can give the same pair, so duplicates are dropped; the merge below
        // needs both lists sorted and unique.
        std::sort(now.begin(), now.end());
        now.erase(std::unique(now.begin(), now.end()), now.end());
        auto p = previous.begin();
        auto n = now.begin();
        // Walks both lists together. With (1,2), (1,19) before and (1,19), (2,40) now, (1,2) has
        // ended, (1,19) goes on and (2,40) has begun, which adds two events.
        while (p != previous.end() || n != now.end()) {
            if (n == now.end() || (p != previous.end() && *p < *n)) {
                ++events;
                ++p;
            } else if (p == previous.end() || *n < *p) {
                ++events;
                ++n;
            } else {
                ++p;
                ++n;
            }
        }
        // Swapping keeps the storage of both lists for the next steps.
        previous.swap(now);
    }
};

// The comma operator runs the allocator set-up before Impl exists, because Impl's Bullet members
// already allocate while they are being built.
BulletBaseline::BulletBaseline() : impl_((engine::detail::installBulletAllocator(), std::make_unique<Impl>())) {}

BulletBaseline::~BulletBaseline() = default;

void BulletBaseline::addStaticBox(const glm::vec3& center, const glm::vec3& size, bool trigger)
{
    auto shape = makeBox(size);
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(shape.get());
    object->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                              (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    // Sleeping static objects are skipped when bounds are refreshed; theirs are computed once,
    // when they are added.
    object->forceActivationState(ISLAND_SLEEPING);
    impl_->tag(*object);
    impl_->world.addCollisionObject(object.get(), trigger ? groupStaticTrigger : groupStaticSolid,
                                    trigger ? maskStaticTrigger : maskStaticSolid);
    impl_->staticShapes.push_back(std::move(shape));
    impl_->statics.push_back(std::move(object));
}

// Only stores the description and returns the body's index, which the other methods take. The
// rigid body appears with the first finish().
int BulletBaseline::addBody(const glm::vec3& position, float mass, bool useGravity, bool freezeRotation)
{
    Impl::Body body;
    body.origin = toBt(position);
    body.mass = mass;
    body.gravity = useGravity;
    body.freeze = freezeRotation;
    impl_->bodies.push_back(std::move(body));
    return static_cast<int>(impl_->bodies.size()) - 1;
}

// Has to be called before anything finishes the body, since the collision shape is built only
// once.
void BulletBaseline::addBodyBox(int body, const glm::vec3& offset, const glm::vec3& size, bool trigger)
{
    impl_->bodies[static_cast<std::size_t>(body)].parts.push_back({toBt(offset), makeBox(size), trigger, nullptr});
}

void BulletBaseline::addSwingJoint(int body, int connected)
{
    Impl::Body& a = impl_->bodies[static_cast<std::size_t>(body)];
    Impl::Body& b = impl_->bodies[static_cast<std::size_t>(connected)];
    impl_->finish(a);
    impl_->finish(b);
    // A cone-twist joint twists about its frame's x axis; the quarter turn about z lays that axis
    // along the y axis of the first body. The pivot is that body's origin.
    const btTransform frameA(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI), btVector3(0, 0, 0));
    // Expresses the same world frame in the second body's space, so the joint starts without any
    // error to correct. For unrotated bodies at heights 2 and 5, frameB lies at -3 on y.
    const btTransform frameB = b.rigid->getWorldTransform().inverse() * (a.rigid->getWorldTransform() * frameA);
    auto joint = std::make_unique<btConeTwistConstraint>(*a.rigid, *b.rigid, frameA, frameB);
    joint->setLimit(btRadians(SwingJoint::defaultSwingLimit), btRadians(SwingJoint::defaultSwingLimit),
                    btRadians(SwingJoint::defaultTwistLimit));
    for (int axis = 0; axis < 3; ++axis)
        joint->setParam(BT_CONSTRAINT_ERP, jointErp, axis);
    impl_->world.addConstraint(joint.get(), true);
    impl_->joints.push_back(std::move(joint));
}

// Lets a body fall as a solid one. It leaves the world and joins again because group and mask are
// fixed when an object is added, and a former trigger needs the solid ones.
void BulletBaseline::release(int body)
{
    Impl::Body& b = impl_->bodies[static_cast<std::size_t>(body)];
    impl_->finish(b);
    btRigidBody& rigid = *b.rigid;
    impl_->world.removeRigidBody(&rigid);
    b.gravity = true;
    rigid.setGravity(btVector3(0, gravityY, 0));
    if (!rigid.hasContactResponse()) {
        rigid.setCollisionFlags(rigid.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // A body without response was built from a lone trigger box, so its shape is a btBoxShape
        // and not a compound, and the cast holds. It got no CCD values in finish(), so they are
        // set now.
        const btVector3 half = static_cast<btBoxShape*>(b.shape.get())->getHalfExtentsWithMargin();
        Impl::setCcd(rigid, std::min({half.x(), half.y(), half.z()}));
    }
    rigid.activate(true);
    impl_->world.addRigidBody(&rigid, groupBodySolid, maskBodySolid);
}

// Moves the body at once and wakes it, so that its bounds are refreshed in the next step. Its
// velocity is kept.
void BulletBaseline::setPose(int body, const glm::vec3& position, const glm::quat& rotation)
{
    Impl::Body& b = impl_->bodies[static_cast<std::size_t>(body)];
    impl_->finish(b);
    const btTransform pose(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w), toBt(position));
    b.rigid->setWorldTransform(pose);
    b.rigid->setInterpolationWorldTransform(pose);
    b.rigid->activate(true);
}

// The body must have been finished by a step, pose, joint or release; before that there is no
// rigid body to read.
glm::vec3 BulletBaseline::position(int body) const
{
    const btVector3& p = impl_->bodies[static_cast<std::size_t>(body)].rigid->getWorldTransform().getOrigin();
    return {p.x(), p.y(), p.z()};
}

void BulletBaseline::step(float seconds)
{
    Impl& impl = *impl_;
    for (Impl::Body& body : impl.bodies) {
        impl.finish(body);
        const btTransform& pose = body.rigid->getWorldTransform();
        for (Impl::Part& part : body.parts) {
            // Followers are placed from the body's pose before the step, so during the step they
            // stand where the body started it.
            if (part.follower)
                part.follower->setWorldTransform(pose * btTransform(btQuaternion::getIdentity(), part.offset));
        }
    }
    // With 0 substeps Bullet advances once by exactly the given time instead of dividing it into
    // fixed steps.
    impl.world.stepSimulation(seconds, 0, seconds);
    impl.scan();
}

// The running total of begun and ended overlaps since construction; nothing resets it.
std::size_t BulletBaseline::triggerEvents() const
{
    return impl_->events;
}

// Call before the first replayStep(): the owner filter is asked when pairs form, so it must be in
// place before objects are added.
void BulletBaseline::beginReplay(const engine::PhysicsRecording& recording)
{
    Impl& impl = *impl_;
    impl.broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&impl.ownerFilter);
    impl.world.setGravity(toBt(recording.gravity));
    impl.world.getSolverInfo().m_numIterations = recording.solverIterations;
}

// The order matters: joints leave before the bodies they hold, removals free ids before additions
// may reuse them, and new joints come last because they look up both bodies. index must be below
// the number of recorded steps.
void BulletBaseline::replayStep(const engine::PhysicsRecording& recording, std::size_t index)
{
    Impl& impl = *impl_;
    const engine::PhysicsRecording::Step& step = recording.steps[index];
    for (std::uint32_t id : step.removedJoints) {
        if (auto found = impl.replayedJoints.find(id); found != impl.replayedJoints.end()) {
            impl.world.removeConstraint(found->second.get());
            impl.replayedJoints.erase(found);
        }
    }
    for (std::uint32_t id : step.removed) {
        if (auto found = impl.replayed.find(id); found != impl.replayed.end()) {
            if (auto* rigid = btRigidBody::upcast(found->second.object.get()))
                impl.world.removeRigidBody(rigid);
            else
                impl.world.removeCollisionObject(found->second.object.get());
            impl.replayed.erase(found);
        }
    }
    for (const auto& object : step.added)
        impl.addReplayed(object);
    for (const auto& change : step.changes)
        impl.change(change);
    for (const auto& joint : step.addedJoints)
        impl.addReplayedJoint(joint);
    impl.world.stepSimulation(step.seconds, 0, step.seconds);
    impl.scan();
}

// Counts everything in the world, hand-added objects and followers included.
std::size_t BulletBaseline::replayedObjects() const
{
    return static_cast<std::size_t>(impl_->world.getNumCollisionObjects());
}

} // namespace bench
