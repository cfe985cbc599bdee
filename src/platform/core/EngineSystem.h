#pragma once

namespace engine {

// A subsystem that the loop drives at fixed points of every frame (physics,
// tweens, audio, input, rendering). Each phase is optional.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Frame step 1: gather input.
    virtual void readInput() {}
    // Inside each fixed step, after the physics-step hooks.
    virtual void simulate(float fixedDeltaTime) {}
    // Frame step 5, after deferred routines.
    virtual void animate(float deltaTime, float unscaledDeltaTime) {}
    // Frame step 9.
    virtual void render() {}
    // Right after a scene load has destroyed the old scene's objects.
    virtual void sceneUnloaded() {}
};

} // namespace engine
