/*
 * Emits bursts of particles and moves them on the CPU, one step per frame. onStart and onFrame
 * decide when burst runs; burst appends to the particle list, and simulate ages it and drops what
 * has expired. Random values come from nextRandom in a fixed order per particle, so reordering the
 * draws changes what a given seed produces.
 */
#include "platform/render/ParticleEmitter.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

float ParticleEmitter::nextRandom()
{
    if (state_ == 0) {
        const std::uint64_t base = seed != 0 ? static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) : id();
        // State 0 means not yet seeded, and xorshift would stay at 0 for good, so the lowest bit
        // is forced on. Changing `seed` after the first draw has no effect.
        state_ = static_cast<std::uint32_t>(base * 2654435761u) | 1u;
    }
    // xorshift32: small, fast and the same on every platform.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and below 1.
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
}

bool ParticleEmitter::checkCount(int value, std::string& problem)
{
    if (value >= 0 && value <= maxParticles)
        return true;
    problem = "particle count " + std::to_string(value) + " is outside 0.." + std::to_string(maxParticles);
    return false;
}

void ParticleEmitter::burst(int particles)
{
    const int wanted = particles < 0 ? count : particles;
    const int room = maxParticles - static_cast<int>(particles_.size());
    // With 9990 alive, a burst of 40 emits 10. A negative `count` gives 0 without a warning.
    const int n = std::clamp(wanted, 0, std::max(0, room));
    if (n < wanted && !warnedFull_) {
        warnedFull_ = true;
        Log::warning("particle emitter on '" + sceneObject().name() + "': a burst of " + std::to_string(wanted) +
                     " emits " + std::to_string(n) + ", at most " + std::to_string(maxParticles) +
                     " particles live at once");
    }
    const Transform& t = transform();
    const glm::vec3 origin = t.position();
    const glm::vec3 up = glm::normalize(t.up());
    // Any vector not parallel to `up` gives the cone's side axes.
    const glm::vec3 helper = std::abs(up.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 side = glm::normalize(glm::cross(up, helper));
    const glm::vec3 side2 = glm::cross(up, side);
    const float maxAngle = glm::radians(std::clamp(spread, 0.0f, 180.0f));
    for (int i = 0; i < n; ++i) {
        // Uniform over the spherical cap of half-angle maxAngle.
        const float cosTheta = 1.0f - nextRandom() * (1.0f - std::cos(maxAngle));
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = nextRandom() * glm::two_pi<float>();
        const glm::vec3 dir = up * cosTheta + (side * std::cos(phi) + side2 * std::sin(phi)) * sinTheta;
        Particle p;
        p.position = origin;
        p.velocity = dir * (speedMin + (speedMax - speedMin) * nextRandom());
        // Varies the lifetime by 20 percent either way; the floor keeps sizeOf and alphaOf from
        // dividing by zero.
        p.lifetime = std::max(0.01f, lifetime * (0.8f + 0.4f * nextRandom()));
        if (!colors.empty()) {
            // The min guards against the float product rounding up to the size itself.
            const auto pick =
                std::min(colors.size() - 1, static_cast<std::size_t>(nextRandom() * static_cast<float>(colors.size())));
            p.color = colors[pick];
        }
        particles_.push_back(p);
    }
}

float ParticleEmitter::sizeOf(const Particle& particle) const
{
    const float k = std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f);
    return sizeStart + (sizeEnd - sizeStart) * k;
}

float ParticleEmitter::alphaOf(const Particle& particle) const
{
    const float k = std::clamp(particle.age / particle.lifetime, 0.0f, 1.0f);
    return 1.0f + (endAlpha - 1.0f) * k;
}

void ParticleEmitter::simulate(float seconds)
{
    if (seconds <= 0.0f)
        return;
    // Exponential damping makes two half steps slow a particle by the same factor as one full
    // step.
    const float damping = std::exp(-std::max(0.0f, drag) * seconds);
    for (Particle& p : particles_) {
        p.velocity.y -= gravity * seconds;
        p.velocity *= damping;
        p.position += p.velocity * seconds;
        p.age += seconds;
    }
    particles_.erase(
        std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
        particles_.end());
}

void ParticleEmitter::onStart()
{
    untilRepeat_ = repeatInterval;
    if (playOnStart)
        burst();
}

void ParticleEmitter::onFrame()
{
    const float dt = Time::deltaTime();
    // Runs before any burst, so new particles are first seen at the origin with age 0.
    simulate(dt);
    if (repeatInterval > 0.0f) {
        untilRepeat_ -= dt;
        if (untilRepeat_ <= 0.0f) {
            // Adding keeps the overshoot: at -0.2 with an interval of 1, the next burst is 0.8
            // away. After a long frame, missed bursts follow one per frame.
            untilRepeat_ += repeatInterval;
            burst();
        }
    }
}

} // namespace engine
