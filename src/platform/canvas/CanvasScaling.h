#pragma once
#include "platform/core/Component.h"

#include <glm/glm.hpp>

namespace engine {

// On a root screen canvas: lays the canvas out in logical units of a
// reference size (720 x 1280, the UI root's), scaled to fit the window
// whole. The scale is min(window width / 720, window height / 1280), so the
// reference area always fits, centred. The canvas itself is the whole
// window in those units: a wider window gives a canvas wider than 720 (more
// room at the sides), a taller one a canvas taller than 1280 (more room at
// top and bottom); elements anchored to an edge follow that edge, centred
// ones stay centred.
class CanvasScaling : public Component {
public:
    glm::vec2 referenceResolution{720.0f, 1280.0f};

    // Screen pixels per canvas unit for a window of `screen` pixels; 1 for a
    // reference size that is not positive.
    float scaleFor(glm::vec2 screen) const;
};

} // namespace engine
