#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <memory>

namespace engine {
struct PhysicsRecording;
}

namespace bench {

// A scene of boxes built directly on Bullet, with nothing of the engine in
// between: the yardstick the physics benchmark holds PhysicsWorld against.
// It uses the same simulation settings (solver, sleeping, continuous
// collision) and the same collision groups, reads
// trigger overlaps the way a direct Bullet program would (from the contact
// manifolds, no per-collider objects) and counts enter and exit events
// without calling anyone. Not for game code.
class BulletBaseline {
public:
    BulletBaseline();
    ~BulletBaseline();
    BulletBaseline(const BulletBaseline&) = delete;
    BulletBaseline& operator=(const BulletBaseline&) = delete;

    void addStaticBox(const glm::vec3& center, const glm::vec3& size, bool trigger);
    // A dynamic body with its origin at `position`; returns its index.
    int addBody(const glm::vec3& position, float mass, bool useGravity, bool freezeRotation);
    // A box carried by a body, centred at `offset` from the body's origin.
    // Add all boxes of a body before its first step or joint.
    void addBodyBox(int body, const glm::vec3& offset, const glm::vec3& size, bool trigger);
    // Hangs `body` from `connected` at their present offset, socket at the
    // origin of `body`.
    void addSwingJoint(int body, int connected);

    // Lets a body go as a fall does: gravity on, and a body that is itself a
    // trigger turns solid.
    void release(int body);

    // A teleport: velocities are kept, and the body wakes.
    void setPose(int body, const glm::vec3& position, const glm::quat& rotation);
    glm::vec3 position(int body) const;

    // One step of `seconds`, then the trigger enter and exit events.
    void step(float seconds);
    std::size_t triggerEvents() const;

    // Replaying a world recorded from the game (PhysicsWorld::record): takes
    // the recording's solver and gravity settings and keeps the objects that
    // share an owner from meeting, as the game's world does. Call once,
    // before the first replayed step, on a baseline with nothing else in it.
    void beginReplay(const engine::PhysicsRecording& recording);
    // Makes the recorded step's changes (joints and objects out, objects in,
    // poses, velocities, forces, settings and wake-ups, joints in) the way a
    // program written on Bullet alone would, then steps as step() does.
    void replayStep(const engine::PhysicsRecording& recording, std::size_t index);
    // Objects in the replayed world.
    std::size_t replayedObjects() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace bench
