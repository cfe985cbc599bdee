/*
 * Checks that a world which takes sleeping objects out of Bullet's walks still steps exactly like
 * Bullet's own. Two scenes, one on each kind of world, are filled by the same calls and stirred by
 * the same script before each step, then compared bit for bit after it. An object's index is its
 * place in the scene's list and also its user index, which is how twins are matched across the two
 * worlds. This holds only while both scenes get the same additions and removals in the same order.
 * A last test uses the parking world alone.
 */
#include "platform/physics/BulletAllocator.h"
#include "platform/physics/PhysicsTuning.h"
#include "platform/physics/SimulationWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::detail::SimulationWorld;
using namespace engine::physics_tuning;

constexpr btScalar step = 0.02f;

// Bullet's own world, with its list of bodies in view.
struct OpenWorld final : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // The array is a protected member of Bullet's world, so a derived class has to hand it out.
    const btAlignedObjectArray<btRigidBody*>& bodies() const { return m_nonStaticRigidBodies; }
};

// One scene of boxes, on Bullet's own world or on the parking one, with the
// physics world's solver settings. Objects are named by the order they were
// added in; a removed one stays empty.
class Scene {
public:
    // Sets exactly one of parking_ and open_; the accessors below branch on parking_. The typed
    // pointer is taken before the move because world_ knows only the common base.
    explicit Scene(bool parking)
    {
        if (parking) {
            auto made = std::make_unique<SimulationWorld>(&dispatcher_, &broadphase_, &solver_, &configuration_);
            parking_ = made.get();
            world_ = std::move(made);
        } else {
            auto made = std::make_unique<OpenWorld>(&dispatcher_, &broadphase_, &solver_, &configuration_);
            open_ = made.get();
            world_ = std::move(made);
        }
        world_->setGravity(btVector3(0, gravityY, 0));
        // Bounds are then refreshed for active objects only, so sleepers and the tiles, which
        // start asleep, cost nothing here.
        world_->setForceUpdateAllAabbs(false);
        // Both solvers start from the same seed, so a random order could not set the two worlds
        // apart.
        solver_.setRandSeed(0);
        world_->getSolverInfo().m_splitImpulse = 1;
        // With 0, every overlapping contact is pushed apart by the split impulse, at the rate in
        // m_erp2, without adding to the body's speed. Bullet's default leaves shallow overlaps
        // out.
        world_->getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
        world_->getSolverInfo().m_erp2 = penetrationRecovery;
        world_->getSolverInfo().m_numIterations = solverIterations;
    }

    // Members die in reverse order of declaration, so joints_, objects_ and shapes_ go before
    // world_, which would be left with dangling pointers. Joints leave first, as taking one out
    // also touches the two bodies it links.
    ~Scene()
    {
        for (auto& joint : joints_)
            world_->removeConstraint(joint.get());
        for (auto& object : objects_) {
            if (object)
                world_->removeCollisionObject(object.get());
        }
    }

