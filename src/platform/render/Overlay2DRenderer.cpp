#include "platform/render/Overlay2DRenderer.h"

#include "platform/render/DrawList2D.h"
#include "platform/render/GlProgram.h"
#include "platform/render/GlTextureCache.h"
#include "platform/render/TextBlock.h"
#include "platform/render/Texture.h"

#include <epoxy/gl.h>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace engine {
namespace {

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

struct Vertex {
    glm::vec2 pos;
    glm::vec2 uv;
    glm::vec4 color;
};

enum Mode { Colour = 0, Image = 1, Glyphs = 2 };

} // namespace

struct Overlay2DRenderer::Impl {
    // One frame's vertices go up in a single upload and are drawn in runs:
    // replacing a buffer the rasteriser still reads would make it wait.
    struct Run {
        std::size_t first = 0;
        std::size_t count = 0;
        int mode = Colour;
        GLuint texture = 0;
        std::shared_ptr<Font> font;
        bool clipped = false;
        int clip[4] = {0, 0, 0, 0};
    };
    GlProgram program;
    GLuint vao = 0, vbo = 0;
    std::vector<Vertex> vertices;
    std::vector<Run> runs;
    std::vector<glm::vec2> outline; // roundedRect's, kept between calls
    int mode = Colour;
    GLuint texture = 0;
    std::shared_ptr<Font> pendingFont;
    bool clipped = false;
    int clip[4] = {0, 0, 0, 0};
    std::size_t runStart = 0;
    int width = 1, height = 1;
    GlTextureCache* textures = nullptr;

    void flush()
    {
        if (vertices.size() == runStart)
            return;
        Run run;
        run.first = runStart;
        run.count = vertices.size() - runStart;
        run.mode = mode;
        run.texture = texture;
        run.font = pendingFont;
        run.clipped = clipped;
        std::copy(std::begin(clip), std::end(clip), std::begin(run.clip));
        runs.push_back(std::move(run));
        runStart = vertices.size();
    }

    int drawRuns()
    {
        flush();
        if (runs.empty())
            return 0;
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                     GL_STREAM_DRAW);
        int calls = 0;
        for (const Run& run : runs) {
            program.set("uMode", run.mode);
            GLuint name = run.texture;
            if (run.mode == Glyphs && run.font)
                name = textures->fontAtlas(run.font); // uploads glyphs added this frame
            if (run.mode != Colour) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, name);
            }
            if (run.clipped) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(run.clip[0], run.clip[1], run.clip[2], run.clip[3]);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
            ++calls;
        }
        vertices.clear();
        runs.clear();
        runStart = 0;
        return calls;
    }

    void setState(int newMode, GLuint newTexture, const std::shared_ptr<Font>& font = nullptr)
    {
        if (newMode != mode || newTexture != texture || font != pendingFont) {
            flush();
            mode = newMode;
            texture = newTexture;
            pendingFont = font;
        }
    }

    void quad(glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1, glm::vec4 c00, glm::vec4 c10, glm::vec4 c11,
              glm::vec4 c01)
    {
        const Vertex a{p0, uv0, c00}, b{{p1.x, p0.y}, {uv1.x, uv0.y}, c10};
        const Vertex c{p1, uv1, c11}, d{{p0.x, p1.y}, {uv0.x, uv1.y}, c01};
        vertices.insert(vertices.end(), {a, b, c, a, c, d});
    }
    void quad(glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1, glm::vec4 color)
    {
        quad(p0, p1, uv0, uv1, color, color, color, color);
    }

    void roundedRect(const Rect2D& r, float radius, glm::vec4 color)
    {
        // A fan around the centre over the outline: 4 arcs of a few segments.
        const int segments = std::max(3, static_cast<int>(radius / 2.0f));
        const glm::vec2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
        outline.clear();
        const glm::vec2 corners[4] = {{r.right() - radius, r.y + radius},
                                      {r.x + radius, r.y + radius},
                                      {r.x + radius, r.bottom() - radius},
                                      {r.right() - radius, r.bottom() - radius}};
        for (int k = 0; k < 4; ++k) {
            for (int s = 0; s <= segments; ++s) {
                const float a = (static_cast<float>(k) + static_cast<float>(s) / static_cast<float>(segments)) *
                                glm::half_pi<float>();
                outline.push_back(corners[k] + glm::vec2(std::cos(a), -std::sin(a)) * radius);
            }
        }
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const glm::vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
            vertices.push_back({centre, {0, 0}, color});
            vertices.push_back({a, {0, 0}, color});
            vertices.push_back({b, {0, 0}, color});
        }
    }

    void nineSlice(const DrawCommand2D& c, GLuint name)
    {
        const float tw = static_cast<float>(c.texture->width()), th = static_cast<float>(c.texture->height());
        float l = c.border.x, t = c.border.y, r = c.border.z, b = c.border.w;
        const float sx = l + r > c.rect.width && l + r > 0 ? c.rect.width / (l + r) : 1.0f;
        const float sy = t + b > c.rect.height && t + b > 0 ? c.rect.height / (t + b) : 1.0f;
        const float xs[4] = {c.rect.x, c.rect.x + l * sx, c.rect.right() - r * sx, c.rect.right()};
        const float ys[4] = {c.rect.y, c.rect.y + t * sy, c.rect.bottom() - b * sy, c.rect.bottom()};
        // Texture ranges of the three columns and rows. Each stops half a
        // texel short of a slice line, so linear filtering never blends the
        // frame into the centre.
        auto ranges = [](float first, float last, float extent, float (&from)[3], float (&to)[3]) {
            const float inFirst = first >= 1.0f ? 0.5f : 0.0f, inLast = last >= 1.0f ? 0.5f : 0.0f;
            from[0] = 0.0f;
            to[0] = (first - inFirst) / extent;
            from[1] = (first + inFirst) / extent;
            to[1] = (extent - last - inLast) / extent;
            from[2] = (extent - last + inLast) / extent;
            to[2] = 1.0f;
        };
        float u0[3], u1[3], v0[3], v1[3];
        ranges(l, r, tw, u0, u1);
        ranges(t, b, th, v0, v1);
        setState(Image, name);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                    quad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {u0[i], v0[j]}, {u1[i], v1[j]}, c.color);
    }

    void text(const DrawCommand2D& c)
    {
        const TextBlock* block = c.text.get();
        if (!block || !block->font() || block->text().empty())
            return;
        const TextLayout& layout = block->layout();
        glm::vec2 origin(c.rect.x, c.rect.y);
        if (block->maxWidth() <= 0.0f && c.rect.width > 0.0f) {
            // Unwrapped text still aligns within the rectangle.
            const float spare = c.rect.width - layout.size.x;
            origin.x += block->align() == TextAlign::Center  ? spare * 0.5f
                        : block->align() == TextAlign::Right ? spare
                                                             : 0.0f;
        }
        if (c.verticalAlign == VerticalAlign::Middle)
            origin.y += (c.rect.height - layout.size.y) * 0.5f;
        else if (c.verticalAlign == VerticalAlign::Bottom)
            origin.y += c.rect.height - layout.size.y;
        setState(Glyphs, texture, block->font());
        const std::vector<TextBlock::Quad>& quads = block->quads();
        for (const TextBlock::Quad& q : quads) {
            const glm::vec2 p0 = glm::round(origin + q.pen + q.offset);
            quad(p0, p0 + q.size, q.uvMin, q.uvMax, c.color);
        }
    }

    void scissor(const Rect2D& r)
    {
        flush();
        if (r.x <= -1e8f) {
            clipped = false;
            return;
        }
        clipped = true;
        const int x = static_cast<int>(std::floor(r.x)), y = static_cast<int>(std::floor(r.y));
        const int w = std::max(0, static_cast<int>(std::ceil(r.right())) - x);
        const int h = std::max(0, static_cast<int>(std::ceil(r.bottom())) - y);
        clip[0] = x;
        clip[1] = height - (y + h);
        clip[2] = w;
        clip[3] = h;
    }
};

