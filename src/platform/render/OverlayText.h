#pragma once
#include "platform/core/Component.h"

#include <glm/glm.hpp>

#include <string>

namespace engine {

// A line of text on the 2D layer, placed in pixels from the top-left of the
// window (negative x or y count from the right or bottom edge). For simple
// labels; the UI toolkits have their own.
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

    void onAfterFrame() override;
};

} // namespace engine