    // Makes a plain collision object, not a rigid body, so upcast gives null for it and it is
    // never in the body lists. The returned index equals the user index set before the object is
    // stored: the first object gets 0.
    int addStatic(const btVector3& center, const btVector3& half)
    {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape(half));
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), center));
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        object->forceActivationState(ISLAND_SLEEPING);
        object->setUserIndex(static_cast<int>(objects_.size()));
        world_->addCollisionObject(object.get());
        objects_.push_back(std::move(object));
        return static_cast<int>(objects_.size()) - 1;
    }

    // Each box has mass 1, so an impulse is also the change in speed: 3 along x adds 3 m/s.
    int addBox(const btVector3& center, const btVector3& half, const btVector3& velocity = btVector3(0, 0, 0))
    {
        btVector3 inertia;
        btBoxShape* box = shape(half);
        box->calculateLocalInertia(1, inertia);
        // Without a motion state the body starts from m_startWorldTransform, and its world
        // transform is the one pose to read or write.
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, box, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), center);
        auto body = std::make_unique<btRigidBody>(info);
        body->setSleepingThresholds(sleepingSpeed, sleepingAngularSpeed);
        body->setLinearVelocity(velocity);
        const btScalar smallest = std::min({half.x(), half.y(), half.z()});
        body->setCcdMotionThreshold(ccdMotionThreshold(smallest));
        body->setCcdSweptSphereRadius(ccdSweptSphereRadius(smallest));
        body->setUserIndex(static_cast<int>(objects_.size()));
        world_->addRigidBody(body.get());
        objects_.push_back(std::move(body));
        return static_cast<int>(objects_.size()) - 1;
    }

    // The index must name a box that is still there: a tile's upcast is null, and a removed
    // object's slot is empty.
    btRigidBody& body(int index) { return *btRigidBody::upcast(objects_[static_cast<std::size_t>(index)].get()); }

    // A parked body is missing from the lists Bullet walks, so the parking world must do the
    // waking itself. On Bullet's own world, activate(true) also restarts the body's sleep timer.
    void wake(btRigidBody& rigid)
    {
        if (parking_)
            parking_->wake(rigid);
        else
            rigid.activate(true);
    }

    // Wakes first, because an impulse only changes the velocity and does not wake a sleeping body.
    void push(int index, const btVector3& impulse)
    {
        wake(body(index));
        body(index).applyCentralImpulse(impulse);
    }

    // Keeps rotation and velocity. The interpolation pose moves along so that it does not stay at
    // the old place, and the wake comes last so that it finds the body at its new pose.
    void teleport(int index, const btVector3& to)
    {
        btRigidBody& rigid = body(index);
        rigid.setWorldTransform(btTransform(rigid.getWorldTransform().getBasis(), to));
        rigid.setInterpolationWorldTransform(rigid.getWorldTransform());
        wake(rigid);
    }

    // Anchors the joint 1 above the centre of a and expresses that same point in the space of b,
    // so joining pulls on nothing by itself. For upright boxes at x = 9 and x = 12 and equal
    // height, frameB sits at (-3, 1, 0). Neither body is woken here, and the true passed below
    // turns off collisions between the two.
    void join(int a, int b)
    {
        const btTransform frameA(btQuaternion::getIdentity(), btVector3(0, 1, 0));
        const btTransform frameB = body(b).getWorldTransform().inverse() * body(a).getWorldTransform() * frameA;
        joints_.push_back(std::make_unique<btConeTwistConstraint>(body(a), body(b), frameA, frameB));
        world_->addConstraint(joints_.back().get(), true);
    }

    // Takes the object out; bodies whose bounds met it wake, as the physics
    // world wakes what rested on a static collider that goes.
    void remove(int index)
    {
        btCollisionObject& object = *objects_[static_cast<std::size_t>(index)];
        btVector3 low;
        btVector3 high;
        object.getCollisionShape()->getAabb(object.getWorldTransform(), low, high);
        struct Waker final : btBroadphaseAabbCallback {
            Scene* scene = nullptr;
            const btCollisionObject* except = nullptr;
            bool process(const btBroadphaseProxy* proxy) override
            {
                // Static neighbours give a null upcast and are passed over, as is the object being
                // removed.
                auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (btRigidBody* rigid = btRigidBody::upcast(other); rigid && other != except)
                    scene->wake(*rigid);
                return true;
            }
        } waker;
        waker.scene = this;
        waker.except = &object;
        // The query runs before the removal, while the object and its shape are still valid.
        broadphase_.aabbTest(low, high, waker);
        world_->removeCollisionObject(&object);
        // The slot is emptied, not erased, so later indices stay good. The object may be freed
        // only now that the world has let go of it.
        objects_[static_cast<std::size_t>(index)].reset();
    }

    // With 0 as the substep limit, Bullet takes one step of exactly the given length and carries
    // no time over to the next call.
    void stepOnce() { world_->stepSimulation(step, 0, step); }

    std::size_t objectCount() const { return objects_.size(); }
    const btCollisionObject* object(std::size_t index) const { return objects_[index].get(); }
    const btCollisionObjectArray& allObjects() const
    {
        return parking_ ? parking_->allObjects() : world_->getCollisionObjectArray();
    }
    // Bullet's own world's bodies, or the parking world's listed ones.
    const btAlignedObjectArray<btRigidBody*>& bodies() const
    {
        return parking_ ? parking_->listedBodies() : open_->bodies();
    }
    const btCollisionObjectArray& listedObjects() const
    {
        return parking_ ? parking_->listedObjects() : world_->getCollisionObjectArray();
    }
    std::size_t parkedCount() const { return parking_ ? parking_->parkedCount() : 0; }
    std::size_t parkedBodyCount() const { return parking_ ? parking_->parkedBodyCount() : 0; }
    bool isParkedObject(const btCollisionObject& object) const { return parking_ && parking_->isParked(object); }
    bool isParked(int index) const
    {
        return parking_ && parking_->isParked(*objects_[static_cast<std::size_t>(index)]);
    }

