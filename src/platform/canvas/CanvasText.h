#pragma once
#include "platform/canvas/CanvasGraphic.h"

#include <memory>
#include <string>

namespace engine {

class Font;

// A text label of a canvas. Sizes are canvas units, so text scales with the
// canvas and is drawn at the window's pixel size (crisp on a large window).
// Measured with the engine's Font; with no font installed it measures 0 and
// draws nothing.
class CanvasText : public CanvasGraphic {
public:
    std::string text;
    float fontSize = 24.0f;
    // 0 left, 1 centre, 2 right.
    int align = 0;
    // 0 top, 1 middle, 2 bottom.
    int verticalAlign = 0;
    // Lines break at the element's width; otherwise only at '\n'.
    bool wrap = true;

    CanvasText() { color = glm::vec4(0.2f, 0.2f, 0.2f, 1.0f); }

    // nullptr: the engine's default font.
    void setFont(std::shared_ptr<Font> font) { font_ = std::move(font); }
    std::shared_ptr<Font> font() const;

    // The width of the longest line, unwrapped.
    float preferredWidth() const;
    // The height of the text, wrapped at the element's current width when
    // `wrap` is on.
    float preferredHeight() const;

    glm::vec2 preferredSize(float width) const override;
    void draw(DrawList2D& list, const Rect2D& screen, float unitScale) const override;

private:
    std::shared_ptr<Font> font_;
};

} // namespace engine
