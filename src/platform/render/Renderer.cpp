/*
 * Draws a frame with OpenGL from what the render queue worked out. initialize() must succeed
 * before the first frame, as it creates the vertex arrays the draw steps bind. A frame fills the
 * queue and uploads its data, then draws sky, solids, blob shadows, transparent objects, particles
 * and collider lines, and the 2D lists over all of it. That order matters twice: for the picture,
 * and because steps rely on depth, culling and blending state left by earlier ones. Buffers and
 * vectors live in Impl and are reused from frame to frame.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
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
#include "platform/render/RenderQueue.h"
#include "platform/render/RenderShaders.h"
#include "platform/render/SkyGradient.h"
#include "platform/render/StaticBatch.h"
#include "platform/render/Texture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace engine {
namespace {

// Two in a row make one line segment. The layout is read through offsetof by the line vertex
// array.
struct LineVertex {
    glm::vec3 position;
    glm::vec4 color;
};

// One blob instance: xyz of centreRadius is the centre in the world and w the radius.
struct Blob {
    glm::vec4 centreRadius;
    float alpha;
};

// One particle instance: w of positionSize is the full width, which the shader halves because the
// quad's corners run from -1 to 1.
struct ParticleInstance {
    glm::vec4 positionSize;
    glm::vec4 color;
};

using FogMode = RenderQueue::FogMode;
using Instance = RenderQueue::Instance;
using Item = RenderQueue::Item;
using FrameView = RenderQueue::View;

using Stats = Renderer::Stats;

// A software rasteriser works on what it has been handed while the rest of
// the frame is still being prepared, so the background and the first part
// of the solid triangles are handed over early (a flush; on a GPU a plain
// submit). Measured on the track scene: a fifth is about the best point,
// and a second hand-over gains nothing.
constexpr float earlyHandOver = 0.2f;

// Two triangles without an index buffer, which is why the blob and particle draws ask for 6
// vertices.
constexpr std::array<glm::vec2, 6> quadCorners = {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1),
                                                  glm::vec2(-1, -1), glm::vec2(1, 1),  glm::vec2(-1, 1)};

// The programs by id: the mesh variants first (untextured by fog mode,
// then textured by fog mode), then the others.
constexpr std::size_t meshProgramCount = 2 * RenderQueue::fogModes;
constexpr std::size_t skyProgram = meshProgramCount;
constexpr std::size_t blobProgram = skyProgram + 1;
constexpr std::size_t particleProgram = skyProgram + 2;
constexpr std::size_t lineProgram = skyProgram + 3;
// Adding a program without raising Renderer::programCount stops the compile here, before an id can
// run past the programs array.
static_assert(lineProgram + 1 == Renderer::programCount);

std::size_t meshProgram(bool textured, FogMode fog)
{
    // With three fog modes, textured with fog per vertex is 3 + 1 = 4. Impl::build() takes the id
    // apart again, so both have to change together.
    return (textured ? RenderQueue::fogModes : 0) + static_cast<std::size_t>(fog);
}

} // namespace

// Everything that lives as long as the renderer: the GL names, the queue and the vectors each
// frame refills. Its destructor calls GL, so the context still has to be current when the renderer
// goes.
struct Renderer::Impl {
    // Built on first use (program()), so a start compiles only what its
    // first frame draws; from the second frame on, one more of the rest is
    // built each frame (warmUpOne) so that a later first use does not stall.
    struct Program {
        GlProgram gl;
        bool tried = false; // built, or failed (and logged) once
        // False while tried is true means that the build failed, and it is not attempted again.
        bool built = false;
        // Mesh programs: the frame whose shared uniforms this one holds.
        std::uint64_t uniformsFrame = 0;
    };
    std::array<Program, programCount> programs;
    // Raised before anything is drawn, so a live frame is at least 1 and a program whose
    // uniformsFrame is still 0 gets its uniforms on first use.
    std::uint64_t frame = 0;
    // Counts attempts, failed ones included.
    int builtThisFrame = 0;
    // The uniforms every mesh program of a frame shares; set on a program
    // the first time the frame uses it.
    struct MeshUniforms {
        glm::mat4 viewProj{1.0f};
        glm::vec3 eye{0.0f}, lightDir{0.0f}, lightColor{0.0f}, ambientSky{0.0f}, ambientGround{0.0f}, fogColor{0.0f};
        // x is the distance where fog starts and y where it is full; the shader leaves fog out
        // unless y is greater than x.
        glm::vec2 fog{0.0f};
    } meshUniforms;
    GLuint lineVao = 0, lineVbo = 0;
    std::vector<LineVertex> lines;
    static constexpr std::size_t meshSlots = RenderQueue::meshSlots;
    // Buffers only for the slots that are their own alias (RenderQueue::aliasOf).
    std::array<GLuint, meshSlots> meshVao{}, meshVbo{}, meshIbo{};
    // Index counts, not triangles. Slots that repeat another keep 0, but items only carry slots
    // that went through the alias table.
    std::array<GLsizei, meshSlots> meshCount{};
    GLuint instanceVbo = 0;
    // The still batch's store (as much as has been uploaded, of which
    // generation) and the frame's indices into it.
    GLuint stillVao = 0, stillVbo = 0, stillIbo = 0;
    // Both count vertices, not bytes.
    std::size_t stillUploaded = 0, stillCapacity = 0;
    std::uint64_t stillGeneration = 0;
    GLuint quadVbo = 0, blobVao = 0, blobVbo = 0, particleVao = 0, particleVbo = 0, skyVao = 0, skyVbo = 0;
    GlTextureCache textures;
    Overlay2DRenderer overlay;
    RenderQueue queue;
    std::vector<SkyGradient::Vertex> skyVertices;
    std::vector<Blob> blobs;
    std::vector<BlobShadows::Bounds> shadowBounds;
    std::vector<ParticleInstance> particles;
    DrawList2D debugList;
    // A notice from the device (showNotice) over the bottom of the picture.
    DrawList2D noticeList;
    // Stays set after the notice has run out; only noticeUntil decides whether it still shows.
    std::string noticeText;
    std::chrono::steady_clock::time_point noticeUntil{};

    // Compiles and links program `id`; false with the driver's log.
    bool build(std::size_t id, std::string& error)
    {
        Program& p = programs[id];
        // Set before compiling, so that a failure counts as tried and is not repeated and logged
        // in each frame.
        p.tried = true;
        bool ok = false;
        if (id < meshProgramCount) {
            // The reverse of meshProgram(): id 4 is textured since it is at least 3, and 4 % 3 = 1
            // is fog per vertex.
            const std::string defines = RenderShaders::meshDefines(id >= RenderQueue::fogModes,
                                                                   static_cast<FogMode>(id % RenderQueue::fogModes));
            ok = p.gl.build(RenderShaders::meshVertex(), RenderShaders::meshFragment(), error, defines);
        } else if (id == skyProgram) {
            ok = p.gl.build(RenderShaders::skyVertex(), RenderShaders::skyFragment(), error);
        } else if (id == blobProgram) {
            ok = p.gl.build(RenderShaders::blobVertex(), RenderShaders::blobFragment(), error);
        } else if (id == particleProgram) {
            ok = p.gl.build(RenderShaders::particleVertex(), RenderShaders::colorFragment(), error);
        } else {
            ok = p.gl.build(RenderShaders::lineVertex(), RenderShaders::colorFragment(), error);
        }
        p.built = ok;
        ++builtThisFrame;
        return ok;
    }

    // Program `id`, built now if it has not been; nullptr when it does not
    // build (logged once, and what it draws is left out).
    const GlProgram* program(std::size_t id)
    {
        Program& p = programs[id];
        if (!p.tried) {
            std::string error;
            if (!build(id, error))
                Log::error("renderer: shader program " + std::to_string(id) + " does not build: " + error);
        }
        // Points into an array that never moves, so it stays valid as long as Impl does.
        return p.built ? &p.gl : nullptr;
    }

    // Builds the first program not yet tried, if any.
    void warmUpOne()
    {
        for (std::size_t id = 0; id < programCount; ++id) {
            if (!programs[id].tried) {
                // Goes through program() and not build(), so a failure is logged here as well.
                program(id);
                return;
            }
        }
    }

    // Mesh program `id` in use, with the frame's shared uniforms.
    const GlProgram* useMeshProgram(std::size_t id)
    {
        const GlProgram* gl = program(id);
        if (!gl)
            return nullptr;
        gl->use();
        // Uniform values stay with their GL program, so one upload a frame serves the moving,
        // still and transparent draws alike. drawSolids() has to fill meshUniforms before the
        // first call of the frame.
        if (programs[id].uniformsFrame != frame) {
            programs[id].uniformsFrame = frame;
            const MeshUniforms& u = meshUniforms;
            gl->set("uViewProj", u.viewProj);
            gl->set("uCameraPos", u.eye);
            gl->set("uLightDir", u.lightDir);
            gl->set("uLightColor", u.lightColor);
            gl->set("uAmbientSky", u.ambientSky);
            gl->set("uAmbientGround", u.ambientGround);
            gl->set("uFogColor", u.fogColor);
            gl->set("uFog", u.fog);
            // Texture unit 0, which drawSolids() makes the active one.
            gl->set("uTex", 0);
        }
        return gl;
    }

    ~Impl()
    {
        // Names that are still 0 are skipped by GL, so this also works after an initialize() that
        // stopped early.
        glDeleteBuffers(meshSlots, meshVbo.data());
        glDeleteBuffers(meshSlots, meshIbo.data());
        glDeleteVertexArrays(meshSlots, meshVao.data());
        // The counts in the delete calls are written by hand: a buffer added to this list needs
        // the 8 raised, and a vertex array the 5 below.
        GLuint buffers[] = {instanceVbo, quadVbo, blobVbo, particleVbo, lineVbo, skyVbo, stillVbo, stillIbo};
        glDeleteBuffers(8, buffers);
        GLuint arrays[] = {blobVao, particleVao, skyVao, lineVao, stillVao};
        glDeleteVertexArrays(5, arrays);
    }

    // Fills the queue for the frame and uploads its instances.
    void gather(const FrameView& view);
    void drawSky(const FrameView& view, Stats& stats);
    void drawSolids(const FrameView& view, bool batching, Stats& stats);
    void drawTransparent(bool batching, Stats& stats);
    // Order entries [begin, end), one instanced call per run of equal
    // material (or per item without batching); flushes once when
    // `handOverAfter` triangles are in (0: never). Returns the triangles drawn.
    std::size_t drawItems(std::size_t begin, std::size_t end, bool batching, Stats& stats,
                          std::size_t handOverAfter = 0);
    // The still batch's calls, flushing once when `handOverAfter` more
    // triangles are in (0: never).
    void drawStill(Stats& stats, std::size_t handOverAfter);
    // Brings the GL copy of the still batch's store and the frame's indices up to date.
    void uploadStill();
    // Counts from the mesh sizes alone, including items whose program turns out not to build, so
    // drawItems() may return less.
    std::size_t trianglesOf(std::size_t begin, std::size_t end) const;
    void drawBlobShadows(const FrameView& view, Stats& stats);
    void drawParticles(const FrameView& view, Stats& stats);
    void drawColliders(const FrameView& view, Stats& stats);
    void updateDebugOverlay(const Stats& stats, int width);

    // Makes instance `first` the start of the next instanced draw. GL 3.3 has no base instance
    // parameter, so the attribute pointers are moved instead. They are stored in the bound vertex
    // array, so the mesh's own array must be bound before the call.
    void bindInstances(std::size_t first)
    {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const std::size_t base = first * sizeof(Instance);
        // A matrix takes four attributes of four floats, 3 to 6. No offsetof is added here, so the
        // model has to stay the first member of the instance.
        for (GLuint i = 0; i < 4; ++i)
            glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(base + i * sizeof(glm::vec4)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, color)));
        glVertexAttribPointer(8, 1, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, lit)));
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

// Defaulted here and not in the header, because unique_ptr needs the complete Impl to delete it.
Renderer::~Renderer() = default;

bool Renderer::initialize(std::string& error)
{
    Impl& d = *impl_;
    // Only the sky's program is built here, to learn whether the context
    // runs our GLSL at all (every frame with a camera draws it); the rest
    // are built on first use.
    if (!d.build(skyProgram, error) || !d.overlay.initialize(error))
        return false;
    // The sky program built above belongs to the start-up and is not to show up in the first
    // frame's statistics.
    d.builtThisFrame = 0;

    glGenBuffers(1, &d.instanceVbo);
    // Names are made for repeated slots too, which keeps the arrays indexed by slot; their buffers
    // just stay unfilled.
    glGenVertexArrays(Impl::meshSlots, d.meshVao.data());
    glGenBuffers(Impl::meshSlots, d.meshVbo.data());
    glGenBuffers(Impl::meshSlots, d.meshIbo.data());
    for (std::size_t s = 0; s < Impl::meshSlots; ++s) {
        if (d.queue.aliasOf(s) != s)
            continue; // drawn with the buffers of the slot it repeats
        const IndexedMesh& m = d.queue.indexedMesh(s);
        glBindVertexArray(d.meshVao[s]);
        glBindBuffer(GL_ARRAY_BUFFER, d.meshVbo[s]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices().size() * sizeof(MeshVertex)),
                     m.vertices().data(), GL_STATIC_DRAW);
        // The vertex array remembers this binding, so it must come after glBindVertexArray.
        // Drawing then only needs the array bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.meshIbo[s]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices().size() * sizeof(std::uint32_t)),
                     m.indices().data(), GL_STATIC_DRAW);
        d.meshCount[s] = static_cast<GLsizei>(m.indices().size());
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glBindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
        for (GLuint i = 3; i <= 8; ++i) {
            glEnableVertexAttribArray(i);
            // Steps 3 to 8 once per instance, while 0 to 2 keep stepping per vertex.
            glVertexAttribDivisor(i, 1);
        }
        // Gives the enabled arrays a valid source from the start; drawItems() moves them again
        // before each call.
        d.bindInstances(0);
    }

    // The still batch: world-space vertices with their colour and lighting;
    // the model is the identity (set before its calls, see drawStill).
    glGenVertexArrays(1, &d.stillVao);
    glGenBuffers(1, &d.stillVbo);
    glGenBuffers(1, &d.stillIbo);
    glBindVertexArray(d.stillVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.stillVbo);
    // Kept by stillVao, so uploadStill() reaches this buffer by binding that array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.stillIbo);
    {
        using StillVertex = StaticBatch::Vertex;
        const auto attribute = [](GLuint index, GLint size, std::size_t offset) {
            glEnableVertexAttribArray(index);
            glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(StillVertex),
                                  reinterpret_cast<void*>(offset));
        };
        attribute(0, 3, offsetof(StillVertex, position));
        attribute(1, 3, offsetof(StillVertex, normal));
        attribute(2, 2, offsetof(StillVertex, uv));
        // Colour and lighting step per vertex here and per instance in the mesh arrays. The shader
        // reads the same locations, so it serves both.
        attribute(7, 4, offsetof(StillVertex, color));
        attribute(8, 1, offsetof(StillVertex, lit));
    }
    glBindVertexArray(0);

    glGenBuffers(1, &d.quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, d.quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quadCorners), quadCorners.data(), GL_STATIC_DRAW);

    glGenVertexArrays(1, &d.blobVao);
    glGenBuffers(1, &d.blobVbo);
    glBindVertexArray(d.blobVao);
    glBindBuffer(GL_ARRAY_BUFFER, d.quadVbo);
    glEnableVertexAttribArray(0);
    // No divisor is set for the corners, so every blob runs through the same six while the
    // attributes from blobVbo advance once per blob.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, d.blobVbo);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Blob),
                          reinterpret_cast<void*>(offsetof(Blob, centreRadius)));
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
    // As with the blobs, one entry per particle and the shared quad for its corners.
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
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, color)));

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
    // The default in GL, stated because the flat mesh colour depends on the last vertex of each
    // triangle.
    glProvokingVertex(GL_LAST_VERTEX_CONVENTION);
    // One check covers all the set-up calls, since GL keeps an error until it is read. An error
    // left by earlier GL calls would show up here too.
    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(status) + " while setting up";
        return false;
    }
    return true;
}

void Renderer::render()
{
    renderFrame(Screen::width(), Screen::height());
}

void Renderer::renderFrame(int width, int height)
{
    Impl& d = *impl_;
    stats_ = Stats{};
    ++d.frame;
    // A window without area counts as one pixel: glViewport rejects negative sizes, and the
    // projection never gets a height of 0.
    width = std::max(1, width);
    height = std::max(1, height);
    glViewport(0, 0, width, height);

    // Still batching needs both switches; with batching_ off, every object gets a call of its own.
    d.queue.setStillBatching(batching_ && stillBatching_);
    d.queue.collect(World::current(), colliderWireframes_);
    const Camera* camera = Camera::main();

    // With a camera the frame starts in the ground colour and the sky
    // paints the rest of the background.
    const glm::vec4 background = camera ? camera->groundColor : glm::vec4(0.1f, 0.1f, 0.12f, 1.0f);
    // glClear obeys the depth mask, so with writes left off the old depths would survive into this
    // frame.
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClearColor(background.r, background.g, background.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (camera) {
        // Holds the camera by reference, so it is good for this frame only.
        const FrameView view{*camera, camera->viewProjection(width, height), camera->transform().position(), height};
        // First of the steps: the others read the queue and the buffers it fills.
        d.gather(view);
        stats_.objects = static_cast<int>(d.queue.drawnCount());
        d.drawSky(view, stats_);
        d.drawSolids(view, batching_, stats_);
        // After the solids, because shadows are tested against their depth and blend onto their
        // colours. This step also turns on the blending that the transparent objects and particles
        // use.
        d.drawBlobShadows(view, stats_);
        d.drawTransparent(batching_, stats_);
        d.drawParticles(view, stats_);
        d.drawColliders(view, stats_);
        glDepthMask(GL_TRUE);
    }

    auto& lists = Canvas2D::layers();
    if (debugOverlay_) {
        // Filled before the 2D lists are drawn, so the number of draws it shows leaves out the
        // overlay's own.
        d.updateDebugOverlay(stats_, width);
        // One above the notice's order value, which keeps the two apart where they overlap.
        lists.emplace_back(1 << 30, &d.debugList);
    }
    if (!d.noticeText.empty() && std::chrono::steady_clock::now() < d.noticeUntil) {
        d.noticeList.clear();
        // At height 1080 the text is about 30 pixels high and the box runs from 959 to 1038,
        // leaving 42 free below. The minimum of 14 takes over under a height of 500.
        const float size = std::max(14.0f, static_cast<float>(height) * 0.028f);
        const Rect2D box{static_cast<float>(width) * 0.05f, static_cast<float>(height) - size * 4.0f,
                         static_cast<float>(width) * 0.9f, size * 2.6f};
        d.noticeList.fillRoundedRect(box, size * 0.6f, glm::vec4(0.08f, 0.05f, 0.03f, 0.85f));
        d.noticeList.text(box, d.noticeText, size, glm::vec4(1.0f), TextAlign::Center, VerticalAlign::Middle, true);
        lists.emplace_back((1 << 30) - 1, &d.noticeList);
    }
    if (!lists.empty())
        stats_.drawCalls += d.overlay.draw(lists, width, height, d.textures);
    d.textures.collect();
    glBindVertexArray(0);
    // Not in the first frame: its picture is the start-up's to wait for.
    if (d.frame >= 2)
        d.warmUpOne();
    // Read after warmUpOne(), so the program it built is counted in this frame.
    stats_.programsBuilt = d.builtThisFrame;
    d.builtThisFrame = 0;
}

void Renderer::showNotice(std::string text, double seconds)
{
    // Replaces a notice that is still showing, both its text and its time.
    impl_->noticeText = std::move(text);
    // Negative times become 0, so the notice is over at once; 2.5 seconds become 2500 ms. The
    // steady clock keeps a change of the system time from stretching or cutting it.
    impl_->noticeUntil = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(static_cast<long long>(std::max(0.0, seconds) * 1000));
}

int Renderer::instancedCallsForStill() const
{
    return static_cast<int>(impl_->queue.instancedCallsForStill());
}

int Renderer::programsPending() const
{
    // Failed programs count as done, so the number can reach 0 even if one does not build.
    return static_cast<int>(
        std::count_if(impl_->programs.begin(), impl_->programs.end(), [](const Impl::Program& p) { return !p.tried; }));
}

void Renderer::Impl::gather(const FrameView& view)
{
    // The callback keeps the queue free of GL. It runs once for every textured renderer collected,
    // in view or not.
    queue.build(view, [this](const std::shared_ptr<Texture>& texture) { return textures.texture(texture); });
    uploadStill();
    const std::vector<Instance>& instances = queue.instances();
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // The buffer holds the instances in drawing order, still ones included, so a position in the
    // order is also the index that bindInstances() needs. Handing over a whole new store each
    // frame lets the driver leave the previous one to draws still using it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
                 GL_STREAM_DRAW);
}

void Renderer::Impl::drawSky(const FrameView& view, Stats& stats)
{
    const Camera& camera = view.camera;
    const SkyGradient::Colors colors{glm::vec3(camera.skyTopColor), glm::vec3(camera.skyHorizonColor),
                                     glm::vec3(camera.groundColor)};
    // The inverse leads from positions on the screen back into the world, so the sky's colours can
    // follow the view.
    SkyGradient::build(glm::inverse(view.viewProj), view.eye, colors, skyVertices);
    if (skyVertices.empty())
        return;
    // The sky lies at the far depth and is drawn first. Without depth test or depth writes it
    // covers the whole background and leaves the cleared depth for the solids.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    const GlProgram* sky = program(skyProgram);
    // Leaving here with this state set does no harm, as drawSolids() sets depth, culling and
    // blending afresh.
    if (!sky)
        return;
    sky->use();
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
    // Stands in when the scene has no light, as do the colours below. The vector points the way
    // the light travels; the shader negates it.
    const glm::vec3 lightDir = light ? light->direction() : glm::normalize(glm::vec3(0.35f, -1.0f, 0.55f));
    const glm::vec3 lightColor = light ? light->color * light->intensity : glm::vec3(0.9f);
    const glm::vec3 ambientSky = light ? light->ambientSky : glm::vec3(0.5f, 0.55f, 0.65f);
    const glm::vec3 ambientGround = light ? light->ambientGround : glm::vec3(0.3f, 0.28f, 0.25f);
    // Filled by position, so the order here has to match the members of MeshUniforms. The fog
    // takes the horizon colour, so far objects fade into the sky behind them.
    meshUniforms = MeshUniforms{view.viewProj,
                                view.eye,
                                lightDir,
                                lightColor,
                                ambientSky,
                                ambientGround,
                                glm::vec3(camera.skyHorizonColor),
                                glm::vec2(camera.fogStart, camera.fogEnd)};
    // glBindTexture acts on the active unit, and the mesh programs sample unit 0.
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
    // Everything before the first still item is moving, so this is also the number of moving
    // items.
    const std::size_t moving = queue.firstStill();
    std::size_t stillTriangles = 0;
    for (const StaticBatch::Draw& draw : queue.stillBatch().draws())
        stillTriangles += draw.indexCount / 3;
    const std::size_t all = trianglesOf(0, moving) + stillTriangles;
    // At least 1, because 0 means never. With 10,000 triangles the target is 2,000: if the moving
    // items bring 500, drawStill() flushes after 1,500 more, and if they bring 2,000 or more the
    // flush is already done and it gets 0.
    const auto handOver = std::max<std::size_t>(static_cast<std::size_t>(static_cast<float>(all) * earlyHandOver), 1);
    const std::size_t drawn = drawItems(0, moving, batching, stats, handOver);
    drawStill(stats, drawn < handOver ? handOver - drawn : 0);
    // Off for the shadows, transparent objects and particles that follow: they are still hidden by
    // solids, but do not hide each other. Culling goes off too, so their flat quads show whichever
    // way they wind.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
}

void Renderer::Impl::drawTransparent(bool batching, Stats& stats)
{
    // Over everything solid and the shadows, blending as those left it.
    if (queue.firstTransparent() == queue.drawnCount())
        return;
    glEnable(GL_CULL_FACE);
    // Sorted by distance and not by material, so only neighbours in that order can share a call.
    // Blending is still on from drawBlobShadows(), and the uniforms are those drawSolids() set up.
    drawItems(queue.firstTransparent(), queue.drawnCount(), batching, stats);
    glDisable(GL_CULL_FACE);
}

std::size_t Renderer::Impl::trianglesOf(std::size_t begin, std::size_t end) const
{
    std::size_t triangles = 0;
    for (std::size_t k = begin; k < end; ++k)
        triangles += static_cast<std::size_t>(meshCount[queue.drawn(k).mesh] / 3);
    return triangles;
}

std::size_t Renderer::Impl::drawItems(std::size_t begin, std::size_t end, bool batching, Stats& stats,
                                      std::size_t handOverAfter)
{
    // No program has this id, so the first item always selects its own.
    std::size_t current = programCount;
    const GlProgram* active = nullptr;
    std::size_t submitted = 0;
    bool handedOver = handOverAfter == 0;
    std::size_t i = begin;
    while (i < end) {
        const Item& item = queue.drawn(i);
        std::size_t j = i + 1;
        if (batching) {
            // Looking at neighbours is enough for moving items, whose order groups equal
            // materials. If positions 4, 5 and 6 match, they become one call with three instances.
            while (j < end && RenderQueue::sameMaterial(item, queue.drawn(j)))
                ++j;
        }
        const std::size_t id = meshProgram(item.texture != 0, item.fog);
        if (id != current) {
            active = useMeshProgram(id);
            current = id;
        }
        // The program did not build: the whole run is passed over, and its triangles are not
        // counted.
        if (!active) {
            i = j;
            continue;
        }
        glBindVertexArray(meshVao[item.mesh]);
        // Has to follow the vertex array's binding, which is where the moved pointers are stored.
        bindInstances(i);
        // Without a texture the old binding may stay, as that shader variant has no sampler.
        if (item.texture)
            glBindTexture(GL_TEXTURE_2D, item.texture);
        glDrawElementsInstanced(GL_TRIANGLES, meshCount[item.mesh], GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(j - i));
        ++stats.drawCalls;
        submitted += static_cast<std::size_t>(meshCount[item.mesh] / 3) * (j - i);
        // Checked after whole calls, so the flush can come later than the target when one call is
        // large.
        if (!handedOver && submitted >= handOverAfter) {
            glFlush();
            handedOver = true;
        }
        i = j;
    }
    return submitted;
}

void Renderer::Impl::uploadStill()
{
    const StaticBatch& batch = queue.stillBatch();
    const std::vector<StaticBatch::Vertex>& vertices = batch.vertices();
    glBindBuffer(GL_ARRAY_BUFFER, stillVbo);
    // Half as much room again is kept: 1,000 vertices reserve 1,500, and growing to 1,200 later
    // sends just the 200 new ones. A new generation means the old contents no longer match, so
    // everything is sent again.
    if (batch.generation() != stillGeneration || vertices.size() > stillCapacity) {
        // A new buffer with room to grow; the store's vertices only get added
        // to the end until it is rebuilt.
        stillGeneration = batch.generation();
        stillCapacity = vertices.size() + vertices.size() / 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stillCapacity * sizeof(StaticBatch::Vertex)), nullptr,
                     GL_STATIC_DRAW);
        // The new store is empty, which makes the next step send all vertices from the start.
        stillUploaded = 0;
    }
    if (vertices.size() > stillUploaded) {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(stillUploaded * sizeof(StaticBatch::Vertex)),
                        static_cast<GLsizeiptr>((vertices.size() - stillUploaded) * sizeof(StaticBatch::Vertex)),
                        vertices.data() + stillUploaded);
        stillUploaded = vertices.size();
    }
    const std::vector<std::uint32_t>& indices = batch.frameIndices();
    if (indices.empty())
        return;
    // The index buffer's binding belongs to the vertex array. Without this bind the upload would
    // go to the index buffer of whichever array is bound.
    glBindVertexArray(stillVao);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STREAM_DRAW);
    glBindVertexArray(0);
}

void Renderer::Impl::drawStill(Stats& stats, std::size_t handOverAfter)
{
    std::size_t submitted = 0;
    bool handedOver = handOverAfter == 0;
    // These values are context state that no vertex array stores, and drawing with arrays enabled
    // on 3 to 6 can leave them undefined. They are therefore set anew each frame, after the
    // instanced calls and before the first still one.
    if (!queue.stillBatch().draws().empty()) {
        // The model of every still vertex: the identity (its attributes have
        // no array in the still batch's vertex array).
        glVertexAttrib4f(3, 1, 0, 0, 0);
        glVertexAttrib4f(4, 0, 1, 0, 0);
        glVertexAttrib4f(5, 0, 0, 1, 0);
        glVertexAttrib4f(6, 0, 0, 0, 1);
    }
    for (const StaticBatch::Draw& draw : queue.stillBatch().draws()) {
        // The group packs the texture above two bits of fog: 22 is texture 5 (22 >> 2) with fog 2
        // (22 & 3).
        const std::uint32_t texture = RenderQueue::textureOfGroup(draw.group);
        const GlProgram* active = useMeshProgram(meshProgram(texture != 0, RenderQueue::fogOfGroup(draw.group)));
        if (!active)
            continue;
        glBindVertexArray(stillVao);
        if (texture)
            glBindTexture(GL_TEXTURE_2D, texture);
        // The last argument is a byte offset into the bound index buffer and not an address: first
        // index 300 becomes 1200.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(draw.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(draw.firstIndex * sizeof(std::uint32_t)));
        ++stats.drawCalls;
        ++stats.stillDrawCalls;
        submitted += draw.indexCount / 3;
        if (!handedOver && submitted >= handOverAfter) {
            glFlush();
            handedOver = true;
        }
    }
    // Taken from the batch and not from the loop, so objects whose program did not build are
    // counted too.
    stats.stillObjects = static_cast<int>(queue.stillBatch().drawnCount());
}

void Renderer::Impl::drawBlobShadows(const FrameView& view, Stats& stats)
{
    // On the highest shadow-receiving top surface below each caster,
    // fading as the caster rises above it.
    const Light* light = Light::main();
    shadowBounds.clear();
    // Goes through all items and not just the drawn ones, since an object out of view can still
    // cast a shadow into it.
    for (const Item& item : queue.items())
        shadowBounds.push_back(
            {item.boundsMin, item.boundsMax, item.renderer->castShadow, item.renderer->receiveShadow});
    blobs.clear();
    BlobShadows::placeEach(shadowBounds, light ? light->shadowStrength : 0.45f, [&](const BlobShadows::Blob& b) {
        // Lifted by 0.01, so that the blob does not lie in the same plane as the surface and
        // flicker against it.
        blobs.push_back(Blob{glm::vec4(b.centre + glm::vec3(0.0f, 0.01f, 0.0f), b.radius), b.alpha});
    });
    // Must stay ahead of the early returns: transparent objects and particles need blending even
    // in a frame without shadows.
    glEnable(GL_BLEND);
    // Colours mix by the source's alpha, while the picture's own alpha is kept as it was.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    if (blobs.empty())
        return;
    const GlProgram* blob = program(blobProgram);
    if (!blob)
        return;
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the blobs slightly towards the viewer in depth, on top of the lift above, which
    // shrinks to little in the depth buffer far away.
    glPolygonOffset(-1.0f, -1.0f);
    blob->use();
    blob->set("uViewProj", view.viewProj);
    glBindVertexArray(blobVao);
    glBindBuffer(GL_ARRAY_BUFFER, blobVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blobs.size() * sizeof(Blob)), blobs.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(blobs.size()));
    ++stats.drawCalls;
    // Switched off again so that later triangles are not shifted as well.
    glDisable(GL_POLYGON_OFFSET_FILL);
    stats.shadows = static_cast<int>(blobs.size());
}

void Renderer::Impl::drawParticles(const FrameView& view, Stats& stats)
{
    particles.clear();
    // Particles keep the order of their emitters and are not sorted by distance.
    for (const ParticleEmitter* emitter : queue.emitters()) {
        for (const auto& p : emitter->particles())
            particles.push_back({glm::vec4(p.position, emitter->sizeOf(p)), glm::vec4(p.color, emitter->alphaOf(p))});
    }
    // An empty frame does not ask for the program, so it is not compiled before there is something
    // to draw.
    const GlProgram* particle = particles.empty() ? nullptr : program(particleProgram);
    if (!particle)
        return;
    particle->use();
    particle->set("uViewProj", view.viewProj);
    // The camera's own right and up axes span each quad, which turns it to face the view.
    particle->set("uRight", view.camera.transform().right());
    particle->set("uUp", view.camera.transform().up());
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particles.size() * sizeof(ParticleInstance)),
                 particles.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particles.size()));
    ++stats.drawCalls;
    stats.particles = static_cast<int>(particles.size());
}

void Renderer::Impl::drawColliders(const FrameView& view, Stats& stats)
{
    const std::vector<Collider*>& colliders = queue.colliders();
    // Also the way out when wireframes are off, because collect() was then not asked for
    // colliders.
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
            // The three bits of k choose the side on x, y and z: k = 5 is +x, -y, +z.
            const glm::vec3 sign((k & 1) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f, (k & 4) ? 0.5f : -0.5f);
            corner[k] = glm::vec3(m * glm::vec4(box.center + sign * box.size, 1.0f));
        }
        for (int k = 0; k < 8; ++k) {
            for (int bit : {1, 2, 4}) {
                // An edge joins two corners that differ in one bit, and is added only from the
                // corner where that bit is clear. Corner 0 adds three edges and corner 7 none,
                // which makes 12 in all without repeats.
                if (!(k & bit)) {
                    lines.push_back({corner[k], color});
                    lines.push_back({corner[k | bit], color});
                }
            }
        }
    }
    const GlProgram* line = program(lineProgram);
    if (!line)
        return;
    // Lets the lines show through the objects in front of them.
    glDisable(GL_DEPTH_TEST);
    line->use();
    line->set("uViewProj", view.viewProj);
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lines.size() * sizeof(LineVertex)), lines.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size()));
    ++stats.drawCalls;
    glEnable(GL_DEPTH_TEST);
}

void Renderer::Impl::updateDebugOverlay(const Stats& stats, int width)
{
    const Engine* engine = Engine::current();
    char text[200];
    // Without an engine, or before it has timed a frame, there are no percentiles, so the other
    // branch shows the last frame's time alone.
    if (engine && engine->frameTimes().frames() > 0) {
        // Percentiles of the last few seconds: a hitch shows in p99 long after an average forgets it.
        const FrameTimes& times = engine->frameTimes();
        // The percentiles are multiplied by 1000 to show milliseconds. snprintf cuts the line to
        // fit the array and always ends it with a zero.
        std::snprintf(text, sizeof text, "p50 %.1f  p95 %.1f  p99 %.1f ms  steps %d  draws %d  obj %d",
                      times.recentPercentile(50) * 1000.0, times.recentPercentile(95) * 1000.0,
                      times.recentPercentile(99) * 1000.0, engine->stepsLastFrame(), stats.drawCalls, stats.objects);
    } else {
        std::snprintf(text, sizeof text, "frame %.1f ms   steps %d   draws %d   objects %d",
                      static_cast<double>(Time::unscaledDeltaTime() * 1000.0f), engine ? engine->stepsLastFrame() : 0,
                      stats.drawCalls, stats.objects);
    }
    // The list is kept between frames, so last frame's bar and text have to go first.
    debugList.clear();
    debugList.fillRect({0, 0, static_cast<float>(width), 30.0f}, glm::vec4(0, 0, 0, 0.55f));
    debugList.text({8, 5, static_cast<float>(width) - 16, 22}, text, 18.0f, glm::vec4(1, 1, 0.6f, 1));
}

bool Renderer::readPixels(int width, int height, std::vector<std::uint8_t>& rgba) const
{
    if (width <= 0 || height <= 0)
        return false;
    const std::size_t row = static_cast<std::size_t>(width) * 4u;
    // Read into a separate buffer, so rgba is untouched if the read fails.
    std::vector<std::uint8_t> raw(row * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // This can also report an error left by an earlier GL call, in which case the read counts as
    // failed.
    if (glGetError() != GL_NO_ERROR)
        return false;
    // The copy turns the rows over: with height 3, output row 0 is raw row 2 and row 2 is raw row
    // 0.
    rgba.resize(raw.size());
    // GL reads bottom row first.
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.data() + static_cast<std::size_t>(height - 1 - y) * row, row,
                    rgba.data() + static_cast<std::size_t>(y) * row);
    // Every fourth byte from index 3 on is an alpha. Drawing may have left other values there, and
    // the picture is to come out opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return true;
}

void Renderer::finish() const
{
    // Waits until GL has carried out all commands, whereas the glFlush in the draw steps only
    // hands them over.
    glFinish();
}

} // namespace engine
