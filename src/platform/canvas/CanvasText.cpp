/*
 * Measures and draws a label with the font set on it, or else the default one. Measuring works in
 * canvas units, while draw multiplies the font size by the element's unit scale to reach pixels.
 */
#include "platform/canvas/CanvasText.h"

#include "platform/canvas/RectLayout.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/Font.h"

namespace engine {
namespace {

// Values other than 1 and 2 fall back to left.
TextAlign horizontalOf(int align)
{
    return align == 1 ? TextAlign::Center : align == 2 ? TextAlign::Right : TextAlign::Left;
}

VerticalAlign verticalOf(int align)
{
    return align == 1 ? VerticalAlign::Middle : align == 2 ? VerticalAlign::Bottom : VerticalAlign::Top;
}

} // namespace

std::shared_ptr<Font> CanvasText::font() const
{
    return font_ ? font_ : Font::defaultFont();
}

float CanvasText::preferredWidth() const
{
    const auto f = font();
    return f ? f->measure(text, fontSize).x : 0.0f;
}

float CanvasText::preferredHeight() const
{
    return preferredSize(wrap ? RectLayout::sizeOf(sceneObject()).x : 0.0f).y;
}

glm::vec2 CanvasText::preferredSize(float width) const
{
    const auto f = font();
    if (!f)
        return glm::vec2(0.0f);
    // The width is that of the unwrapped text, even when the height is measured wrapped.
    const float w = f->measure(text, fontSize).x;
    const float h = f->measure(text, fontSize, wrap && width > 0.0f ? width : 0.0f).y;
    return {w, h};
}

void CanvasText::draw(DrawList2D& list, const Rect2D& screen, float unitScale) const
{
    const glm::vec4 paint = paintColour();
    const auto f = font();
    if (!f || text.empty() || paint.a <= 0.0f || unitScale <= 0.0f)
        return;
    // A label sized to its text must not wrap at another window size by a
    // rounding error: widen the wrapping width by half a pixel, evenly.
    Rect2D box = screen;
    if (wrap) {
        box.x -= 0.25f;
        box.width += 0.5f;
    }
    // A font size of 24 at 1.5 pixels per unit is drawn at 36 pixels.
    list.text(box, text, fontSize * unitScale, paint, horizontalOf(align), verticalOf(verticalAlign), wrap, f);
}

} // namespace engine
