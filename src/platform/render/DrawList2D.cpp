/*
 * Turns drawing calls into a flat list of commands, each complete in itself. Drawing calls end in
 * record(), which stamps the transform in force onto the command, while clip calls append directly
 * because their rectangles are already in window pixels. The clip and transform stacks matter only
 * while recording; their results are copied into the commands. clear() starts a new recording but
 * keeps the text blocks for reuse.
 */
#include "platform/render/DrawList2D.h"

#include "platform/core/Log.h"
#include "platform/render/Texture.h"

namespace engine {

void DrawList2D::fillRect(const Rect2D& rect, const glm::vec4& color)
{
    DrawCommand2D c;
    c.kind = DrawCommand2D::Kind::Rect;
    c.rect = rect;
    c.color = color;
    record(c);
}

void DrawList2D::fillRoundedRect(const Rect2D& rect, float radius, const glm::vec4& color)
{
    DrawCommand2D c;
    c.kind = DrawCommand2D::Kind::Rect;
    c.rect = rect;
    c.color = color;
    // Limited to half the shorter side: a 100 x 40 rectangle asked for 30 gets 20. A negative
    // radius becomes 0.
    c.radius = std::max(0.0f, std::min(radius, std::min(rect.width, rect.height) * 0.5f));
    record(c);
}

void DrawList2D::gradientRect(const Rect2D& rect, const glm::vec4& from, const glm::vec4& to, bool vertical)
{
    DrawCommand2D c;
    c.kind = DrawCommand2D::Kind::Gradient;
    c.rect = rect;
    c.color = from;
    c.color2 = to;
    c.vertical = vertical;
    record(c);
}

void DrawList2D::image(const Rect2D& rect, std::shared_ptr<Texture> texture, const glm::vec4& tint, const glm::vec4& uv)
{
    DrawCommand2D c;
    c.kind = DrawCommand2D::Kind::Image;
    c.rect = rect;
    c.texture = std::move(texture);
    c.color = tint;
    c.uv = uv;
    record(c);
}

void DrawList2D::nineSlice(const Rect2D& rect, std::shared_ptr<Texture> texture, const glm::vec4& border,
                           const glm::vec4& tint)
{
    DrawCommand2D c;
    c.kind = DrawCommand2D::Kind::NineSlice;
    c.rect = rect;
    c.texture = std::move(texture);
    c.border = glm::max(border, glm::vec4(0.0f));
    c.color = tint;
    record(c);
}

void DrawList2D::text(const Rect2D& rect, std::string_view text, float size, const glm::vec4& color, TextAlign align,
                      VerticalAlign verticalAlign, bool wrap, std::shared_ptr<Font> font)
{
    // The n-th string drawn since clear() takes the n-th slot; a slot is added only when a
    // recording needs more than any before it.
    if (textUsed_ == textBlocks_.size())
        textBlocks_.push_back(std::make_shared<TextBlock>());
    std::shared_ptr<TextBlock>& block = textBlocks_[textUsed_++];
    // A block still held elsewhere (a copy of this list) is left as it is.
    if (block.use_count() > 1)
        block = std::make_shared<TextBlock>();
    block->update(text, font ? std::move(font) : Font::defaultFont(), size, wrap ? rect.width : 0.0f, align);
    // The const pointer selects the overload that takes a laid-out block; the command then shares
    // ownership of it.
    this->text(rect, std::shared_ptr<const TextBlock>(block), color, verticalAlign);
}

void DrawList2D::text(const Rect2D& rect, std::shared_ptr<const TextBlock> block, const glm::vec4& color,
                      VerticalAlign verticalAlign)
{
    DrawCommand2D c;
    c.kind = DrawCommand2D::Kind::Text;
    c.rect = rect;
    c.color = color;
    c.text = std::move(block);
    c.verticalAlign = verticalAlign;
    record(c);
}

void DrawList2D::record(DrawCommand2D& command)
{
    if (transformed_) {
        command.transform = transform_;
        command.transformed = true;
    }
    commands_.push_back(std::move(command));
}

void DrawList2D::pushClip(const Rect2D& rect)
{
    const Rect2D window = transformed_ ? transform_.bounds(rect) : rect;
    // Intersecting with the enclosing clip means a nested clip can only narrow the area.
    const Rect2D clip = clipStack_.empty() ? window : clipStack_.back().intersect(window);
    clipStack_.push_back(clip);
    DrawCommand2D c;
    c.kind = DrawCommand2D::Kind::PushClip;
    c.rect = clip;
    commands_.push_back(std::move(c));
}

void DrawList2D::popClip()
{
    if (clipStack_.empty()) {
        Log::warning("DrawList2D: popClip without pushClip");
        return;
    }
    clipStack_.pop_back();
    DrawCommand2D c;
    c.kind = DrawCommand2D::Kind::PopClip;
    // Carries the clip to go back to, so a reader of the commands needs no stack; with none left,
    // a huge rectangle stands for unbounded.
    c.rect = clipStack_.empty() ? Rect2D{-1e9f, -1e9f, 2e9f, 2e9f} : clipStack_.back();
    commands_.push_back(std::move(c));
}

Rect2D DrawList2D::currentClip() const
{
    return clipStack_.empty() ? Rect2D{-1e9f, -1e9f, 2e9f, 2e9f} : clipStack_.back();
}

void DrawList2D::pushTransform(const Transform2D& transform)
{
    // The previous value is saved whole, so popping restores it exactly without an inverse.
    transformStack_.push_back(transform_);
    transform_ = transform_ * transform;
    transformed_ = !transform_.isIdentity();
}

void DrawList2D::popTransform()
{
    if (transformStack_.empty()) {
        Log::warning("DrawList2D: popTransform without pushTransform");
        return;
    }
    transform_ = transformStack_.back();
    transformStack_.pop_back();
    transformed_ = !transform_.isIdentity();
}

void DrawList2D::clear()
{
    // Dropping the commands releases their hold on the text blocks; otherwise text() would find
    // them shared and lay out anew.
    commands_.clear();
    clipStack_.clear();
    transformStack_.clear();
    transform_ = Transform2D();
    transformed_ = false;
    textUsed_ = 0;
}

} // namespace engine
