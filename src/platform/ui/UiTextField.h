#pragma once
#include "platform/render/Font.h"
#include "platform/ui/UiElement.h"

#include <memory>
#include <string>

namespace engine {

// A text field: UTF-8 text in a font at a size in UI units, laid out in UI
// units and aligned both ways within its rectangle. It is drawn at that size
// times the UI scale and the element's scale, with glyphs rasterised at the
// drawn size, so it stays crisp on a large window.
//
// Auto-size: None keeps the rectangle and wraps at its width when `wrap` is
// set; Both makes the rectangle the size of the text on one line per '\n';
// Height keeps the width, wraps at it and fits the height. Sizes follow the
// text whenever it, the font or the size changes.
class UiTextField : public UiElement {
public:
    enum class AutoSize { None, Both, Height };

    UiTextField() : UiElement(Kind::TextField) {}

    const std::string& text() const { return text_; }
    void setText(std::string text);
    float fontSize() const { return fontSize_; }
    void setFontSize(float size);
    // nullptr: the default face (with its fallback for Chinese).
    const std::shared_ptr<Font>& font() const { return font_; }
    void setFont(std::shared_ptr<Font> font);
    AutoSize autoSize() const { return autoSize_; }
    void setAutoSize(AutoSize autoSize);
    void setSize(glm::vec2 size) override;

    glm::vec4 color{1.0f};
    TextAlign align = TextAlign::Left;
    VerticalAlign verticalAlign = VerticalAlign::Top;
    bool wrap = false;

protected:
    void drawSelf(DrawList2D& list, float alpha) const override;
    glm::vec3 tint() const override { return glm::vec3(color); }
    void setTint(const glm::vec3& rgb) override { color = glm::vec4(rgb, color.a); }

private:
    void fit();

    std::string text_;
    std::shared_ptr<Font> font_;
    float fontSize_ = 24.0f;
    AutoSize autoSize_ = AutoSize::None;
};

} // namespace engine
