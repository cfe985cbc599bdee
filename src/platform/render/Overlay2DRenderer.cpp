/*
 * Draws the runs built by Overlay2DGeometry with one shader, one vertex array and one buffer.
 * initialize has to succeed before draw, which rebuilds the geometry, uploads all vertices at once
 * and then sets mode, texture and scissor for each run. It returns with depth test and face
 * culling off and blending on, so whatever draws next must set those itself.
 */
#include "platform/render/Overlay2DRenderer.h"

#include "platform/render/DrawList2D.h"
#include "platform/render/GlProgram.h"
#include "platform/render/GlTextureCache.h"
#include "platform/render/Overlay2DGeometry.h"

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <cstddef>
#include <string>

namespace engine {
namespace {

// Maps window pixels to clip space: at a width of 800, x 0, 400 and 800 become -1, 0 and 1. y is
// flipped, so pixel row 0 lands at +1, the top.
const char* const vertexSource = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Glyph coverage comes from the red channel and scales alpha only, so text keeps its vertex
// colour. The uMode numbers must match modeUniform.
const char* const fragmentSource = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform int uMode;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (uMode == 1) c *= texture(uTex, vUv);
    else if (uMode == 2) c.a *= texture(uTex, vUv).r;
    fragColor = c;
}
)";

using Vertex = Overlay2DGeometry::Vertex;

int modeUniform(Overlay2DGeometry::Mode mode)
{
    switch (mode) {
    case Overlay2DGeometry::Mode::Colour: return 0;
    case Overlay2DGeometry::Mode::Image: return 1;
    case Overlay2DGeometry::Mode::Glyphs: return 2;
    }
    return 0;
}

} // namespace

struct Overlay2DRenderer::Impl {
    GlProgram program;
    GLuint vao = 0, vbo = 0;
    // One frame's vertices go up in a single upload and are drawn in runs:
    // replacing a buffer the rasteriser still reads would make it wait.
    Overlay2DGeometry geometry;
};

Overlay2DRenderer::Overlay2DRenderer() : impl_(std::make_unique<Impl>()) {}

// Deletes GL objects, so the context must still be current. Ids stay 0 when initialize was not run
// or failed, and are then skipped.
Overlay2DRenderer::~Overlay2DRenderer()
{
    if (impl_->vbo)
        glDeleteBuffers(1, &impl_->vbo);
    if (impl_->vao)
        glDeleteVertexArrays(1, &impl_->vao);
}

bool Overlay2DRenderer::initialize(std::string& error)
{
    if (!impl_->program.build(vertexSource, fragmentSource, error))
        return false;
    glGenVertexArrays(1, &impl_->vao);
    glGenBuffers(1, &impl_->vbo);
    glBindVertexArray(impl_->vao);
    // Must be bound before the attribute pointers are set: each pointer records the buffer bound
    // at that moment in the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, impl_->vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);
    return true;
}

int Overlay2DRenderer::draw(const std::vector<std::pair<int, const DrawList2D*>>& lists, int width, int height,
                            GlTextureCache& textures)
{
    Impl& d = *impl_;
    d.geometry.build(lists, width, height);
    const std::vector<Vertex>& vertices = d.geometry.vertices();
    const std::vector<Overlay2DGeometry::Run>& runs = d.geometry.runs();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses GL_ONE for its source so that coverage adds up: 0.5 over an opaque 1 stays 1,
    // where GL_SRC_ALPHA would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    d.program.use();
    // Uses the same minimum of 1 as the geometry, which also keeps the shader from dividing by
    // zero.
    d.program.set("uScreen",
                  glm::vec2(static_cast<float>(std::max(1, width)), static_cast<float>(std::max(1, height))));
    d.program.set("uTex", 0);
    glBindVertexArray(d.vao);
    int calls = 0;
    if (!runs.empty()) {
        // The vertex array does not remember this binding, so the upload needs its own.
        glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                     GL_STREAM_DRAW);
    }
    for (const Overlay2DGeometry::Run& run : runs) {
        d.program.set("uMode", modeUniform(run.mode));
        GLuint name = 0;
        if (run.mode == Overlay2DGeometry::Mode::Glyphs && run.font)
            name = textures.fontAtlas(run.font); // uploads glyphs added this frame
        else if (run.mode == Overlay2DGeometry::Mode::Image && run.texture)
            name = textures.texture(run.texture);
        if (run.mode != Overlay2DGeometry::Mode::Colour) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, name);
        }
        if (run.clipped) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(run.clip[0], run.clip[1], run.clip[2], run.clip[3]);
        } else {
            // Needed because an earlier run may have left the test on.
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
        ++calls;
    }
    // A scissor left on would also cut later clears and draws.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    return calls;
}

} // namespace engine
