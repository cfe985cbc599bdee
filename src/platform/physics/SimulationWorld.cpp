#include "platform/physics/SimulationWorld.h"

#include <algorithm>

// Why parking leaves every step as Bullet's own world makes it. Bullet reads
// its lists of objects and bodies in these places, and a parked object (a
// static one, or a body asleep with no joint, force, speed or pair with
// anything not static) changes nothing in any of them:
// - the bounds, the kinematic state, gravity, prediction, the predictive
//   contacts' and the integration's walks act on awake bodies or kinematic
//   ones only; the last two also set every body's hit fraction to 1, which a
//   body asleep since the end of a step already has;
// - the end of a step zeroes a sleeping body's speeds (already zero) and
//   clears its forces (none);
// - islands: a parked body has no pair and no joint that could unite it with
//   another body, so it is an island of its own, asleep, which the island
//   pass leaves asleep and the solver skips. Leaving it out renumbers the
//   other islands in the same order, so the islands, their contacts and
//   their joints are sorted and solved in the same order as before; only the
//   order of bodies inside an island may differ, and the solver's arithmetic
//   does not depend on it. A parked body's island tag is stale but nothing
//   reads it: its contacts are all with static objects, and both sides of
//   those are asleep. Static objects take no island and stay tagged -1; the
//   island pass also marks every object as not yet in the solver, which a
//   static object, never put in it, already is.
// Things that could change a parked body bring it back first: a pair with
// something not static (heard from the pair cache and brought back once the
// step's broadphase is done: what runs before it skips sleeping bodies), a
// joint, and code waking it. A fast body's sweep meets only what its bounds,
// which cover its path, have a pair with.

namespace engine::detail {

namespace {

bool listedBefore(const btCollisionObject* listed, int index)
{
    return listed->getWorldArrayIndex() < index;
}

} // namespace

SimulationWorld::SimulationWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                 btConstraintSolver* solver, btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration)
{
    pairWatch_.world = this;
    broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(&pairWatch_);
}

SimulationWorld::~SimulationWorld()
{
    getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
    // Whatever is left goes the way Bullet's own world lets it go.
    m_collisionObjects = allObjects_;
    m_nonStaticRigidBodies = allBodies_;
}

// --- the lists ------------------------------------------------------------

// The listed objects are the unparked ones, in the order of allObjects_,
// which is the order of their world array indices.
void SimulationWorld::eraseListed(btCollisionObject& object)
{
    btCollisionObject** begin = m_collisionObjects.size() ? &m_collisionObjects[0] : nullptr;
    btCollisionObject** end = begin + m_collisionObjects.size();
    btCollisionObject** at = std::lower_bound(begin, end, object.getWorldArrayIndex(), listedBefore);
    if (at == end || *at != &object)
        return;
    std::copy(at + 1, end, at);
    m_collisionObjects.pop_back();
}

void SimulationWorld::insertListed(btCollisionObject& object)
{
    m_collisionObjects.push_back(&object);
    btCollisionObject** begin = &m_collisionObjects[0];
    btCollisionObject** end = begin + m_collisionObjects.size() - 1;
    btCollisionObject** at = std::lower_bound(begin, end, object.getWorldArrayIndex(), listedBefore);
    std::copy_backward(at, end, end + 1);
    *at = &object;
}

void SimulationWorld::relistBodies()
{
    m_nonStaticRigidBodies.resize(0);
    for (int i = 0; i < allBodies_.size(); ++i) {
        if (!isParked(*allBodies_[i]))
            m_nonStaticRigidBodies.push_back(allBodies_[i]);
    }
}

void SimulationWorld::addCollisionObject(btCollisionObject* object, int group, int mask)
{
    const int index = allObjects_.size();
    btCollisionWorld::addCollisionObject(object, group, mask);
    object->setWorldArrayIndex(index);
    allObjects_.push_back(object);
    if (object->isStaticObject()) {
        m_collisionObjects.pop_back();
        parked_.insert(object);
    }
}

void SimulationWorld::addRigidBody(btRigidBody* body)
{
    btDiscreteDynamicsWorld::addRigidBody(body);
    if (body->getCollisionShape() && !body->isStaticObject())
        allBodies_.push_back(body);
}

void SimulationWorld::addRigidBody(btRigidBody* body, int group, int mask)
{
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    if (body->getCollisionShape() && !body->isStaticObject())
        allBodies_.push_back(body);
}

void SimulationWorld::removeRigidBody(btRigidBody* body)
{
    // As Bullet's own world does: the last body takes the removed one's place.
    allBodies_.remove(body);
    removeCollisionObjectOnly(*body);
    relistBodies();
}

void SimulationWorld::removeCollisionObject(btCollisionObject* object)
{
    if (btRigidBody* body = btRigidBody::upcast(object)) {
        removeRigidBody(body);
        return;
    }
    removeCollisionObjectOnly(*object);
}

