#include "platform/render/RenderShaders.h"

namespace engine {

// Flat shading, lit per vertex: a triangle takes the tone of its last
// (provoking) vertex, which carries the normal of that triangle's face, so
// each triangle is one even tone and the per-pixel work stays small (the
// software rasteriser pays for every pixel). The normal is turned by the
// model's rotation and unscaled by its scale. The model, colour and
// lighting come per instance, or per vertex for the still batch, whose
// vertices each carry their object's. Built in six variants:
// TEXTURED for textured materials or not, and by fog: NO_FOG for objects
// wholly short of the fog, VERTEX_FOG for those small and far enough that
// their fog distance can be worked out per vertex (one value to blend
// instead of an offset per pixel), and fog per pixel for the rest.
const char* RenderShaders::meshVertex()
{
    return R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in float iLit;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
flat out vec4 vColor;
#ifdef TEXTURED
out vec2 vUv;
#endif
#if defined(VERTEX_FOG)
out float vDistance;
#elif !defined(NO_FOG)
out vec3 vOffset;
#endif
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vec3 c = iColor.rgb;
    if (iLit > 0.5) {
        vec3 n = iModel0.xyz * (aNormal.x / max(dot(iModel0.xyz, iModel0.xyz), 1e-12))
               + iModel1.xyz * (aNormal.y / max(dot(iModel1.xyz, iModel1.xyz), 1e-12))
               + iModel2.xyz * (aNormal.z / max(dot(iModel2.xyz, iModel2.xyz), 1e-12));
        n = normalize(n);
        float diffuse = max(dot(n, -uLightDir), 0.0);
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        c *= ambient + uLightColor * diffuse;
    }
    vColor = vec4(c, iColor.a);
#ifdef TEXTURED
    vUv = aUv;
#endif
#if defined(VERTEX_FOG)
    vDistance = length(world.xyz - uCameraPos);
#elif !defined(NO_FOG)
    vOffset = world.xyz - uCameraPos;
#endif
    gl_Position = uViewProj * world;
}
)";
}

const char* RenderShaders::meshFragment()
{
    return R"(#version 330 core
flat in vec4 vColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
#if defined(VERTEX_FOG)
in float vDistance;
#elif !defined(NO_FOG)
in vec3 vOffset;
#endif
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
#ifdef TEXTURED
    c *= texture(uTex, vUv);
#endif
#ifndef NO_FOG
    if (uFog.y > uFog.x) {
#ifdef VERTEX_FOG
        float distance = vDistance;
#else
        float distance = length(vOffset);
#endif
        float f = clamp((distance - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
        c.rgb = mix(c.rgb, uFogColor, f * f * (3.0 - 2.0 * f));
    }
#endif
    fragColor = c;
}
)";
}

// The sky's cells come coloured at their corners (SkyGradient), so the
// per-pixel work is a plain write.
const char* RenderShaders::skyVertex()
{
    return R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec3 aColor;
out vec3 vColor;
void main() {
    vColor = aColor;
    gl_Position = vec4(aPos, 1.0, 1.0);
}
)";
}

const char* RenderShaders::skyFragment()
{
    return R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";
}

const char* RenderShaders::blobVertex()
{
    return R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCentreRadius;
layout(location = 2) in float iAlpha;
uniform mat4 uViewProj;
out vec2 vCorner;
out float vAlpha;
void main() {
    vCorner = aCorner;
    vAlpha = iAlpha;
    vec3 p = iCentreRadius.xyz + vec3(aCorner.x, 0.0, aCorner.y) * iCentreRadius.w;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";
}

const char* RenderShaders::blobFragment()
{
    return R"(#version 330 core
in vec2 vCorner;
in float vAlpha;
out vec4 fragColor;
void main() {
    float d = length(vCorner);
    float a = vAlpha * (1.0 - smoothstep(0.35, 1.0, d));
    fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";
}

const char* RenderShaders::particleVertex()
{
    return R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec4 vColor;
void main() {
    vColor = iColor;
    vec3 p = iPositionSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * (iPositionSize.w * 0.5);
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";
}

const char* RenderShaders::lineVertex()
{
    return R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
}

// The particles' and the collider lines' colour, as it comes.
const char* RenderShaders::colorFragment()
{
    return R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";
}

std::string RenderShaders::meshDefines(bool textured, RenderQueue::FogMode fog)
{
    std::string defines = textured ? "#define TEXTURED\n" : "";
    switch (fog) {
    case RenderQueue::FogMode::None: defines += "#define NO_FOG\n"; break;
    case RenderQueue::FogMode::PerVertex: defines += "#define VERTEX_FOG\n"; break;
    case RenderQueue::FogMode::PerPixel: break;
    }
    return defines;
}

} // namespace engine
