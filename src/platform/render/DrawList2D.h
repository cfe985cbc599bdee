#pragma once
#include "platform/render/Font.h"
#include "platform/render/Rect2D.h"
#include "platform/render/TextBlock.h"
#include "platform/render/Transform2D.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Texture;

// One thing to draw on the 2D layer.
struct DrawCommand2D {
    enum class Kind { Rect, Gradient, Image, NineSlice, Text, PushClip, PopClip };
    Kind kind = Kind::Rect;
    Rect2D rect;
    glm::vec4 color{1.0f};
    glm::vec4 color2{1.0f}; // Gradient: the colour at the bottom (vertical) or right
    bool vertical = true;   // Gradient direction
    float radius = 0.0f;    // Rect: corner radius in pixels
    std::shared_ptr<Texture> texture;
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f}; // Image: u0 v0 u1 v1, v from the top
    glm::vec4 border{0.0f};               // NineSlice: left top right bottom, pixels of the image
    // Text: the laid-out text (its font, size, wrap width and alignment),
    // shared with whoever recorded it, and where it sits in `rect` vertically.
    std::shared_ptr<const TextBlock> text;
    VerticalAlign verticalAlign = VerticalAlign::Top;
    // Maps `rect` (and the radius, borders and text size with it) to window
    // pixels; `transformed` is false when it is the identity. Clip commands
    // hold window rectangles and no transform.
    Transform2D transform;
    bool transformed = false;

    // The window rectangle that holds `rect` once transformed.
    Rect2D windowBounds() const { return transformed ? transform.bounds(rect) : rect; }
};

// A recorded list of 2D draw commands in painting order: later commands
// cover earlier ones. Coordinates are pixels from the top-left of the
// window, y down. Recording needs no graphics context, so UI code can lay
// out, draw and hit-test headless; the renderer plays the list back above
// the 3D scene. Colours are RGBA in 0..1, not premultiplied.
//
// A transform pushed on the list applies to everything recorded until the
// matching popTransform: rectangles, corner radii, nine-slice borders and
// text sizes are then in the transform's own units, and the renderer turns
// and scales the vertices (text is rasterised at the size it is drawn at).
// Untransformed commands draw exactly as they always have.
class DrawList2D {
public:
    void fillRect(const Rect2D& rect, const glm::vec4& color);
    void fillRoundedRect(const Rect2D& rect, float radius, const glm::vec4& color);
    // From `from` to `to`, top to bottom (vertical) or left to right.
    void gradientRect(const Rect2D& rect, const glm::vec4& from, const glm::vec4& to, bool vertical = true);
    // The image (or the part `uv` of it) stretched over `rect`, times `tint`.
    void image(const Rect2D& rect, std::shared_ptr<Texture> texture, const glm::vec4& tint = glm::vec4(1.0f),
               const glm::vec4& uv = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    // Corners keep their size, edges stretch one way, the centre both ways.
    // `border` is left, top, right, bottom in pixels of the image; when the
    // rectangle is smaller than the borders they shrink in proportion.
    void nineSlice(const Rect2D& rect, std::shared_ptr<Texture> texture, const glm::vec4& border,
                   const glm::vec4& tint = glm::vec4(1.0f));
    // Text inside `rect`, aligned both ways; with `wrap` lines break at the
    // rectangle's width. Text is not clipped to `rect` (push a clip for that).
    // A null font means Font::defaultFont(). The list keeps the layouts of
    // its text calls from one frame to the next, by call order: the n-th call
    // lays out again only if its text, font, size, wrap width or alignment
    // differ from the n-th call before the last clear().
    void text(const Rect2D& rect, std::string_view text, float size, const glm::vec4& color,
              TextAlign align = TextAlign::Left, VerticalAlign verticalAlign = VerticalAlign::Top, bool wrap = false,
              std::shared_ptr<Font> font = nullptr);
    // Text laid out already: a block with a wrap width is drawn at that
    // width from rect's left; one without aligns within rect.width when it
    // is above 0. The list holds the block until it is cleared.
    void text(const Rect2D& rect, std::shared_ptr<const TextBlock> block, const glm::vec4& color,
              VerticalAlign verticalAlign = VerticalAlign::Top);
    // Everything until the matching popClip is cut to `rect`, intersected
    // with the enclosing clip. Under a transform the clip is the window
    // rectangle that holds the transformed `rect`: exact for scale and
    // translation, the bounding box of a turned rectangle.
    void pushClip(const Rect2D& rect);
    void popClip();
    // The clip in force at the end of the list, in window pixels (an
    // unbounded rectangle when none).
    Rect2D currentClip() const;

    // Everything until the matching popTransform is drawn through
    // `transform`, after the enclosing ones: the transform in force becomes
    // currentTransform() * transform.
    void pushTransform(const Transform2D& transform);
    // An unmatched pop is reported and changes nothing.
    void popTransform();
    // The transform in force at the end of the list (the identity when none).
    const Transform2D& currentTransform() const { return transform_; }

    const std::vector<DrawCommand2D>& commands() const { return commands_; }
    void clear();
    bool empty() const { return commands_.empty(); }

private:
    void record(DrawCommand2D& command);

    std::vector<DrawCommand2D> commands_;
    std::vector<Rect2D> clipStack_;
    std::vector<Transform2D> transformStack_; // the enclosing transforms
    Transform2D transform_;
    bool transformed_ = false;
    // The blocks of the text calls by call order; textUsed_ of them this frame.
    std::vector<std::shared_ptr<TextBlock>> textBlocks_;
    std::size_t textUsed_ = 0;
};

} // namespace engine
