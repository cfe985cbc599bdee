#pragma once
#include "platform/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Throws out bursts of small camera-facing particles in world space (the
// finale's confetti). A burst emits `count` particles at the object's
// position, each moving at a speed drawn from [speedMin, speedMax] in a
// direction within `spread` degrees of the object's up axis (180: any
// direction). Particles fall with `gravity` (units/s^2, downwards), slow
// down with `drag` (1/s), take one colour of `colors` at random, shrink or
// grow from sizeStart to sizeEnd and fade to endAlpha over their lifetime.
// Simulated in the frame hooks with scaled game time, so it runs headless
// and pauses with the time scale. Draws come from its own seeded sequence,
// so particles never disturb the game's random numbers.
class ParticleEmitter : public Component {
public:
    struct Particle {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        glm::vec3 color{1.0f};
        float age = 0.0f;
        float lifetime = 1.0f;
    };

    // Particles one emitter keeps alive at most. A burst beyond it emits
    // only what fits, with one warning per emitter; a template whose
    // `count` is negative or above it is refused when read.
    static constexpr int maxParticles = 10000;

    int count = 40;
    float lifetime = 1.5f;
    float speedMin = 2.0f;
    float speedMax = 5.0f;
    float spread = 35.0f;
    float gravity = 9.81f;
    float drag = 0.6f;
    std::vector<glm::vec3> colors{glm::vec3(1.0f)};
    float sizeStart = 0.18f;
    float sizeEnd = 0.08f;
    float endAlpha = 0.0f;
    // Burst once when the component starts.
    bool playOnStart = true;
    // Seconds between automatic bursts after the first; 0: no repeats.
    float repeatInterval = 0.0f;
    // Seed of this emitter's draws; 0 picks one from the object's id.
    int seed = 0;

    // Emits `particles` particles now (count when negative), as many as
    // fit under maxParticles.
    void burst(int particles = -1);
    // The read-time check of a stored `count`: 0 to maxParticles.
    static bool checkCount(int value, std::string& problem);
    void clear() { particles_.clear(); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Size and alpha of a particle at its current age.
    float sizeOf(const Particle& particle) const;
    float alphaOf(const Particle& particle) const;
    // Advances every particle by `seconds` and drops the expired ones.
    void simulate(float seconds);

    void onStart() override;
    void onFrame() override;

private:
    float nextRandom();

    std::vector<Particle> particles_;
    std::uint32_t state_ = 0;
    float untilRepeat_ = 0.0f;
    bool warnedFull_ = false;
};

} // namespace engine
