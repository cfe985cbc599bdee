#include "platform/render/Renderer.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/render/BlobShadows.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/GlProgram.h"
#include "platform/render/GlTextureCache.h"
#include "platform/render/IndexedMesh.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Overlay2DRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/SkyGradient.h"
#include "platform/render/Texture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace engine {
namespace {

// Flat shading, lit per vertex: a triangle takes the tone of its last
// (provoking) vertex, which carries the normal of that triangle's face, so
// each triangle is one even tone and the per-pixel work stays small (the
// software rasteriser pays for every pixel). The normal is turned by the
// model's rotation and unscaled by its scale. Built in six variants:
// TEXTURED for textured materials or not, and by fog: NO_FOG for objects
// wholly short of the fog, VERTEX_FOG for those small and far enough that
// their fog distance can be worked out per vertex (one value to blend
// instead of an offset per pixel), and fog per pixel for the rest.
const char* const meshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uLit;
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
    if (uLit == 1) {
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

const char* const meshFragment = R"(#version 330 core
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

// The sky's cells come coloured at their corners (SkyGradient), so the
// per-pixel work is a plain write.
const char* const skyVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec3 aColor;
out vec3 vColor;
void main() {
    vColor = aColor;
    gl_Position = vec4(aPos, 1.0, 1.0);
}
)";

const char* const skyFragment = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

const char* const blobVertex = R"(#version 330 core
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

const char* const blobFragment = R"(#version 330 core
in vec2 vCorner;
in float vAlpha;
out vec4 fragColor;
void main() {
    float d = length(vCorner);
    float a = vAlpha * (1.0 - smoothstep(0.35, 1.0, d));
    fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

const char* const particleVertex = R"(#version 330 core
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

const char* const lineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

struct LineVertex {
    glm::vec3 position;
    glm::vec4 color;
};

const char* const particleFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

struct Instance {
    glm::mat4 model;
    glm::vec4 color;
};

// How an object's fog is worked out, cheapest first.
enum class FogMode : std::uint8_t { None, PerVertex, PerPixel };
constexpr std::size_t fogModes = 3;

struct Item {
    const MeshRenderer* renderer;
    PrimitiveShape shape;
    int detail = 0;
    std::size_t mesh = 0; // the GPU mesh slot; shapes and details with the same mesh share one
    GLuint texture;
    bool lit;
    FogMode fog = FogMode::PerPixel;
    bool transparent;
    float distance;
    Instance instance;
    glm::vec3 boundsMin, boundsMax;
};

struct Blob {
    glm::vec4 centreRadius;
    float alpha;
};

struct ParticleInstance {
    glm::vec4 positionSize;
    glm::vec4 color;
};

// An item's place in the drawing order: solid before see-through; solid
// ones by mesh, texture, fog kind and lighting, so equal materials are
// neighbours; see-through ones farthest first.
std::uint64_t drawKey(const Item& item)
{
    if (item.transparent) {
        const float d = std::clamp(item.distance, 0.0f, 1.0e6f);
        return (std::uint64_t{1} << 63) | (0xFFFFFFFFu - static_cast<std::uint32_t>(d * 1000.0f));
    }
    return (static_cast<std::uint64_t>(item.mesh) << 40) | (static_cast<std::uint64_t>(item.texture) << 8) |
           (static_cast<std::uint64_t>(item.fog) << 1) | (item.lit ? 1u : 0u);
}

struct Ordered {
    std::uint64_t key;
    std::uint32_t index; // into the frame's items
};

bool sameMaterial(const Item& a, const Item& b)
{
    return a.mesh == b.mesh && a.texture == b.texture && a.lit == b.lit && a.fog == b.fog;
}

// The six planes of the view volume, pointing inwards.
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& m)
{
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
}

bool outside(const std::array<glm::vec4, 6>& planes, const glm::vec3& centre, float radius)
{
    for (const glm::vec4& p : planes) {
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius * glm::length(glm::vec3(p)))
            return true;
    }
    return false;
}

// Below these many pixels of radius on screen an object is drawn with its
// mesh of detail 1 and 2.
constexpr std::array<float, Mesh::detailLevels - 1> coarserBelowPixels = {24.0f, 8.0f};

