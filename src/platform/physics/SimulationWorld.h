#pragma once
// Carries Bullet's types: included by the physics layer's sources only.
#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine::detail {

// Bullet's discrete world, made to cost what is awake rather than what the
// level holds, while every step comes out bit for bit as Bullet's own world
// makes it:
// - a sleeping body is not damped or predicted;
// - objects that take no part in a step are parked: kept out of the lists of
//   objects and of bodies that Bullet walks several times a step (bounds,
//   kinematic state, islands, activation, gravity, forces). Static objects
//   are always parked. A body is parked after a step in which it sleeps with
//   no joint, no force, no speed and no broadphase pair with anything that
//   is not static. Parked objects keep their place in the broadphase, their
//   pairs and their contacts, so whatever comes near finds them as before.
//   A parked body comes back into the lists, where Bullet's own world would
//   hold it, before anything could read or change it: when code wakes it
//   (wake), a joint is added to it, or it gets a pair with something that is
//   not static.
// Code outside Bullet wakes bodies through wake() only: a body woken behind
// the world's back while parked would not be simulated.
class SimulationWorld final : public btDiscreteDynamicsWorld {
public:
    SimulationWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                    btCollisionConfiguration* configuration);
    ~SimulationWorld() override;
    SimulationWorld(const SimulationWorld&) = delete;
    SimulationWorld& operator=(const SimulationWorld&) = delete;

    // Every object in the world, parked ones included, in the order Bullet's
    // own world would hold them (each object's world array index is its
    // place here, as in Bullet's).
    const btCollisionObjectArray& allObjects() const { return allObjects_; }
    // What Bullet's walks see: the objects and the bodies not parked, each in
    // the order of Bullet's own world.
    const btCollisionObjectArray& listedObjects() const { return m_collisionObjects; }
    const btAlignedObjectArray<btRigidBody*>& listedBodies() const { return m_nonStaticRigidBodies; }
    // Objects parked now, static ones included, and the bodies among them.
    std::size_t parkedCount() const { return parked_.size(); }
    std::size_t parkedBodyCount() const { return parkedBodies_; }
    bool isParked(const btCollisionObject& object) const { return parked_.count(&object) != 0; }

    // activate(true), after bringing the body back if it is parked.
    void wake(btRigidBody& body);

    int stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep) override;
    void addCollisionObject(btCollisionObject* object, int group, int mask) override;
    void removeCollisionObject(btCollisionObject* object) override;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;
    void addConstraint(btTypedConstraint* constraint, bool disableCollisionsBetweenLinkedBodies) override;
    void removeConstraint(btTypedConstraint* constraint) override;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    void computeOverlappingPairs() override;

private:
    // Hears every pair the broadphase adds or removes.
    struct PairWatch final : btOverlappingPairCallback {
        SimulationWorld* world = nullptr;
        btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
        void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                    btDispatcher* dispatcher) override;
        void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    };

    void pairChanged(btCollisionObject* a, btCollisionObject* b, int change);
    void unpark(btCollisionObject& object);
    void unparkRequested();
    void parkSleepingBodies();
    bool parkable(const btRigidBody& body) const;
    void removeCollisionObjectOnly(btCollisionObject& object);
    void eraseListed(btCollisionObject& object);
    void insertListed(btCollisionObject& object);
    void relistBodies();

    btCollisionObjectArray allObjects_;
    // What Bullet's own world would hold as its non-static bodies, in order.
    btAlignedObjectArray<btRigidBody*> allBodies_;
    std::unordered_set<const btCollisionObject*> parked_;
    std::size_t parkedBodies_ = 0;
    // For objects that are not static: how many broadphase pairs they have
    // with objects that are not static either.
    std::unordered_map<const btCollisionObject*, int> movingPartners_;
    // Joints on each body.
    std::unordered_map<const btCollisionObject*, int> jointCounts_;
    std::vector<btCollisionObject*> unparkRequests_;
    PairWatch pairWatch_;
};

} // namespace engine::detail
