#pragma once
#include "platform/core/Component.h"

#include <glm/glm.hpp>

#include <string>

// A short word over a spot of the track ("+4" over a gate, "POW!" at the
// fist): it pops up above `anchor`, rises and fades, then destroys its own
// scene object. Drawn on the 2D layer in the display face, with a dark
// edge, at a size in proportion to the window height, projected through the
// main camera every frame (after-frame hook, once the camera has moved);
// nothing shows while the spot is behind the camera.
class FloatingText : public engine::Component {
public:
    std::string text;
    glm::vec3 anchor{0.0f};
    glm::vec4 color{1.0f};
    float lifetime = 0.9f;
    float rise = 1.6f;          // world units it climbs over its lifetime
    float heightShare = 0.085f; // text size as a share of the window height
    // Under the screens (their UI layers start at 0).
    static constexpr int sortingOrder = -10;

    // A floating word on a new object of `world`.
    static FloatingText& spawn(engine::World& world, const std::string& text, glm::vec3 anchor, glm::vec4 color);

    // Seconds since it appeared.
    float age() const { return age_; }
    // The text size at its current age, in pixels of a window `height` tall:
    // a quick pop past full size, then full size.
    float sizeAt(float height) const;
    float alpha() const;

    void onFrame() override;
    void onAfterFrame() override;

private:
    float age_ = 0.0f;
};
