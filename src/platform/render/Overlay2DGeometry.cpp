/*
 * Turns 2D draw commands into one flat list of triangle vertices, cut into runs that each need a
 * single set of draw state. For each command that draws, build picks mode, texture and font
 * through setState, then appends triangles. setState closes the open run when the state differs,
 * scissor on every call. The mode, texture, font and clip members describe the run still open, so
 * flush has to come before they change.
 */
#include "platform/render/Overlay2DGeometry.h"

#include "platform/render/DrawList2D.h"
#include "platform/render/TextBlock.h"
#include "platform/render/Texture.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

// Empties the vectors but keeps their capacity, and lets go of the textures and fonts that the
// runs and the open state held.
void Overlay2DGeometry::clear()
{
    vertices_.clear();
    runs_.clear();
    runStart_ = 0;
    clipped_ = false;
    mode_ = Mode::Colour;
    texture_.reset();
    font_.reset();
}

void Overlay2DGeometry::build(const std::vector<std::pair<int, const DrawList2D*>>& lists, int width, int height)
{
    clear();
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    for (const auto& [order, list] : lists) {
        for (const DrawCommand2D& c : list->commands()) {
            if (c.transformed && !c.transform.invertible())
                continue; // squashed flat: covers nothing
            // Points into the command itself, so it holds only while the lists are walked; it is
            // null again after the loop.
            transform_ = c.transformed ? &c.transform : nullptr;
            switch (c.kind) {
            case DrawCommand2D::Kind::Rect:
                setState(Mode::Colour, nullptr, nullptr);
                if (c.radius > 0.5f)
                    roundedRect(c.rect, c.radius, c.color);
                else
                    quad({c.rect.x, c.rect.y}, {c.rect.right(), c.rect.bottom()}, {0, 0}, {0, 0}, c.color);
                break;
            case DrawCommand2D::Kind::Gradient:
                setState(Mode::Colour, nullptr, nullptr);
                // Corner colours go top-left, top-right, bottom-right, bottom-left: vertical gives
                // the top pair `color` and the bottom pair `color2`, horizontal does the same with
                // left and right.
                if (c.vertical)
                    quad({c.rect.x, c.rect.y}, {c.rect.right(), c.rect.bottom()}, {0, 0}, {0, 0}, c.color, c.color,
                         c.color2, c.color2);
                else
                    quad({c.rect.x, c.rect.y}, {c.rect.right(), c.rect.bottom()}, {0, 0}, {0, 0}, c.color, c.color2,
                         c.color2, c.color);
                break;
            case DrawCommand2D::Kind::Image:
                if (c.texture) {
                    setState(Mode::Image, c.texture, nullptr);
                    quad({c.rect.x, c.rect.y}, {c.rect.right(), c.rect.bottom()}, {c.uv.x, c.uv.y}, {c.uv.z, c.uv.w},
                         c.color);
                }
                break;
            case DrawCommand2D::Kind::NineSlice:
                if (c.texture)
                    nineSlice(c);
                break;
            case DrawCommand2D::Kind::Text: text(c); break;
            // Push and pop are handled alike: the command's rectangle becomes the clip for what
            // follows, so no stack is kept here.
            case DrawCommand2D::Kind::PushClip:
            case DrawCommand2D::Kind::PopClip: scissor(c.rect); break;
            }
        }
        // Lies beyond the -1e8 limit in scissor and so means no clip: one left open by a list does
        // not cut the next. It also ends the run, so no run spans two lists.
        scissor(Rect2D{-1e9f, -1e9f, 2e9f, 2e9f});
    }
    transform_ = nullptr;
    flush();
}

// Closes the run over the vertices added since runStart_; with none added it does nothing, so
// repeated state changes leave no empty runs. The run shares ownership of its texture and font,
// keeping them alive until the next clear.
void Overlay2DGeometry::flush()
{
    if (vertices_.size() == runStart_)
        return;
    Run run;
    run.first = runStart_;
    run.count = vertices_.size() - runStart_;
    run.mode = mode_;
    run.texture = texture_;
    run.font = font_;
    run.clipped = clipped_;
    std::copy(std::begin(clip_), std::end(clip_), std::begin(run.clip));
    runs_.push_back(std::move(run));
    runStart_ = vertices_.size();
}

