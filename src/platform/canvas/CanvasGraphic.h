#pragma once
#include "platform/anim/Colourable.h"
#include "platform/core/Component.h"
#include "platform/render/Rect2D.h"

#include <glm/glm.hpp>

namespace engine {

class DrawList2D;

// Base of what a canvas draws for an element (images, text labels). Its
// colour is what alpha tweens fade; a button's state tint multiplies it when
// drawn and never changes it.
class CanvasGraphic : public Component, public Colourable {
public:
    glm::vec4 color{1.0f};
    // Whether touches land on this graphic. One on top of others hides them
    // from touches, as a person would expect of something drawn over them.
    bool raycastTarget = true;

    glm::vec4 colour() const override { return color; }
    void setColour(const glm::vec4& colour) override { color = colour; }

    glm::vec4 tint() const { return tint_; }
    void setTint(const glm::vec4& tint) { tint_ = tint; }

    // The size the content asks for in its own units (a content size fitter
    // reads it); 0 where it has no opinion. `width` is the element's current
    // width, which a wrapping text needs for its height.
    virtual glm::vec2 preferredSize(float width) const = 0;

    // Records the graphic into `list` over `screen` (2D layer pixels, y down);
    // `unitScale` is screen pixels per unit of the element. Called by the
    // canvas in drawing order.
    virtual void draw(DrawList2D& list, const Rect2D& screen, float unitScale) const = 0;

protected:
    // The colour to paint with: colour times tint.
    glm::vec4 paintColour() const { return color * tint_; }

private:
    glm::vec4 tint_{1.0f};
};

} // namespace engine
