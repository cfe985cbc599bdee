#pragma once
#include <glm/glm.hpp>

namespace engine {

// Anything with an RGBA colour (0..1) that an alpha tween may fade:
// mesh materials, UI images and texts derive from it next to Component.
class Colourable {
public:
    virtual ~Colourable() = default;
    virtual glm::vec4 colour() const = 0;
    virtual void setColour(const glm::vec4& colour) = 0;
};

} // namespace engine