void Overlay2DGeometry::setState(Mode mode, const std::shared_ptr<Texture>& texture, const std::shared_ptr<Font>& font)
{
    if (mode != mode_ || texture != texture_ || font != font_) {
        flush();
        mode_ = mode;
        texture_ = texture;
        font_ = font;
    }
}

glm::vec2 Overlay2DGeometry::map(glm::vec2 p) const
{
    return transform_ ? transform_->apply(p) : p;
}

// Adds triangles a-b-c and a-c-d; without an index buffer the two shared corners are stored twice.
// All four corners are mapped, since under a rotation two of them no longer describe the shape.
void Overlay2DGeometry::quad(glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1, glm::vec4 c00, glm::vec4 c10,
                             glm::vec4 c11, glm::vec4 c01)
{
    if (!transform_) {
        const Vertex a{p0, uv0, c00}, b{{p1.x, p0.y}, {uv1.x, uv0.y}, c10};
        const Vertex c{p1, uv1, c11}, d{{p0.x, p1.y}, {uv0.x, uv1.y}, c01};
        vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
        return;
    }
    const Vertex a{map(p0), uv0, c00}, b{map({p1.x, p0.y}), {uv1.x, uv0.y}, c10};
    const Vertex c{map(p1), uv1, c11}, d{map({p0.x, p1.y}), {uv0.x, uv1.y}, c01};
    vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
}

// Does not apply transform_: the corners are already in window pixels and would be transformed
// twice.
void Overlay2DGeometry::quad(const glm::vec2 (&corners)[4], glm::vec2 uv0, glm::vec2 uv1, glm::vec4 color)
{
    const Vertex a{corners[0], uv0, color}, b{corners[1], {uv1.x, uv0.y}, color};
    const Vertex c{corners[2], uv1, color}, d{corners[3], {uv0.x, uv1.y}, color};
    vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
}

void Overlay2DGeometry::quad(glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1, glm::vec4 color)
{
    quad(p0, p1, uv0, uv1, color, color, color, color);
}

