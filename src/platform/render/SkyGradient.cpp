/*
 * Turns each corner of the screen grid into a unit view direction, then emits two coloured
 * triangles per cell, skipping cells where every corner already has the full ground colour.
 */
#include "platform/render/SkyGradient.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

glm::vec3 SkyGradient::colorAlong(const glm::vec3& direction, const Colors& colors)
{
    // The square root moves the colour away from the horizon quickly: at a height of 0.25 the mix
    // is already 0.5.
    if (direction.y >= 0.0f)
        return glm::mix(colors.horizon, colors.top, std::sqrt(direction.y));
    // Both values are negative, so the quotient is positive: -0.1 / -0.2 mixes in half the ground
    // colour.
    return glm::mix(colors.horizon, colors.ground, std::clamp(direction.y / groundBelow, 0.0f, 1.0f));
}

void SkyGradient::build(const glm::mat4& inverseViewProjection, const glm::vec3& eye, const Colors& colors,
                        std::vector<Vertex>& out)
{
    out.clear();
    std::array<glm::vec2, (columns + 1) * (rows + 1)> corner{};
    std::array<glm::vec3, (columns + 1) * (rows + 1)> direction{};
    for (int y = 0; y <= rows; ++y) {
        for (int x = 0; x <= columns; ++x) {
            const auto i = static_cast<std::size_t>(y * (columns + 1) + x);
            corner[i] = glm::vec2(static_cast<float>(x) / columns, static_cast<float>(y) / rows) * 2.0f - 1.0f;
            // Depth 1 is the far plane; dividing by w gives a world point, and subtracting the eye
            // leaves the view direction.
            const glm::vec4 far = inverseViewProjection * glm::vec4(corner[i], 1.0f, 1.0f);
            direction[i] = glm::normalize(glm::vec3(far) / far.w - eye);
        }
    }
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const auto at = [&](int dx, int dy) { return static_cast<std::size_t>((y + dy) * (columns + 1) + x + dx); };
            const std::size_t cell[4] = {at(0, 0), at(1, 0), at(1, 1), at(0, 1)};
            // One corner above the limit keeps the cell, since its colour then still varies.
            const bool allGround = std::all_of(std::begin(cell), std::end(cell),
                                               [&](std::size_t i) { return direction[i].y <= groundBelow; });
            if (allGround)
                continue;
            for (std::size_t k : {0u, 1u, 2u, 0u, 2u, 3u})
                out.push_back({corner[cell[k]], colorAlong(direction[cell[k]], colors)});
        }
    }
}

} // namespace engine
