#pragma once
#include "platform/core/Component.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace engine {

class TextBlock;

// A line of text on the 2D layer, placed in pixels from the top-left of the
// window (negative x or y count from the right or bottom edge). For simple
// labels; the UI toolkits have their own.
//
// A label takes no hook: it records itself when the 2D layer is collected
// for drawing (Canvas2D::layers), after the commands the frame's hooks
// recorded in the same sorting order, with its fields as they are then. Its
// text is laid out again only when `text`, `size`, `width` or `align` (or
// the default font) changed since it last recorded.
class OverlayText : public Component {
public:
    std::string text;
    glm::vec2 position{16.0f, 16.0f};
    // 0: as wide as the text; otherwise the box width, and lines wrap.
    float width = 0.0f;
    float size = 24.0f;
    glm::vec4 color{1.0f};
    // 0 left, 1 centre, 2 right, within `width`.
    int align = 0;
    int sortingOrder = 0;
    // Painted behind the text when its alpha is above 0.
    glm::vec4 backgroundColor{0.0f};

    OverlayText();
    ~OverlayText() override;

    void onCreate() override;

private:
    // Records every live, active and enabled label; Canvas2D calls it.
    static void recordAll();
    void record();

    std::shared_ptr<TextBlock> block_;
};

} // namespace engine