void collect(const GameObject& object, std::vector<MeshRenderer*>& renderers, std::vector<ParticleEmitter*>& emitters,
             std::vector<Collider*>* colliders)
{
    if (!object.activeInHierarchy() || object.isDestroying())
        return;
    for (const auto& component : object.components()) {
        if (!component->enabled() || component->isRemoved())
            continue;
        if (auto* r = dynamic_cast<MeshRenderer*>(component.get()))
            renderers.push_back(r);
        else if (auto* e = dynamic_cast<ParticleEmitter*>(component.get()))
            emitters.push_back(e);
        else if (auto* c = colliders ? dynamic_cast<Collider*>(component.get()) : nullptr)
            colliders->push_back(c);
    }
    for (const auto& child : object.children())
        collect(*child, renderers, emitters, colliders);
}

// What a frame is seen through.
struct FrameView {
    const Camera& camera;
    glm::mat4 viewProj;
    glm::vec3 eye;
    int height; // pixels
};

using Stats = Renderer::Stats;

// A software rasteriser works on what it has been handed while the rest of
// the frame is still being prepared, so the background and the first part
// of the solid triangles are handed over early (a flush; on a GPU a plain
// submit). Measured on the track scene: a fifth is about the best point,
// and a second hand-over gains nothing.
constexpr float earlyHandOver = 0.2f;

constexpr std::array<glm::vec2, 6> quadCorners = {
    glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)};

} // namespace

struct Renderer::Impl {
    // The mesh programs by [textured][fog mode].
    std::array<std::array<GlProgram, fogModes>, 2> meshPrograms;
    GlProgram sky, blob, particle, line;
    GLuint lineVao = 0, lineVbo = 0;
    std::vector<Collider*> colliders;
    std::vector<LineVertex> lines;
    static constexpr std::size_t meshSlots = 8 * Mesh::detailLevels;
    std::array<GLuint, meshSlots> meshVao{}, meshVbo{}, meshIbo{};
    std::array<GLsizei, meshSlots> meshCount{};
    // The slot whose buffers a slot draws with: the first one holding the
    // same mesh (a box is a box at every detail).
    std::array<std::size_t, meshSlots> meshAlias{};
    GLuint instanceVbo = 0;
    GLuint quadVbo = 0, blobVao = 0, blobVbo = 0, particleVao = 0, particleVbo = 0, skyVao = 0, skyVbo = 0;
    GlTextureCache textures;
    Overlay2DRenderer overlay;
    std::vector<MeshRenderer*> renderers;
    std::vector<ParticleEmitter*> emitters;
    std::vector<Item> items;        // every renderer of the frame
    std::vector<Ordered> order;     // the drawn ones, in drawing order
    std::size_t firstTransparent = 0;
    std::vector<Instance> instances; // per drawn item, in drawing order
    std::vector<SkyGradient::Vertex> skyVertices;
    std::vector<Blob> blobs;
    std::vector<BlobShadows::Bounds> shadowBounds;
    std::vector<ParticleInstance> particles;
    DrawList2D debugList;
    float smoothedFrameMs = 0.0f;

    ~Impl()
    {
        glDeleteBuffers(meshSlots, meshVbo.data());
        glDeleteBuffers(meshSlots, meshIbo.data());
        glDeleteVertexArrays(meshSlots, meshVao.data());
        GLuint buffers[] = {instanceVbo, quadVbo, blobVbo, particleVbo, lineVbo, skyVbo};
        glDeleteBuffers(6, buffers);
        GLuint arrays[] = {blobVao, particleVao, skyVao, lineVao};
        glDeleteVertexArrays(4, arrays);
    }

    void gather(const FrameView& view);
    void drawSky(const FrameView& view, Stats& stats);
    void drawSolids(const FrameView& view, bool batching, Stats& stats);
    void drawTransparent(bool batching, Stats& stats);
    // Order entries [begin, end), one instanced call per run of equal
    // material (or per item without batching); flushes once when
    // `handOverAfter` triangles are in (0: never).
    void drawItems(std::size_t begin, std::size_t end, bool batching, Stats& stats, std::size_t handOverAfter = 0);
    std::size_t trianglesOf(std::size_t begin, std::size_t end) const;
    void drawBlobShadows(const FrameView& view, Stats& stats);
    void drawParticles(const FrameView& view, Stats& stats);
    void drawColliders(const FrameView& view, Stats& stats);
    void updateDebugOverlay(const Stats& stats, int width);

    void bindInstances(std::size_t first)
    {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const std::size_t base = first * sizeof(Instance);
        for (GLuint i = 0; i < 4; ++i)
            glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(base + i * sizeof(glm::vec4)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, color)));
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() = default;

