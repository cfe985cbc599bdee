#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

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
        engine_.world().destroyImmediate(camera.gameObject());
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
    hidden.gameObject().setActive(false);
    Camera& used = cameraAt({0, 0, 0}, {0, 0, 0});
    Camera& later = cameraAt({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Camera::main(), &used);
    used.setEnabled(false);
    EXPECT_EQ(Camera::main(), &later);
}

} // namespace
