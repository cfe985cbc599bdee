#pragma once
#include <glm/glm.hpp>

#include <vector>

namespace engine {

// The sky behind the scene as a screen grid of cells, coloured at their
// corners by the direction they look in: from the horizon colour up to the
// top colour above the horizon, and down to the ground colour below it,
// reached at groundBelow. Cells that look only at full ground are left out,
// which a frame cleared to the ground colour does not need.
class SkyGradient {
public:
    struct Vertex {
        glm::vec2 position; // normalised device coordinates
        glm::vec3 color;
    };
    struct Colors {
        glm::vec3 top;
        glm::vec3 horizon;
        glm::vec3 ground;
    };

    static constexpr int columns = 4;
    static constexpr int rows = 32;
    // The height of the view direction at which the ground colour is full.
    static constexpr float groundBelow = -0.2f;

    // The colour seen along a unit direction.
    static glm::vec3 colorAlong(const glm::vec3& direction, const Colors& colors);

    // Two triangles for every cell that shows some sky, into `out` (cleared
    // first), for a camera at `eye` with this inverse view-projection.
    static void build(const glm::mat4& inverseViewProjection, const glm::vec3& eye, const Colors& colors,
                      std::vector<Vertex>& out);
};

} // namespace engine