bool Renderer::initialize(std::string& error)
{
    Impl& d = *impl_;
    for (int textured = 0; textured < 2; ++textured) {
        for (std::size_t fog = 0; fog < fogModes; ++fog) {
            const char* const fogDefine[fogModes] = {"#define NO_FOG\n", "#define VERTEX_FOG\n", ""};
            const std::string defines = std::string(textured ? "#define TEXTURED\n" : "") + fogDefine[fog];
            if (!d.meshPrograms[static_cast<std::size_t>(textured)][fog].build(meshVertex, meshFragment, error, defines))
                return false;
        }
    }
    if (!d.sky.build(skyVertex, skyFragment, error) ||
        !d.blob.build(blobVertex, blobFragment, error) || !d.particle.build(particleVertex, particleFragment, error) ||
        !d.line.build(lineVertex, particleFragment, error) ||
        !d.overlay.initialize(error))
        return false;

    glGenBuffers(1, &d.instanceVbo);
    glGenVertexArrays(Impl::meshSlots, d.meshVao.data());
    glGenBuffers(Impl::meshSlots, d.meshVbo.data());
    glGenBuffers(Impl::meshSlots, d.meshIbo.data());
    std::vector<IndexedMesh> built;
    for (std::size_t s = 0; s < Impl::meshSlots; ++s) {
        built.push_back(IndexedMesh::fromMesh(Mesh::primitive(static_cast<PrimitiveShape>(s / Mesh::detailLevels),
                                                static_cast<int>(s % Mesh::detailLevels))));
        const IndexedMesh& m = built.back();
        d.meshAlias[s] = static_cast<std::size_t>(std::find(built.begin(), built.end(), m) - built.begin());
        if (d.meshAlias[s] != s)
            continue; // drawn with the buffers of the slot it repeats
        glBindVertexArray(d.meshVao[s]);
        glBindBuffer(GL_ARRAY_BUFFER, d.meshVbo[s]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices().size() * sizeof(MeshVertex)),
                     m.vertices().data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.meshIbo[s]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices().size() * sizeof(std::uint32_t)),
                     m.indices().data(), GL_STATIC_DRAW);
        d.meshCount[s] = static_cast<GLsizei>(m.indices().size());
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glBindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
        for (GLuint i = 3; i <= 7; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribDivisor(i, 1);
        }
        d.bindInstances(0);
    }

    glGenBuffers(1, &d.quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, d.quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quadCorners), quadCorners.data(), GL_STATIC_DRAW);

    glGenVertexArrays(1, &d.blobVao);
    glGenBuffers(1, &d.blobVbo);
    glBindVertexArray(d.blobVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.quadVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, d.blobVbo);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Blob), reinterpret_cast<void*>(offsetof(Blob, centreRadius)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(Blob), reinterpret_cast<void*>(offsetof(Blob, alpha)));
    glVertexAttribDivisor(2, 1);

    glGenVertexArrays(1, &d.particleVao);
    glGenBuffers(1, &d.particleVbo);
    glBindVertexArray(d.particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.quadVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, d.particleVbo);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<void*>(offsetof(ParticleInstance, positionSize)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<void*>(offsetof(ParticleInstance, color)));
    glVertexAttribDivisor(2, 1);

    glGenVertexArrays(1, &d.lineVao);
    glGenBuffers(1, &d.lineVbo);
    glBindVertexArray(d.lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.lineVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(offsetof(LineVertex, color)));

    glGenVertexArrays(1, &d.skyVao);
    glGenBuffers(1, &d.skyVbo);
    glBindVertexArray(d.skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.skyVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(SkyGradient::Vertex),
                          reinterpret_cast<void*>(offsetof(SkyGradient::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(SkyGradient::Vertex),
                          reinterpret_cast<void*>(offsetof(SkyGradient::Vertex, color)));
    glBindVertexArray(0);
    glProvokingVertex(GL_LAST_VERTEX_CONVENTION);
    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(status) + " while setting up";
        return false;
    }
    return true;
}

void Renderer::render()
{
    if (Input::keyPressed("f3"))
        debugOverlay_ = !debugOverlay_;
    if (Input::keyPressed("f4"))
        colliderWireframes_ = !colliderWireframes_;
    renderFrame(Input::screenWidth(), Input::screenHeight());
}

