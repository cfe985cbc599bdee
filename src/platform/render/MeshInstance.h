#pragma once
#include <glm/glm.hpp>

namespace engine {

// What the mesh shader reads per drawn object: its world matrix, its colour
// and whether it is lit (1) or not (0). Instanced draws read it once per
// object; the still batch (StaticBatch) puts it into the object's vertices.
struct MeshInstance {
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    float lit = 1.0f;

    friend bool operator==(const MeshInstance&, const MeshInstance&) = default;
};

} // namespace engine
