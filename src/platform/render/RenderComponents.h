#pragma once

namespace engine {

// Registers the components of the window side with their template fields:
// "Camera", "MeshRenderer", "Light", "ParticleEmitter" and "OverlayText".
// Call once at start-up, headless too, so scenes that use them load either
// way. Calling again does nothing.
void registerRenderComponents();

} // namespace engine