void SimulationWorld::removeCollisionObjectOnly(btCollisionObject& object)
{
    const int index = object.getWorldArrayIndex();
    if (parked_.erase(&object) == 0)
        eraseListed(object);
    else if (!object.isStaticObject())
        --parkedBodies_;
    // Bullet's removal then finds nothing of it in the list and only takes
    // its proxy and pairs out of the broadphase.
    object.setWorldArrayIndex(-1);
    btCollisionWorld::removeCollisionObject(&object);
    movingPartners_.erase(&object);
    jointCounts_.erase(&object);
    std::erase(unparkRequests_, &object);
    if (index < 0 || index >= allObjects_.size() || allObjects_[index] != &object)
        return;
    // As Bullet's own world does: the last object takes the removed one's
    // place.
    btCollisionObject* moved = allObjects_[allObjects_.size() - 1];
    if (moved != &object) {
        const bool listed = !isParked(*moved);
        if (listed)
            eraseListed(*moved);
        allObjects_[index] = moved;
        moved->setWorldArrayIndex(index);
        if (listed)
            insertListed(*moved);
    }
    allObjects_.pop_back();
}

void SimulationWorld::addConstraint(btTypedConstraint* constraint, bool disableCollisionsBetweenLinkedBodies)
{
    for (btRigidBody* body : {&constraint->getRigidBodyA(), &constraint->getRigidBodyB()}) {
        ++jointCounts_[body];
        if (isParked(*body))
            unpark(*body);
    }
    btDiscreteDynamicsWorld::addConstraint(constraint, disableCollisionsBetweenLinkedBodies);
}

void SimulationWorld::removeConstraint(btTypedConstraint* constraint)
{
    for (const btRigidBody* body : {&constraint->getRigidBodyA(), &constraint->getRigidBodyB()}) {
        auto found = jointCounts_.find(body);
        if (found != jointCounts_.end() && --found->second <= 0)
            jointCounts_.erase(found);
    }
    btDiscreteDynamicsWorld::removeConstraint(constraint);
}

// --- parking --------------------------------------------------------------

void SimulationWorld::wake(btRigidBody& body)
{
    if (isParked(body))
        unpark(body);
    body.activate(true);
}

void SimulationWorld::unpark(btCollisionObject& object)
{
    if (object.isStaticObject() || parked_.erase(&object) == 0)
        return;
    --parkedBodies_;
    insertListed(object);
    relistBodies();
}

void SimulationWorld::unparkRequested()
{
    for (std::size_t i = 0; i < unparkRequests_.size(); ++i)
        unpark(*unparkRequests_[i]);
    unparkRequests_.clear();
}

bool SimulationWorld::parkable(const btRigidBody& body) const
{
    const btVector3 zero(0, 0, 0);
    return body.getActivationState() == ISLAND_SLEEPING && !body.isStaticOrKinematicObject() &&
           movingPartners_.count(&body) == 0 && jointCounts_.count(&body) == 0 && body.getNumConstraintRefs() == 0 &&
           body.getLinearVelocity() == zero && body.getAngularVelocity() == zero && body.getTotalForce() == zero &&
           body.getTotalTorque() == zero && body.getHitFraction() == btScalar(1);
}

void SimulationWorld::parkSleepingBodies()
{
    int kept = 0;
    bool parkedAny = false;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (parkable(*body)) {
            eraseListed(*body);
            parked_.insert(body);
            ++parkedBodies_;
            parkedAny = true;
        } else {
            m_nonStaticRigidBodies[kept++] = body;
        }
    }
    if (parkedAny)
        m_nonStaticRigidBodies.resize(kept);
}

void SimulationWorld::pairChanged(btCollisionObject* a, btCollisionObject* b, int change)
{
    if (a->isStaticObject() || b->isStaticObject())
        return;
    for (btCollisionObject* object : {a, b}) {
        auto [at, added] = movingPartners_.try_emplace(object, 0);
        at->second += change;
        if (at->second <= 0)
            movingPartners_.erase(at);
        if (change > 0 && isParked(*object))
            unparkRequests_.push_back(object);
    }
}

btBroadphasePair* SimulationWorld::PairWatch::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1)
{
    world->pairChanged(static_cast<btCollisionObject*>(proxy0->m_clientObject),
                       static_cast<btCollisionObject*>(proxy1->m_clientObject), 1);
    return nullptr;
}

void* SimulationWorld::PairWatch::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                                        btDispatcher*)
{
    world->pairChanged(static_cast<btCollisionObject*>(proxy0->m_clientObject),
                       static_cast<btCollisionObject*>(proxy1->m_clientObject), -1);
    return nullptr;
}

// The pair cache removes a proxy's pairs one by one, each heard above.
void SimulationWorld::PairWatch::removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) {}

// --- the step -------------------------------------------------------------

int SimulationWorld::stepSimulation(btScalar timeStep, int maxSubSteps, btScalar fixedTimeStep)
{
    const int steps = btDiscreteDynamicsWorld::stepSimulation(timeStep, maxSubSteps, fixedTimeStep);
    parkSleepingBodies();
    return steps;
}

// Bullet damps every non-static body and predicts its next pose each step,
// asleep or not. A sleeping body's prediction is read by nothing before it
// wakes: it wakes before a step (and is then predicted in it) or inside one,
// after the bounds were taken, and its integration then predicts afresh.
// With no damping set, the damping of a sleeping body changes nothing either.
void SimulationWorld::predictUnconstraintMotion(btScalar timeStep)
{
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || !body->isActive())
            continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void SimulationWorld::computeOverlappingPairs()
{
    btDiscreteDynamicsWorld::computeOverlappingPairs();
    // Pairs made since the last step, by code or by this step's bounds:
    // nothing before the narrow phase reads a sleeping body.
    unparkRequested();
}

} // namespace engine::detail
