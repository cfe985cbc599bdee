/*
 * Animates and draws a short word over a spot in the world, then removes the object that carries
 * it. spawn() fills in a new label, onFrame() advances its age, and onAfterFrame() projects and
 * draws it. Size, climb and opacity are worked out afresh from that age, so no other animation
 * state is kept.
 */
#include "game/FloatingText.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/Font.h"

#include <algorithm>
#include <cmath>

// The label destroys its own object when its lifetime is over, so a caller must not hold the
// reference beyond that.
FloatingText& FloatingText::spawn(engine::World& world, const std::string& text, glm::vec3 anchor, glm::vec4 color)
{
    FloatingText* label = world.createObject("FloatingText").addComponent<FloatingText>();
    label->text = text;
    label->anchor = anchor;
    label->color = color;
    return *label;
}

float FloatingText::sizeAt(float height) const
{
    const float pop = 0.12f;
    const float settle = 0.22f;
    float scale = 1.0f;
    // Grows from 0.4 to 1.3 times full size in 0.12 s, then shrinks to 1.0 by 0.22 s. In a window
    // 1000 pixels tall, full size is 85 pixels and the peak 110.5.
    if (age_ < pop)
        scale = 0.4f + 0.9f * (age_ / pop);
    else if (age_ < settle)
        scale = 1.3f - 0.3f * ((age_ - pop) / (settle - pop));
    return height * heightShare * scale;
}

float FloatingText::alpha() const
{
    // The word stays opaque for the first 60% of its life. With a lifetime of 0.9 s the fade
    // starts at 0.54 s and is half done at 0.72 s.
    const float fadeFrom = lifetime * 0.6f;
    if (age_ <= fadeFrom)
        return 1.0f;
    return std::clamp(1.0f - (age_ - fadeFrom) / (lifetime - fadeFrom), 0.0f, 1.0f);
}

void FloatingText::onFrame()
{
    age_ += engine::Time::deltaTime();
    if (age_ >= lifetime)
        world().destroy(sceneObject());
}

void FloatingText::onAfterFrame()
{
    const engine::Camera* camera = engine::Camera::main();
    // The age test keeps an expired label from drawing if this hook still runs after onFrame()
    // asked for its removal.
    if (!camera || text.empty() || age_ >= lifetime)
        return;
    const int width = engine::Screen::width();
    const int height = engine::Screen::height();
    const float progress = std::min(age_ / lifetime, 1.0f);
    // The climb slows towards the top: at half the lifetime the word has already risen 75%, 1.2 of
    // the default 1.6 units.
    const glm::vec3 at = anchor + glm::vec3(0.0f, rise * (1.0f - (1.0f - progress) * (1.0f - progress)), 0.0f);
    const glm::vec3 screen = camera->worldToScreenPoint(at, width, height);
    if (screen.z <= 0.0f)
        return;
    const float size = sizeAt(static_cast<float>(height));
    const float boxWidth = size * 4.0f;
    const float x = screen.x - boxWidth * 0.5f;
    // The projected y counts up from the bottom and the 2D list counts down from the top, hence
    // the flip; half the size centres the box on the point.
    const float y = static_cast<float>(height) - screen.y - size * 0.5f;
    const float fade = alpha();
    const auto font = engine::Font::displayFont();
    engine::DrawList2D& list = engine::Canvas2D::layer(sortingOrder);
    // A soft drop shadow, then a dark rim of eight copies around the fill.
    const float edge = std::max(1.5f, size * 0.045f);
    const glm::vec4 shadow{0.1f, 0.04f, 0.02f, 0.45f * fade};
    list.text({x, y + edge * 2.5f, boxWidth, size}, text, size, shadow, engine::TextAlign::Center,
              engine::VerticalAlign::Middle, false, font);
    const glm::vec4 dark{0.24f, 0.1f, 0.04f, fade};
    // Eight copies, 45 degrees (0.785398 radians) apart, form the rim.
    for (int i = 0; i < 8; ++i) {
        const float angle = static_cast<float>(i) * 0.785398f;
        list.text({x + edge * std::cos(angle), y + edge * std::sin(angle), boxWidth, size}, text, size, dark,
                  engine::TextAlign::Center, engine::VerticalAlign::Middle, false, font);
    }
    // Drawn last so that the fill covers the inner part of the rim. Only the fill takes the
    // colour's own alpha; rim and shadow follow the fade alone.
    list.text({x, y, boxWidth, size}, text, size, {color.r, color.g, color.b, color.a * fade},
              engine::TextAlign::Center, engine::VerticalAlign::Middle, false, font);
}
