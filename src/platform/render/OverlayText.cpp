#include "platform/render/OverlayText.h"

#include "platform/input/Input.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/Font.h"

#include <algorithm>

namespace engine {

void OverlayText::onAfterFrame()
{
    auto font = Font::defaultFont();
    if (!font || text.empty())
        return;
    const TextAlign how = align == 1 ? TextAlign::Center : align == 2 ? TextAlign::Right : TextAlign::Left;
    const glm::vec2 measured = font->measure(text, size, width);
    const float w = width > 0.0f ? width : measured.x;
    glm::vec2 at = position;
    if (at.x < 0.0f)
        at.x += static_cast<float>(Input::screenWidth()) - w;
    if (at.y < 0.0f)
        at.y += static_cast<float>(Input::screenHeight()) - measured.y;
    DrawList2D& list = Canvas2D::layer(sortingOrder);
    const Rect2D box{at.x, at.y, w, measured.y};
    if (backgroundColor.a > 0.0f) {
        const float pad = size * 0.35f;
        list.fillRoundedRect({box.x - pad, box.y - pad, box.width + 2 * pad, box.height + 2 * pad}, pad, backgroundColor);
    }
    list.text(box, text, size, color, how, VerticalAlign::Top, width > 0.0f, font);
}

} // namespace engine
