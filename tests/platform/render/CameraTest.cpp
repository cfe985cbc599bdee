#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using engine::Camera;

class CameraTest : public ::testing::Test {
protected:
    static constexpr int width = 540;
    static constexpr int height = 960;

    Camera& cameraAt(glm::vec3 position, glm::vec3 euler)
    {
        auto& object = engine_.world().createObject("camera");
        object.transform().setPosition(position);
        object.transform().setEulerAngles(euler);
        return *object.addComponent<Camera>();
    }

    engine::Engine engine_;
};

struct Projection {
    const char* what;
    glm::vec3 world;
    // -1, 0 or 1: left of / at / right of the centre (x), below / at / above (y), behind / in front (z)
    int x, y, z;
};

// Catches a mirrored picture (the engine's frame is left-handed: +x must be
// on the right) and a camera that does not look along its forward axis,
// also after the turn to the right that a positive yaw is.
TEST_F(CameraTest, WorldToScreenFollowsTheEnginesAxes)
{
    struct Pose {
        glm::vec3 euler;
        Projection probes[5];
    };
    const Pose poses[] = {
        {{0, 0, 0},
         {{"ahead", {0, 0, 10}, 0, 0, 1},
          {"right", {2, 0, 10}, 1, 0, 1},
          {"up", {0, 2, 10}, 0, 1, 1},
          {"left and down", {-2, -2, 10}, -1, -1, 1},
          {"behind", {0, 0, -10}, 0, 0, -1}}},
        // Yawed 90 degrees clockwise seen from above: looking along +x, with -z on its right.
        {{0, 90, 0},
         {{"ahead", {10, 0, 0}, 0, 0, 1},
          {"right", {10, 0, -2}, 1, 0, 1},
          {"up", {10, 2, 0}, 0, 1, 1},
          {"left", {10, 0, 2}, -1, 0, 1},
          {"behind", {-10, 0, 0}, 0, 0, -1}}},
    };
    for (const Pose& pose : poses) {
        Camera& camera = cameraAt({0, 0, 0}, pose.euler);
        for (const Projection& p : pose.probes) {
            SCOPED_TRACE(std::string(p.what) + " at yaw " + std::to_string(pose.euler.y));
            const glm::vec3 s = camera.worldToScreenPoint(p.world, width, height);
            auto side = [](float v, float centre) { return v > centre + 0.5f ? 1 : v < centre - 0.5f ? -1 : 0; };
            EXPECT_EQ(side(s.z, 0.0f), p.z);
            if (p.z > 0) {
                EXPECT_EQ(side(s.x, width / 2.0f), p.x);
                EXPECT_EQ(side(s.y, height / 2.0f), p.y);
            }
        }
        engine_.world().destroyImmediate(camera.sceneObject());
    }
}

// Catches a projection whose field of view is not the vertical one given:
// a point at the top edge of the view lands on the top row of pixels.
TEST_F(CameraTest, VerticalFieldOfViewReachesTheTopEdge)
{
    Camera& camera = cameraAt({0, 0, 0}, {0, 0, 0});
    camera.fieldOfView = 60.0f;
    const float z = 10.0f;
    const glm::vec3 top(0.0f, z * std::tan(glm::radians(30.0f)), z);
    const glm::vec3 s = camera.worldToScreenPoint(top, width, height);
    EXPECT_NEAR(s.y, static_cast<float>(height), 0.01f);
    EXPECT_NEAR(s.x, width / 2.0f, 0.01f);
    EXPECT_NEAR(s.z, z, 1e-4f);
}

// Catches screenToWorldPoint and worldToScreenPoint disagreeing, which
// would make taps land beside what they touch.
TEST_F(CameraTest, ScreenToWorldIsTheInverse)
{
    Camera& camera = cameraAt({1, 5, -9}, {22, 15, 0});
    const glm::vec3 points[] = {{0, 0, 5}, {3, 1, 12}, {-4, -0.5f, 30}};
    for (const glm::vec3& p : points) {
        const glm::vec3 s = camera.worldToScreenPoint(p, width, height);
        const glm::vec3 back = camera.screenToWorldPoint(s, width, height);
        EXPECT_NEAR(glm::length(back - p), 0.0f, 1e-3f);
    }
}

