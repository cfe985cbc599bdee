#pragma once
#include "platform/core/Component.h"

#include <glm/glm.hpp>

namespace engine {

// The scene's directional light, shining along its object's forward axis,
// with a hemisphere ambient: surfaces facing up get `ambientSky`, facing
// down `ambientGround`, and a blend in between. The first active light of
// the scene is used; without one the scene is lit by a default light from
// above and behind the camera.
class Light : public Component {
public:
    glm::vec3 color{1.0f, 0.96f, 0.88f};
    float intensity = 1.0f;
    glm::vec3 ambientSky{0.50f, 0.56f, 0.66f};
    glm::vec3 ambientGround{0.30f, 0.27f, 0.24f};
    // How dark blob shadows are, 0 (none) to 1 (black).
    float shadowStrength = 0.45f;

    glm::vec3 direction() const;
    static Light* main();
};

} // namespace engine