private:
    // Makes a new shape for each call. The scene owns it until the end, even after its object is
    // removed. The margin is capped by a share of the smallest half extent, so that a tiny box
    // does not get a margin out of proportion to its size.
    btBoxShape* shape(const btVector3& half)
    {
        shapes_.push_back(std::make_unique<btBoxShape>(half));
        shapes_.back()->setMargin(
            std::min(defaultMargin, marginShareOfSmallestHalfExtent * std::min({half.x(), half.y(), half.z()})));
        return shapes_.back().get();
    }

    // Bullet's memory comes from the physics layer's allocator from the first
    // object on, as in the game.
    struct AllocatorFirst {
        // Must stay the first member: members are built in declaration order, and Bullet's objects
        // allocate in their constructors. Memory taken from one allocator and returned to another
        // would corrupt the heap.
        AllocatorFirst() { engine::detail::installBulletAllocator(); }
    } allocatorFirst_;
    btDefaultCollisionConfiguration configuration_;
    // The dispatcher uses the configuration, and the world uses all four objects declared before
    // it, so this order also makes them outlive the world.
    btCollisionDispatcher dispatcher_{&configuration_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    // Typed views of world_, which owns the object; one of the two stays null.
    SimulationWorld* parking_ = nullptr;
    OpenWorld* open_ = nullptr;
    std::vector<std::unique_ptr<btBoxShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    std::vector<std::unique_ptr<btConeTwistConstraint>> joints_;
};

// Bit for bit: poses, speeds, sleeping state, and the order of the objects.
::testing::AssertionResult sameWorlds(const Scene& bullet, const Scene& parking)
{
    // Both scenes must have had the same calls, so a slot empty in one is empty in the other and
    // is skipped.
    for (std::size_t i = 0; i < bullet.objectCount(); ++i) {
        const btCollisionObject* a = bullet.object(i);
        const btCollisionObject* b = parking.object(i);
        if (!a)
            continue;
        const std::string which = "object " + std::to_string(i);
        // Compares bytes, not values, so even 0 and -0 count as different. No tolerance is wanted:
        // a tiny difference would grow over the following steps.
        if (std::memcmp(&a->getWorldTransform(), &b->getWorldTransform(), sizeof(btTransform)) != 0)
            return ::testing::AssertionFailure() << which << " is elsewhere";
        if (a->getActivationState() != b->getActivationState())
            return ::testing::AssertionFailure() << which << " sleeps differently";
        if (a->getWorldArrayIndex() != b->getWorldArrayIndex())
            return ::testing::AssertionFailure() << which << " has another world array index";
        const btRigidBody* ra = btRigidBody::upcast(a);
        const btRigidBody* rb = btRigidBody::upcast(b);
        if (ra && (std::memcmp(&ra->getLinearVelocity(), &rb->getLinearVelocity(), sizeof(btVector3)) != 0 ||
                   std::memcmp(&ra->getAngularVelocity(), &rb->getAngularVelocity(), sizeof(btVector3)) != 0))
            return ::testing::AssertionFailure() << which << " moves at another speed";
    }
    // The lists Bullet walks: the parking world's are Bullet's own, less
    // what is parked, in the same order.
    const btCollisionObjectArray& all = bullet.allObjects();
    // Must come before the loop below, which uses one index for both lists.
    if (all.size() != parking.allObjects().size())
        return ::testing::AssertionFailure()
               << "the worlds hold " << all.size() << " and " << parking.allObjects().size() << " objects";
    std::vector<int> expected;
    std::vector<int> listed;
    std::size_t parkedBodies = 0;
    for (int i = 0; i < all.size(); ++i) {
        const btCollisionObject& mine = *parking.allObjects()[i];
        // Objects are matched by user index because their addresses differ between the worlds. The
        // array index must hold for parked objects too, since Bullet fills the gap left by a
        // removal with the last object.
        if (all[i]->getUserIndex() != mine.getUserIndex() || mine.getWorldArrayIndex() != i)
            return ::testing::AssertionFailure() << "the objects are held in another order at " << i;
        if (!parking.isParkedObject(mine))
            expected.push_back(mine.getUserIndex());
        else if (!mine.isStaticObject())
            ++parkedBodies;
    }
    // Tiles can be parked as well, so only the parked objects that are not static are counted as
    // bodies.
    if (parkedBodies != parking.parkedBodyCount())
        return ::testing::AssertionFailure() << parkedBodies << " bodies are parked, not " << parking.parkedBodyCount();
    for (int i = 0; i < parking.listedObjects().size(); ++i)
        listed.push_back(parking.listedObjects()[i]->getUserIndex());
    if (listed != expected)
        return ::testing::AssertionFailure() << "the listed objects are not Bullet's less the parked ones";
    expected.clear();
    listed.clear();
    for (int i = 0; i < bullet.bodies().size(); ++i) {
        const int index = bullet.bodies()[i]->getUserIndex();
        // Parking is asked of the twin in the other scene, found through the shared user index.
        if (!parking.isParkedObject(*parking.object(static_cast<std::size_t>(index))))
            expected.push_back(index);
    }
    for (int i = 0; i < parking.bodies().size(); ++i)
        listed.push_back(parking.bodies()[i]->getUserIndex());
    if (listed != expected)
        return ::testing::AssertionFailure() << "the listed bodies are not Bullet's less the parked ones";
    return ::testing::AssertionSuccess();
}

