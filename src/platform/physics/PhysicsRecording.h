#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <vector>

namespace engine {

// What a PhysicsWorld asked of its simulation, step by step, in the
// simulation's own terms: the collision objects it put in and took out, the
// poses, velocities, forces and settings it changed between steps, and the
// joints. Enough to build and step the same world on the bare simulation
// library, so a benchmark can hold the game's physics against it
// (PhysicsWorld::record). Nothing here refers to scene objects.
//
// Objects and joints are named by ids that are never reused within one
// recording. Poses are the simulated objects' own (a body's is its centre of
// mass), in world space.
struct PhysicsRecording {
    struct Box {
        glm::vec3 center{0.0f}; // in the object's frame
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 halfExtents{0.5f}; // margin included
        float margin = 0.04f;
    };
    struct Object {
        std::uint32_t id = 0;
        // Objects with the same owner (a body and the triggers it carries)
        // never meet; 0 is none.
        std::uint32_t owner = 0;
        bool rigidBody = false;
        std::vector<Box> boxes; // none: collides with nothing
        bool compound = false;  // the boxes are children of a compound shape
        int collisionFlags = 0;
        int group = 0;
        int mask = 0;
        int activationState = 1;
        float friction = 0.5f;
        float restitution = 0.0f;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        // Rigid bodies only.
        float mass = 0.0f;
        glm::vec3 inertia{0.0f};
        glm::vec3 gravity{0.0f};
        glm::vec3 angularFactor{1.0f};
        glm::vec3 velocity{0.0f};
        glm::vec3 angularVelocity{0.0f};
        float ccdMotionThreshold = 0.0f;
        float ccdSweptSphereRadius = 0.0f;
        float sleepingSpeed = 0.0f;
        float sleepingAngularSpeed = 0.0f;
    };
    // A change made to an object between two steps; only the fields its
    // flags name are meant.
    struct Change {
        enum : std::uint32_t { Pose = 1, Velocity = 2, Force = 4, Settings = 8, Activation = 16 };
        std::uint32_t id = 0;
        std::uint32_t what = 0;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 velocity{0.0f};
        glm::vec3 angularVelocity{0.0f};
        glm::vec3 force{0.0f};
        float mass = 0.0f;
        glm::vec3 inertia{0.0f};
        glm::vec3 gravity{0.0f};
        glm::vec3 angularFactor{1.0f};
        int activationState = 1;
    };
    // A ball-and-socket joint with cone and twist limits between two bodies.
    struct Joint {
        std::uint32_t id = 0;
        std::uint32_t bodyA = 0;
        std::uint32_t bodyB = 0;
        glm::vec3 framePositionA{0.0f};
        glm::quat frameRotationA{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 framePositionB{0.0f};
        glm::quat frameRotationB{1.0f, 0.0f, 0.0f, 0.0f};
        float swingSpan1 = 0.0f;
        float swingSpan2 = 0.0f;
        float twistSpan = 0.0f;
        float erp = 0.0f;
    };
    struct Step {
        float seconds = 0.0f;
        std::vector<std::uint32_t> removedJoints;
        std::vector<std::uint32_t> removed;
        std::vector<Object> added;
        std::vector<Change> changes;
        std::vector<Joint> addedJoints;
    };

    std::vector<Step> steps;
    // Settings of the whole simulation.
    int solverIterations = 0;
    glm::vec3 gravity{0.0f};
};

} // namespace engine