void Overlay2DGeometry::roundedRect(const Rect2D& r, float radius, glm::vec4 color)
{
    // A fan around the centre over the outline: 4 arcs of a segment per two
    // drawn pixels of radius, from 3 to 256 (NaN takes 3).
    const float drawn = transform_ ? radius * transform_->scaleFactor() : radius;
    const float perArc = drawn / 2.0f;
    // A drawn radius of 40 gives 20 segments, so 21 points per arc and 84 in all. The cap comes
    // before the cast because converting an out-of-range float to int is undefined.
    const int segments = perArc >= 3.0f ? static_cast<int>(std::min(perArc, 256.0f)) : 3;
    const glm::vec2 centre = map({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    outline_.clear();
    // Arc centres run top-right, top-left, bottom-left, bottom-right to match the angle, which
    // grows a quarter turn per k; the sine is negated because y points down.
    const glm::vec2 corners[4] = {{r.right() - radius, r.y + radius},
                                  {r.x + radius, r.y + radius},
                                  {r.x + radius, r.bottom() - radius},
                                  {r.right() - radius, r.bottom() - radius}};
    for (int k = 0; k < 4; ++k) {
        for (int s = 0; s <= segments; ++s) {
            const float a =
                (static_cast<float>(k) + static_cast<float>(s) / static_cast<float>(segments)) * glm::half_pi<float>();
            outline_.push_back(map(corners[k] + glm::vec2(std::cos(a), -std::sin(a)) * radius));
        }
    }
    // The modulo joins the last point to the first. Between two arcs, the triangle from one's end
    // to the next's start fills the straight side.
    for (std::size_t i = 0; i < outline_.size(); ++i) {
        const glm::vec2 a = outline_[i], b = outline_[(i + 1) % outline_.size()];
        vertices_.push_back({centre, {0, 0}, color});
        vertices_.push_back({a, {0, 0}, color});
        vertices_.push_back({b, {0, 0}, color});
    }
}

void Overlay2DGeometry::nineSlice(const DrawCommand2D& c)
{
    const float tw = static_cast<float>(c.texture->width()), th = static_cast<float>(c.texture->height());
    float l = c.border.x, t = c.border.y, r = c.border.z, b = c.border.w;
    // Borders that together exceed the rectangle shrink in proportion: 20 + 20 in a width of 30
    // gives 0.75, so each takes 15 and the middle column vanishes.
    const float sx = l + r > c.rect.width && l + r > 0 ? c.rect.width / (l + r) : 1.0f;
    const float sy = t + b > c.rect.height && t + b > 0 ? c.rect.height / (t + b) : 1.0f;
    const float xs[4] = {c.rect.x, c.rect.x + l * sx, c.rect.right() - r * sx, c.rect.right()};
    const float ys[4] = {c.rect.y, c.rect.y + t * sy, c.rect.bottom() - b * sy, c.rect.bottom()};
    // Texture ranges of the three columns and rows. Each stops half a
    // texel short of a slice line, so linear filtering never blends the
    // frame into the centre.
    auto ranges = [](float first, float last, float extent, float(&from)[3], float(&to)[3]) {
        // A 32-texel texture with borders of 8 is read from 0 to 7.5, 8.5 to 23.5 and 24.5 to 32.
        // A border below one texel gets no inset.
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
    setState(Mode::Image, c.texture, nullptr);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                quad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {u0[i], v0[j]}, {u1[i], v1[j]}, c.color);
}

void Overlay2DGeometry::text(const DrawCommand2D& c)
{
    const TextBlock* block = c.text.get();
    // Returns before setState, so empty text does not split the run around it.
    if (!block || !block->font() || block->text().empty())
        return;
    const TextLayout& layout = block->layout();
    glm::vec2 origin(c.rect.x, c.rect.y);
    // In a width of 200, text of 120 leaves 80 spare: centred it moves 40, right-aligned 80. Wider
    // text has negative spare and starts left of the rectangle.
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
    setState(Mode::Glyphs, nullptr, block->font());
    if (!transform_) {
        const std::vector<TextBlock::Quad>& quads = block->quads();
        for (const TextBlock::Quad& q : quads) {
            const glm::vec2 p0 = glm::round(origin + q.pen + q.offset);
            quad(p0, p0 + q.size, q.uvMin, q.uvMax, c.color);
        }
        return;
    }
    const Transform2D& t = *transform_;
    // Only the raster size follows the scale; the quads' offsets and sizes stay in the command's
    // units and are mapped below.
    const std::vector<TextBlock::Quad>& quads = block->quads(t.scaleFactor());
    if (t.axisAligned()) {
        // Upright: the bitmap's top-left on a whole pixel, its texels one to
        // one with the screen's when the raster size is the drawn size.
        const glm::vec2 stretch(t.linear[0][0], t.linear[1][1]);
        for (const TextBlock::Quad& q : quads) {
            const glm::vec2 p0 = glm::round(t.apply(origin + q.pen + q.offset));
            const glm::vec2 p1 = p0 + q.size * stretch;
            const glm::vec2 corners[4] = {p0, {p1.x, p0.y}, p1, {p0.x, p1.y}};
            quad(corners, q.uvMin, q.uvMax, c.color);
        }
        return;
    }
    for (const TextBlock::Quad& q : quads) {
        const glm::vec2 p0 = origin + q.pen + q.offset, p1 = p0 + q.size;
        const glm::vec2 corners[4] = {t.apply(p0), t.apply({p1.x, p0.y}), t.apply(p1), t.apply({p0.x, p1.y})};
        quad(corners, q.uvMin, q.uvMax, c.color);
    }
}

void Overlay2DGeometry::scissor(const Rect2D& r)
{
    flush();
    if (r.x <= -1e8f) {
        clipped_ = false;
        return;
    }
    clipped_ = true;
    // Rounds outwards so partly covered pixels stay in: 10.4 to 20.2 becomes 10 to 21, a width of
    // 11. Sizes stop at 0 because glScissor rejects negative ones.
    const int x = static_cast<int>(std::floor(r.x)), y = static_cast<int>(std::floor(r.y));
    const int w = std::max(0, static_cast<int>(std::ceil(r.right())) - x);
    const int h = std::max(0, static_cast<int>(std::ceil(r.bottom())) - y);
    clip_[0] = x;
    // Flips to a bottom origin: in a window 600 high, y 100 with height 50 becomes 450.
    clip_[1] = height_ - (y + h);
    clip_[2] = w;
    clip_[3] = h;
}

} // namespace engine
