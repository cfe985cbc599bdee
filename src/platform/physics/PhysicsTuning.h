#pragma once

// Simulation settings shared by PhysicsWorld and BulletBaseline, so that the
// benchmark compares the same simulation.
namespace engine::physics_tuning {

constexpr float gravityY = -9.81f;
// Half extents below this are raised to it, so degenerate boxes stay valid.
constexpr float minimumHalfExtent = 1e-3f;
// Bullet's boxes keep their margin inside the given extents, so it never
// shows as a gap; at most a fifth of the smallest half extent keeps thin boxes
// valid.
constexpr float defaultMargin = 0.04f;
constexpr float marginShareOfSmallestHalfExtent = 0.2f;
// Error reduction of a swing joint's socket per step: stiff, so hanging
// chains keep their spacing.
constexpr float jointErp = 0.9f;
// The fewest that keep a tower of 30 jointed pizzas on a moving rider
// standing (SwingJoint.ThirtyPizzaTowerOnAMovingRiderStaysStanding); 19 do
// not.
constexpr int solverIterations = 20;
// Share of a penetration removed per step, by moving the bodies apart
// without giving them speed. High, so that a body carried by a moving static
// collider sinks into it by less than a centimetre.
constexpr float penetrationRecovery = 0.8f;

// A body slower than these (units and radians per second) for two seconds
// falls asleep and costs nothing until something wakes it.
constexpr float sleepingSpeed = 0.1f;
constexpr float sleepingAngularSpeed = 0.2f;
// Continuous collision of a solid body whose thinnest box has this half
// extent: swept in the steps where it moves further than the threshold, with
// a sphere of the radius. Half the thickness: a body that sinks deeper into
// a thin box may be pushed out of its far side. Slower bodies cost nothing.
constexpr float ccdMotionThreshold(float smallestHalfExtent)
{
    return smallestHalfExtent;
}
constexpr float ccdSweptSphereRadius(float smallestHalfExtent)
{
    return smallestHalfExtent * 0.5f;
}

} // namespace engine::physics_tuning