// A row of boxes on tiles of road: they settle, fall asleep (and are parked),
// and then the script stirs them.
struct Stirring {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // Called before each step with the step's number and the scene's row of
    // boxes (by index) and tiles.
    std::function<void(Scene&, int, const std::vector<int>&, const std::vector<int>&)> script;
    int steps;

    friend void PrintTo(const Stirring& c, std::ostream* os) { *os << c.name; }
};

// Tiles and boxes are added in turn, so tile i is object 2i and box i is object 2i + 1. The
// stacked box comes on top of this count, as boxes[8] and object 16.
constexpr int boxCount = 8;
constexpr int asleep = 200; // 4 s: every box has slept for a while

class SimulationWorldStirring : public ::testing::TestWithParam<Stirring> {};

// Catches parking that changes what Bullet would do: a parked body missing a
// contact, a wake, a joint or a sweep that meets it, coming back in another
// order, or the world's order of objects drifting when objects come and go.
TEST_P(SimulationWorldStirring, StepsBitForBitAsBulletsOwnWorld)
{
    const Stirring& c = GetParam();
    Scene bullet(false);
    Scene parking(true);
    std::vector<int> boxes;
    std::vector<int> tiles;
    for (Scene* scene : {&bullet, &parking}) {
        // Cleared for each scene, as both passes produce the same indices and one copy serves
        // both.
        boxes.clear();
        tiles.clear();
        for (int i = 0; i < boxCount; ++i) {
            // Tiles are 3 wide and 3 apart, so they meet edge to edge from x = -1.5 to 22.5, with
            // their top at 0. Each box starts 0.1 above it.
            tiles.push_back(scene->addStatic(btVector3(3.0f * i, -0.5f, 0), btVector3(1.5f, 0.5f, 2)));
            boxes.push_back(scene->addBox(btVector3(3.0f * i, 0.6f, 0), btVector3(0.5f, 0.5f, 0.5f)));
        }
        // One box stands on another: they touch, so they sleep as one island
        // and are not parked.
        boxes.push_back(scene->addBox(btVector3(3.0f * (boxCount - 1), 1.65f, 0), btVector3(0.5f, 0.5f, 0.5f)));
    }
    for (int n = 0; n < c.steps; ++n) {
        c.script(bullet, n, boxes, tiles);
        c.script(parking, n, boxes, tiles);
        bullet.stepOnce();
        parking.stepOnce();
        // Checked after every step, so a failure names the first step at which the worlds part.
        ASSERT_TRUE(sameWorlds(bullet, parking)) << "after step " << n;
        if (n == asleep - 1) { // every tile and every box but the stacked two left out of Bullet's walks
            // Eight tiles and seven boxes make 15; the eighth box carries the stacked one. Scripts
            // act from step 200 on, just after this count.
            EXPECT_EQ(parking.parkedCount(), 2u * boxCount - 1);
            EXPECT_EQ(parking.parkedBodyCount(), boxCount - 1u);
        }
    }
}

