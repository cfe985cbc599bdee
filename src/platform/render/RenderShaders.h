#pragma once
#include "platform/render/RenderQueue.h"

#include <string>

namespace engine {

// The GLSL 3.30 core sources of the Renderer's programs, and the defines
// that pick a mesh program's variant. Plain text: no GL needed.
class RenderShaders {
public:
    // The lit, fogged mesh program; instanced (per-instance model matrix
    // and colour at attributes 3 to 7).
    static const char* meshVertex();
    static const char* meshFragment();
    // The lines to put after #version for a mesh variant: textured or
    // not, and the fog worked out per vertex, per pixel or not at all.
    static std::string meshDefines(bool textured, RenderQueue::FogMode fog);
    // The sky gradient's cells, coloured at their corners.
    static const char* skyVertex();
    static const char* skyFragment();
    // Blob shadows: instanced quads on the ground.
    static const char* blobVertex();
    static const char* blobFragment();
    // Particles: instanced camera-facing quads.
    static const char* particleVertex();
    // Collider wireframes: coloured lines.
    static const char* lineVertex();
    static const char* colorFragment();
};

} // namespace engine
