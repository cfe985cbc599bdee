/*
 * Keeps a text field's rectangle in step with its content and draws the text. The setters store
 * their value and then call fit(), which measures the text and resizes the element according to
 * the auto-size mode. Drawing only reads the stored state, so whatever changes the measured size
 * must go through a setter.
 */
#include "platform/ui/UiTextField.h"

#include "platform/render/DrawList2D.h"

#include <cmath>

namespace engine {

void UiTextField::setText(std::string text)
{
    if (text == text_)
        return;
    text_ = std::move(text);
    fit();
}

void UiTextField::setFontSize(float size)
{
    // A NaN, infinite, zero or negative size keeps the previous one.
    fontSize_ = std::isfinite(size) && size > 0.0f ? size : fontSize_;
    fit();
}

void UiTextField::setFont(std::shared_ptr<Font> font)
{
    font_ = std::move(font);
    fit();
}

void UiTextField::setAutoSize(AutoSize autoSize)
{
    autoSize_ = autoSize;
    fit();
}

void UiTextField::setSize(glm::vec2 size)
{
    // The base takes the new size first because fit() wraps at width(). In Both mode a size set
    // here stays until the next fit().
    UiElement::setSize(size);
    if (autoSize_ == AutoSize::Height)
        fit();
}

void UiTextField::fit()
{
    if (autoSize_ == AutoSize::None)
        return;
    std::shared_ptr<Font> face = font_ ? font_ : Font::defaultFont();
    if (!face)
        return; // no font on this machine: the declared size stays
    if (autoSize_ == AutoSize::Both) {
        // Calls the base version on purpose: the override would call fit() again and, in Height
        // mode, never return.
        UiElement::setSize(face->measure(text_, fontSize_));
    } else {
        const glm::vec2 measured = face->measure(text_, fontSize_, width());
        UiElement::setSize({width(), measured.y});
    }
}

void UiTextField::drawSelf(DrawList2D& list, float alpha) const
{
    if (text_.empty())
        return;
    const glm::vec4 c(glm::vec3(color), color.a * alpha);
    if (c.a <= 0.0f)
        return;
    // Height mode wraps even when `wrap` is off, to match the wrapped measurement that fit() took.
    list.text({0.0f, 0.0f, width(), height()}, text_, fontSize_, c, align, verticalAlign,
              wrap || autoSize_ == AutoSize::Height, font_);
}

} // namespace engine
