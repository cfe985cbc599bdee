/*
 * Checks the sky's colour function and the triangles built from it without drawing anything. The
 * colour test samples single directions. The coverage test builds the triangles for a camera,
 * turns a grid of screen points back into world directions with the same inverse matrix, and looks
 * for a triangle over each point that needs one.
 */
#include "platform/render/SkyGradient.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::SkyGradient;

// The three colours differ in every channel, so a mix-up between any two of them fails
// expectColor.
const SkyGradient::Colors colors{{0.2f, 0.4f, 0.9f}, {0.9f, 0.9f, 1.0f}, {0.3f, 0.6f, 0.3f}};

void expectColor(glm::vec3 actual, glm::vec3 expected)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
}

TEST(SkyGradient, ColourRunsFromGroundThroughHorizonToTop)
{
    expectColor(SkyGradient::colorAlong({0, 1, 0}, colors), colors.top);
    expectColor(SkyGradient::colorAlong({1, 0, 0}, colors), colors.horizon);
    expectColor(SkyGradient::colorAlong(glm::normalize(glm::vec3(1, -1, 0)), colors), colors.ground);
    expectColor(SkyGradient::colorAlong({0, -1, 0}, colors), colors.ground);
    // No step at the horizon from either side.
    const glm::vec3 above = SkyGradient::colorAlong(glm::normalize(glm::vec3(1, 1e-6f, 0)), colors);
    const glm::vec3 below = SkyGradient::colorAlong(glm::normalize(glm::vec3(1, -1e-6f, 0)), colors);
    EXPECT_LT(glm::length(above - below), 0.01f);
}

// The three cross products share a sign when p is on the same side of every edge, so either
// winding works. Zero counts as inside, so a point on an edge shared by two triangles is no hole.
bool inside(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c)
{
    auto side = [](glm::vec2 u, glm::vec2 v, glm::vec2 w) {
        return (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
    };
    const float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

struct View {
    const char* what;
    float pitchDegrees; // down from level
    // True when some sampled direction has a y above groundBelow.
    bool anySky;
};

// Catches holes: every screen point that looks above full ground must be
// covered by the cells built, since the frame under them is cleared to the
// ground colour. Also that looking straight down builds nothing.
TEST(SkyGradient, CoversEveryPointThatIsNotFullGround)
{
    // The view is 60 degrees high, so at pitch 22 the middle of the top edge looks 8 degrees above
    // level, and at 89 it looks 59 below. A pitch of 90 would make forward parallel to the up
    // vector given to lookAtLH.
    const View views[] = {{"level", 0.0f, true}, {"down the track", 22.0f, true}, {"straight down", 89.0f, false}};
    for (const View& v : views) {
        SCOPED_TRACE(v.what);
        const glm::vec3 eye(0, 6, -8);
        const float pitch = glm::radians(v.pitchDegrees);
        const glm::vec3 forward(0, -std::sin(pitch), std::cos(pitch));
        const glm::mat4 view = glm::lookAtLH(eye, eye + forward, glm::vec3(0, 1, 0));
        const glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(60.0f), 540.0f / 960.0f, 0.3f, 500.0f);
        const glm::mat4 inverse = glm::inverse(projection * view);
        std::vector<SkyGradient::Vertex> out;
        SkyGradient::build(inverse, eye, colors, out);
        ASSERT_EQ(out.size() % 6, 0u);
        EXPECT_EQ(!out.empty(), v.anySky);
        int checked = 0;
        for (int y = 0; y < 97; ++y) {
            for (int x = 0; x < 55; ++x) {
                // Samples sit at the centres of a 55 by 97 grid: x = 0 gives -0.991 and x = 27
                // gives 0.
                const glm::vec2 p(-1.0f + 2.0f * (x + 0.5f) / 55.0f, -1.0f + 2.0f * (y + 0.5f) / 97.0f);
                // Depth 1 is the far plane in this projection; after the divide by w, subtracting
                // the eye leaves the view ray.
                const glm::vec4 far = inverse * glm::vec4(p, 1.0f, 1.0f);
                const glm::vec3 dir = glm::normalize(glm::vec3(far) / far.w - eye);
                if (dir.y <= SkyGradient::groundBelow)
                    continue;
                ++checked;
                bool covered = false;
                for (std::size_t t = 0; t + 2 < out.size() && !covered; t += 3)
                    covered = inside(p, out[t].position, out[t + 1].position, out[t + 2].position);
                ASSERT_TRUE(covered) << "a hole at " << p.x << ", " << p.y;
            }
        }
        // Keeps the hole check from passing just because no point was tested.
        EXPECT_EQ(checked > 0, v.anySky);
    }
}

} // namespace