Overlay2DRenderer::Overlay2DRenderer() : impl_(std::make_unique<Impl>()) {}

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
    d.vertices.clear();
    d.runs.clear();
    d.runStart = 0;
    d.clipped = false;
    d.width = std::max(1, width);
    d.height = std::max(1, height);
    d.textures = &textures;
    d.mode = Colour;
    d.texture = 0;
    d.pendingFont.reset();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    d.program.use();
    d.program.set("uScreen", glm::vec2(static_cast<float>(d.width), static_cast<float>(d.height)));
    d.program.set("uTex", 0);
    glBindVertexArray(d.vao);

    for (const auto& [order, list] : lists) {
        for (const DrawCommand2D& c : list->commands()) {
            switch (c.kind) {
            case DrawCommand2D::Kind::Rect:
                d.setState(Colour, 0);
                if (c.radius > 0.5f)
                    d.roundedRect(c.rect, c.radius, c.color);
                else
                    d.quad({c.rect.x, c.rect.y}, {c.rect.right(), c.rect.bottom()}, {0, 0}, {0, 0}, c.color);
                break;
            case DrawCommand2D::Kind::Gradient:
                d.setState(Colour, 0);
                if (c.vertical)
                    d.quad({c.rect.x, c.rect.y}, {c.rect.right(), c.rect.bottom()}, {0, 0}, {0, 0}, c.color, c.color,
                           c.color2, c.color2);
                else
                    d.quad({c.rect.x, c.rect.y}, {c.rect.right(), c.rect.bottom()}, {0, 0}, {0, 0}, c.color, c.color2,
                           c.color2, c.color);
                break;
            case DrawCommand2D::Kind::Image:
                if (c.texture) {
                    d.setState(Image, textures.texture(c.texture));
                    d.quad({c.rect.x, c.rect.y}, {c.rect.right(), c.rect.bottom()}, {c.uv.x, c.uv.y}, {c.uv.z, c.uv.w},
                           c.color);
                }
                break;
            case DrawCommand2D::Kind::NineSlice:
                if (c.texture)
                    d.nineSlice(c, textures.texture(c.texture));
                break;
            case DrawCommand2D::Kind::Text:
                d.text(c);
                break;
            case DrawCommand2D::Kind::PushClip:
            case DrawCommand2D::Kind::PopClip:
                d.scissor(c.rect);
                break;
            }
        }
        d.scissor(Rect2D{-1e9f, -1e9f, 2e9f, 2e9f});
    }
    const int calls = d.drawRuns();
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    return calls;
}

} // namespace engine
