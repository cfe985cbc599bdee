#pragma once
#include <cstdint>

namespace engine {

// Frame timing as the loop sets it. Inside physics-step hooks, deltaTime()
// is the fixed step length, as game code expects there.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float timeScale();
    // Scaled game time since start, and unscaled time since start.
    static double time();
    static double unscaledTime();
    static std::uint64_t frameCount();
    static bool inPhysicsStep();

    static void setTimeScale(float scale);
    static void setFixedDeltaTime(float seconds);

    // Called by the loop only.
    static void beginFrame(float unscaledDelta);
    static void beginPhysicsStep();
    static void endPhysicsStep();
    static void reset();
};

} // namespace engine