void Renderer::renderFrame(int width, int height)
{
    Impl& d = *impl_;
    stats_ = Stats{};
    width = std::max(1, width);
    height = std::max(1, height);
    glViewport(0, 0, width, height);

    d.renderers.clear();
    d.emitters.clear();
    d.colliders.clear();
    if (World* world = World::current()) {
        for (const auto& root : world->roots())
            collect(*root, d.renderers, d.emitters, colliderWireframes_ ? &d.colliders : nullptr);
    }
    const Camera* camera = Camera::main();

    // With a camera the frame starts in the ground colour and the sky
    // paints the rest of the background.
    const glm::vec4 background = camera ? camera->groundColor : glm::vec4(0.1f, 0.1f, 0.12f, 1.0f);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (camera) {
        const FrameView view{*camera, camera->viewProjection(width, height), camera->transform().position(), height};
        d.gather(view);
        stats_.objects = static_cast<int>(d.order.size());
        d.drawSky(view, stats_);
        d.drawSolids(view, batching_, stats_);
        d.drawBlobShadows(view, stats_);
        d.drawTransparent(batching_, stats_);
        d.drawParticles(view, stats_);
        d.drawColliders(view, stats_);
        glDepthMask(GL_TRUE);
    }

    auto& lists = Canvas2D::layers();
    if (debugOverlay_) {
        d.updateDebugOverlay(stats_, width);
        lists.emplace_back(1 << 30, &d.debugList);
    }
    if (!lists.empty())
        stats_.drawCalls += d.overlay.draw(lists, width, height, d.textures);
    d.textures.collect();
    glBindVertexArray(0);
}

void Renderer::Impl::gather(const FrameView& view)
{
    const Camera& camera = view.camera;
    // Every renderer becomes an item (shadows need them all); the ones in
    // view and not lost in the fog go into the drawing order.
    items.clear();
    items.reserve(renderers.size());
    for (MeshRenderer* r : renderers) {
        Item item;
        item.renderer = r;
        item.shape = r->shape();
        const auto& texture = r->texture();
        item.texture = texture ? textures.texture(texture) : 0;
        item.lit = r->lit;
        item.transparent = r->isTransparent();
        item.instance.model = r->transform().localToWorldMatrix();
        item.instance.color = r->color;
        const Mesh& mesh = Mesh::primitive(item.shape);
        const glm::vec3 centre = glm::vec3(item.instance.model * glm::vec4((mesh.boundsMin() + mesh.boundsMax()) * 0.5f, 1.0f));
        const glm::vec3 half = (mesh.boundsMax() - mesh.boundsMin()) * 0.5f;
        const glm::mat3 m(item.instance.model);
        const glm::vec3 extent = glm::abs(m[0]) * half.x + glm::abs(m[1]) * half.y + glm::abs(m[2]) * half.z;
        item.boundsMin = centre - extent;
        item.boundsMax = centre + extent;
        item.distance = glm::length(centre - view.eye);
        items.push_back(item);
    }

    const auto planes = frustumPlanes(view.viewProj);
    const bool fog = camera.fogEnd > camera.fogStart;
    const float pixelsPerUnit = static_cast<float>(view.height) * 0.5f / std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    order.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        Item& item = items[i];
        const glm::vec3 centre = (item.boundsMin + item.boundsMax) * 0.5f;
        const float radius = glm::length(item.boundsMax - centre);
        if (outside(planes, centre, radius) || (fog && item.distance - radius > camera.fogEnd))
            continue;
        if (item.distance > radius) {
            const float pixels = radius / item.distance * pixelsPerUnit;
            for (float below : coarserBelowPixels)
                item.detail += pixels < below ? 1 : 0;
        }
        item.fog = camera.fogFreeWithin(radius, item.distance)      ? FogMode::None
                   : camera.fogExactPerVertex(radius, item.distance) ? FogMode::PerVertex
                                                                     : FogMode::PerPixel;
        item.mesh = meshAlias[static_cast<std::size_t>(item.shape) * Mesh::detailLevels + static_cast<std::size_t>(item.detail)];
        order.push_back({drawKey(item), static_cast<std::uint32_t>(i)});
    }
    // Solid ones grouped by mesh and material, see-through ones last and
    // farthest first; the index keeps equal keys in scene order.
    std::sort(order.begin(), order.end(), [](const Ordered& a, const Ordered& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    firstTransparent = static_cast<std::size_t>(
        std::find_if(order.begin(), order.end(), [&](const Ordered& o) { return items[o.index].transparent; }) - order.begin());

    instances.clear();
    for (const Ordered& o : order)
        instances.push_back(items[o.index].instance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(), GL_STREAM_DRAW);
}

void Renderer::Impl::drawSky(const FrameView& view, Stats& stats)
{
    const Camera& camera = view.camera;
    const SkyGradient::Colors colors{glm::vec3(camera.skyTopColor), glm::vec3(camera.skyHorizonColor), glm::vec3(camera.groundColor)};
    SkyGradient::build(glm::inverse(view.viewProj), view.eye, colors, skyVertices);
    if (skyVertices.empty())
        return;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    sky.use();
    glBindVertexArray(skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skyVertices.size() * sizeof(SkyGradient::Vertex)),
                 skyVertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(skyVertices.size()));
    ++stats.drawCalls;
}