const Stirring stirrings[] = {
    {"ABoxThrownIntoTheRow",
     [](Scene& s, int n, const std::vector<int>&, const std::vector<int>&) {
         // The gap to box 0 is 0.2 and 14 m/s covers 0.28 in a step, so it arrives at once, while
         // the row is still parked.
         if (n == asleep)
             s.addBox(btVector3(-1.2f, 0.6f, 0), btVector3(0.5f, 0.5f, 0.5f), btVector3(14, 0, 0));
     },
     500},
    {"AFastSmallBoxSweptIntoASleeper",
     [](Scene& s, int n, const std::vector<int>&, const std::vector<int>&) {
         // Falls on box 2, at x = 6. It covers 1.2 per step, more than that box's height of 1, so
         // the sweep has to see parked bodies as well.
         if (n == asleep)
             s.addBox(btVector3(6, 4, 0), btVector3(0.05f, 0.05f, 0.05f), btVector3(0, -60, 0));
     },
     400},
    {"WokenPushedAndTeleportedFromCode",
     [](Scene& s, int n, const std::vector<int>& boxes, const std::vector<int>&) {
         if (n == asleep)
             s.push(boxes[2], btVector3(3, 0, 0));
         if (n == asleep + 5)
             s.teleport(boxes[5], btVector3(15, 3, 0.5f));
         // Box 7 carries the stacked box, so this wakes a sleeper that was not parked when the row
         // was counted.
         if (n == asleep + 40)
             s.wake(s.body(boxes[7]));
     },
     500},
    {"JoinedWhileAsleep",
     [](Scene& s, int n, const std::vector<int>& boxes, const std::vector<int>&) {
         if (n == asleep)
             s.join(boxes[3], boxes[4]);
         // Pushing one box up must bring its joint partner along, though the partner was asleep
         // when they were joined.
         if (n == asleep + 10)
             s.push(boxes[3], btVector3(0, 4, 0));
     },
     500},
    {"ObjectsComingAndGoing",
     [](Scene& s, int n, const std::vector<int>& boxes, const std::vector<int>& tiles) {
         if (n == asleep)
             s.remove(tiles[1]); // a box falls
         if (n == asleep + 2)
             s.remove(boxes[6]); // a parked box goes
         if (n == asleep + 3)
             s.remove(tiles[0]); // and the first, ahead of everything
         if (n == asleep + 30)
             s.addBox(btVector3(12, 3, 0), btVector3(0.4f, 0.4f, 0.4f)); // drops onto box 4
         if (n == asleep + 32)
             s.remove(tiles[6]); // the falling box, last of all, takes its place
         // Runs after the removal written below it: n decides the order, so box 0 goes at step 260
         // and this tile comes at 270. It lies well past the end of the road and touches nothing.
         if (n == asleep + 70)
             s.addStatic(btVector3(40, -0.5f, 0), btVector3(1, 0.5f, 1));
         if (n == asleep + 60)
             s.remove(boxes[0]); // falling
     },
     600},
};

INSTANTIATE_TEST_SUITE_P(, SimulationWorldStirring, ::testing::ValuesIn(stirrings),
                         [](const ::testing::TestParamInfo<Stirring>& param) { return std::string(param.param.name); });

// Catches a parked body that code teleports and wakes staying out of the
// simulation.
TEST(SimulationWorldTest, WakeBringsAParkedBodyBack)
{
    Scene scene(true);
    scene.addStatic(btVector3(0, -0.5f, 0), btVector3(2, 0.5f, 2));
    const int box = scene.addBox(btVector3(0, 0.6f, 0), btVector3(0.5f, 0.5f, 0.5f));
    for (int n = 0; n < asleep; ++n)
        scene.stepOnce();
    // Without this the test would prove nothing, as a body that was never parked falls anyway.
    ASSERT_TRUE(scene.isParked(box));
    scene.teleport(box, btVector3(0, 3, 0));
    EXPECT_FALSE(scene.isParked(box));
    for (int n = 0; n < 10; ++n)
        scene.stepOnce();
    // The box was at rest when teleported, so if it were still left out of the step, its height
    // would stay at exactly 3.
    EXPECT_LT(scene.body(box).getWorldTransform().getOrigin().y(), 3.0f) << "the woken box did not fall";
}

} // namespace