// Catches Camera::main picking a disabled camera or one on an inactive object.
TEST_F(CameraTest, MainIsTheFirstActiveEnabledCamera)
{
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& off = cameraAt({0, 0, 0}, {0, 0, 0});
    off.setEnabled(false);
    Camera& hidden = cameraAt({0, 0, 0}, {0, 0, 0});
    hidden.sceneObject().setActive(false);
    Camera& used = cameraAt({0, 0, 0}, {0, 0, 0});
    Camera& later = cameraAt({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Camera::main(), &used);
    used.setEnabled(false);
    EXPECT_EQ(Camera::main(), &later);
}

struct FogCase {
    const char* what;
    float radius;
    float distance;
    bool fogFree;
    bool perVertex;
};

// Catches a fog shortcut that shows: wherever the camera lets an object's
// fog be blended from its vertices, sampled triangles inside its bounds
// must come out within one colour step of fog worked out per pixel, and
// where it calls an object fog-free no point of it may be fogged. The
// expected answers keep the check from passing by refusing everything.
TEST_F(CameraTest, FogPerVertexOnlyWhereItMatchesPerPixelFog)
{
    Camera& camera = cameraAt({0, 0, 0}, {0, 0, 0});
    camera.fogStart = 30.0f;
    camera.fogEnd = 150.0f;
    auto fog = [&](float distance) {
        const float f = std::clamp((distance - camera.fogStart) / (camera.fogEnd - camera.fogStart), 0.0f, 1.0f);
        return f * f * (3.0f - 2.0f * f);
    };
    const FogCase cases[] = {
        {"small prop close by", 0.43f, 8.0f, true, true},
        {"small prop far off", 0.43f, 120.0f, false, true},
        {"road slab before the fog starts", 3.9f, 10.0f, true, true},
        {"road slab reaching into the fog", 3.9f, 28.0f, false, true},
        {"road slab in the thick of the fog", 3.9f, 90.0f, false, true},
        {"building where the fog begins", 10.0f, 40.0f, false, false},
        {"building in the thick of the fog", 12.0f, 90.0f, false, false},
        {"ground plane around the camera", 100.0f, 50.0f, false, false},
        {"tunnel around the camera, reaching into the fog", 40.0f, 5.0f, false, false},
        {"small box around the camera, short of the fog", 0.5f, 0.3f, true, true},
    };
    engine::Random::seed(7);
    for (const FogCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(camera.fogFreeWithin(c.radius, c.distance), c.fogFree);
        ASSERT_EQ(camera.fogExactPerVertex(c.radius, c.distance), c.perVertex);
        if (!c.perVertex)
            continue;
        const glm::vec3 centre(0.0f, 0.0f, c.distance);
        auto inside = [&] {
            glm::vec3 p;
            do {
                p = glm::vec3(engine::Random::range(-1.0f, 1.0f), engine::Random::range(-1.0f, 1.0f),
                              engine::Random::range(-1.0f, 1.0f));
            } while (glm::length(p) > 1.0f);
            return centre + p * c.radius;
        };
        float worst = 0.0f;
        for (int t = 0; t < 2000; ++t) {
            const glm::vec3 a = inside(), b = inside(), d = inside();
            for (int s = 0; s < 16; ++s) {
                float u = engine::Random::value(), v = engine::Random::value();
                if (u + v > 1.0f) {
                    u = 1.0f - u;
                    v = 1.0f - v;
                }
                const float w = 1.0f - u - v;
                const float blended = u * glm::length(a) + v * glm::length(b) + w * glm::length(d);
                const float exact = glm::length(u * a + v * b + w * d);
                worst = std::max(worst, std::abs(fog(blended) - fog(exact)));
                if (c.fogFree) {
                    ASSERT_EQ(fog(exact), 0.0f) << "fogged, but taken for fog-free";
                }
            }
        }
        EXPECT_LT(worst, 1.0f / 255.0f);
    }
    camera.fogEnd = camera.fogStart;
    EXPECT_TRUE(camera.fogExactPerVertex(100.0f, 1.0f)) << "without fog there is nothing to get wrong";
    EXPECT_TRUE(camera.fogFreeWithin(100.0f, 1.0f));
}

} // namespace