void Renderer::Impl::drawSolids(const FrameView& view, bool batching, Stats& stats)
{
    const Camera& camera = view.camera;
    const Light* light = Light::main();
    const glm::vec3 lightDir = light ? light->direction() : glm::normalize(glm::vec3(0.35f, -1.0f, 0.55f));
    const glm::vec3 lightColor = light ? light->color * light->intensity : glm::vec3(0.9f);
    const glm::vec3 ambientSky = light ? light->ambientSky : glm::vec3(0.5f, 0.55f, 0.65f);
    const glm::vec3 ambientGround = light ? light->ambientGround : glm::vec3(0.3f, 0.28f, 0.25f);
    for (const auto& variants : meshPrograms) {
        for (const GlProgram& program : variants) {
            program.use();
            program.set("uViewProj", view.viewProj);
            program.set("uCameraPos", view.eye);
            program.set("uLightDir", lightDir);
            program.set("uLightColor", lightColor);
            program.set("uAmbientSky", ambientSky);
            program.set("uAmbientGround", ambientGround);
            program.set("uFogColor", glm::vec3(camera.skyHorizonColor));
            program.set("uFog", glm::vec2(camera.fogStart, camera.fogEnd));
            program.set("uTex", 0);
        }
    }
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Our triangles wind outwards in a left-handed frame, which the
    // left-handed projection shows clockwise.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    const auto handOver = static_cast<std::size_t>(static_cast<float>(trianglesOf(0, firstTransparent)) * earlyHandOver);
    drawItems(0, firstTransparent, batching, stats, std::max<std::size_t>(handOver, 1));
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
}

void Renderer::Impl::drawTransparent(bool batching, Stats& stats)
{
    // Over everything solid and the shadows, blending as those left it.
    if (firstTransparent == order.size())
        return;
    glEnable(GL_CULL_FACE);
    drawItems(firstTransparent, order.size(), batching, stats);
    glDisable(GL_CULL_FACE);
}

std::size_t Renderer::Impl::trianglesOf(std::size_t begin, std::size_t end) const
{
    std::size_t triangles = 0;
    for (std::size_t k = begin; k < end; ++k)
        triangles += static_cast<std::size_t>(meshCount[items[order[k].index].mesh] / 3);
    return triangles;
}

void Renderer::Impl::drawItems(std::size_t begin, std::size_t end, bool batching, Stats& stats, std::size_t handOverAfter)
{
    const GlProgram* current = nullptr;
    std::size_t submitted = 0;
    bool handedOver = handOverAfter == 0;
    std::size_t i = begin;
    while (i < end) {
        const Item& item = items[order[i].index];
        std::size_t j = i + 1;
        if (batching) {
            while (j < end && sameMaterial(item, items[order[j].index]))
                ++j;
        }
        const GlProgram& program = meshPrograms[item.texture ? 1 : 0][static_cast<std::size_t>(item.fog)];
        if (&program != current) {
            program.use();
            current = &program;
        }
        glBindVertexArray(meshVao[item.mesh]);
        bindInstances(i);
        program.set("uLit", item.lit ? 1 : 0);
        if (item.texture)
            glBindTexture(GL_TEXTURE_2D, item.texture);
        glDrawElementsInstanced(GL_TRIANGLES, meshCount[item.mesh], GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - i));
        ++stats.drawCalls;
        submitted += static_cast<std::size_t>(meshCount[item.mesh] / 3) * (j - i);
        if (!handedOver && submitted >= handOverAfter) {
            glFlush();
            handedOver = true;
        }
        i = j;
    }
}

