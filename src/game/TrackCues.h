#pragma once
#include <glm/glm.hpp>

namespace engine {
class SceneObject;
class World;
} // namespace engine

// What the player hears and sees when the track acts on the rider: a sound
// for every prop and a bit of motion with it. The player and the level call
// these right after they have acted; nothing here changes the run (no
// physics, no game state, no draws from the game's random numbers), so
// headless runs stay as they were, plus the trace lines of the sounds.
//
// Each cue plays its clip through AudioManager (so the sound volume and the
// enable flag apply) and leaves its visual on new scene objects that clean
// themselves up.
class TrackCues {
public:
    // Loads every clip of the cues, so the first gate does not load in the
    // middle of the ride. Called by the player's start hook.
    static void preload();

    // A pizza-count gate at `gate` (its world position) that added (change
    // > 0) or removed pizzas: "gate_plus" or "gate_minus", and a floating
    // "+4" in green or "−2" in red over it. A change of 0 shows nothing.
    static void gate(engine::World& world, glm::vec3 gate, int change);
    // A speed-up pad: "speed_up", and streaks flying back past the camera
    // from the rider for a second.
    static void speedUp(engine::SceneObject& player);
    // The cheese puddle: "brake", and a splash of cheese at the rider's wheels.
    static void brake(engine::SceneObject& player);
    // The flying fist's hit: "fist_hit", a camera shake, a "POW!" and a burst
    // of stars at the rider.
    static void fistHit(engine::SceneObject& player);
    // A road-down section giving way under `section`'s position: "road_down",
    // a cloud of dust and grit, and a small camera shake.
    static void roadDown(engine::World& world, glm::vec3 section);

    // The floating words' colours.
    static constexpr glm::vec4 gainColor{0.45f, 0.92f, 0.36f, 1.0f};
    static constexpr glm::vec4 lossColor{1.0f, 0.36f, 0.28f, 1.0f};
};