void Renderer::Impl::drawBlobShadows(const FrameView& view, Stats& stats)
{
    // On the highest shadow-receiving top surface below each caster,
    // fading as the caster rises above it.
    const Light* light = Light::main();
    shadowBounds.clear();
    for (const Item& item : items)
        shadowBounds.push_back({item.boundsMin, item.boundsMax, item.renderer->castShadow, item.renderer->receiveShadow});
    blobs.clear();
    BlobShadows::placeEach(shadowBounds, light ? light->shadowStrength : 0.45f, [&](const BlobShadows::Blob& b) {
        blobs.push_back(Blob{glm::vec4(b.centre + glm::vec3(0.0f, 0.01f, 0.0f), b.radius), b.alpha}); });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    if (blobs.empty())
        return;
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -1.0f);
    blob.use();
    blob.set("uViewProj", view.viewProj);
    glBindVertexArray(blobVao);
    glBindBuffer(GL_ARRAY_BUFFER, blobVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blobs.size() * sizeof(Blob)), blobs.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(blobs.size()));
    ++stats.drawCalls;
    glDisable(GL_POLYGON_OFFSET_FILL);
    stats.shadows = static_cast<int>(blobs.size());
}

void Renderer::Impl::drawParticles(const FrameView& view, Stats& stats)
{
    particles.clear();
    for (const ParticleEmitter* emitter : emitters) {
        for (const auto& p : emitter->particles())
            particles.push_back({glm::vec4(p.position, emitter->sizeOf(p)), glm::vec4(p.color, emitter->alphaOf(p))});
    }
    if (particles.empty())
        return;
    particle.use();
    particle.set("uViewProj", view.viewProj);
    particle.set("uRight", view.camera.transform().right());
    particle.set("uUp", view.camera.transform().up());
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particles.size() * sizeof(ParticleInstance)), particles.data(),
                 GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particles.size()));
    ++stats.drawCalls;
    stats.particles = static_cast<int>(particles.size());
}

void Renderer::Impl::drawColliders(const FrameView& view, Stats& stats)
{
    if (colliders.empty())
        return;
    // Each collider's box as 12 edges: triggers yellow, solid ones green.
    lines.clear();
    for (const Collider* collider : colliders) {
        const LocalBox box = collider->localBox();
        const glm::mat4 m = collider->transform().localToWorldMatrix();
        const glm::vec4 color = collider->isTrigger() ? glm::vec4(1, 0.9f, 0.1f, 1) : glm::vec4(0.2f, 1, 0.3f, 1);
        glm::vec3 corner[8];
        for (int k = 0; k < 8; ++k) {
            const glm::vec3 sign((k & 1) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f, (k & 4) ? 0.5f : -0.5f);
            corner[k] = glm::vec3(m * glm::vec4(box.center + sign * box.size, 1.0f));
        }
        for (int k = 0; k < 8; ++k) {
            for (int bit : {1, 2, 4}) {
                if (!(k & bit)) {
                    lines.push_back({corner[k], color});
                    lines.push_back({corner[k | bit], color});
                }
            }
        }
    }
    glDisable(GL_DEPTH_TEST);
    line.use();
    line.set("uViewProj", view.viewProj);
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lines.size() * sizeof(LineVertex)), lines.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size()));
    ++stats.drawCalls;
    glEnable(GL_DEPTH_TEST);
}

void Renderer::Impl::updateDebugOverlay(const Stats& stats, int width)
{
    const float ms = Time::unscaledDeltaTime() * 1000.0f;
    smoothedFrameMs = smoothedFrameMs <= 0.0f ? ms : smoothedFrameMs * 0.9f + ms * 0.1f;
    const Engine* engine = Engine::current();
    char text[160];
    std::snprintf(text, sizeof text, "frame %.1f ms   steps %d   draws %d   objects %d", static_cast<double>(smoothedFrameMs),
                  engine ? engine->stepsLastFrame() : 0, stats.drawCalls, stats.objects);
    debugList.clear();
    debugList.fillRect({0, 0, static_cast<float>(width), 30.0f}, glm::vec4(0, 0, 0, 0.55f));
    debugList.text({8, 5, static_cast<float>(width) - 16, 22}, text, 18.0f, glm::vec4(1, 1, 0.6f, 1));
}

bool Renderer::readPixels(int width, int height, std::vector<std::uint8_t>& rgba) const
{
    if (width <= 0 || height <= 0)
        return false;
    const std::size_t row = static_cast<std::size_t>(width) * 4u;
    std::vector<std::uint8_t> raw(row * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR)
        return false;
    rgba.resize(raw.size());
    // GL reads bottom row first.
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.data() + static_cast<std::size_t>(height - 1 - y) * row, row,
                    rgba.data() + static_cast<std::size_t>(y) * row);
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return true;
}

void Renderer::finish() const
{
    glFinish();
}

} // namespace engine
