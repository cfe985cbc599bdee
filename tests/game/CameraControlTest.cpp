#include "game/CameraControl.h"
#include "game/GameManager.h"
#include "game/PickedPizza.h"
#include "game/Player.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr float step = 0.02f;

class CameraControlTest : public ::testing::Test {
protected:
    engine::Engine engine;
    engine::SceneObject& cameraObject = engine.world().createObject("camera");
    engine::SceneObject& player = engine.world().createObject("player");
    CameraControl* rig = nullptr;

    CameraControlTest()
    {
        cameraObject.transform().setPosition({0, 5, -8});
        player.transform().setPosition({0, 0.5f, 0});
        rig = cameraObject.addComponent<CameraControl>();
        rig->init(player);
    }

    void run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            engine.runFrame(step);
    }
    glm::vec3 cameraPos() const { return cameraObject.transform().position(); }
    // The angle between the camera's forward axis and the way to `at`.
    float aimError(const glm::vec3& at) const
    {
        const glm::vec3 to = glm::normalize(at - cameraPos());
        return std::acos(std::clamp(glm::dot(cameraObject.transform().forward(), to), -1.0f, 1.0f));
    }
};

// Catches a wrong offset or an approach that is not the 6 % of the rest per
// 0.02 s step (3 × step): after n steps the gap is 0.94^n of the first one.
TEST_F(CameraControlTest, TheCameraEasesTowardsTheOffsetAndLooksAtThePlayer)
{
    EXPECT_EQ(rig->Cap(), glm::vec3(0, 4.5f, -8));
    player.transform().setPosition({0, 0.5f, 10});
    const glm::vec3 target(0, 5, 2);
    const float gap = glm::distance(cameraPos(), target);
    run(1);
    EXPECT_EQ(rig->mCameraPos, target);
    EXPECT_NEAR(glm::distance(cameraPos(), target), gap * 0.94f, 1e-4f);
    run(9);
    EXPECT_NEAR(glm::distance(cameraPos(), target), gap * std::pow(0.94f, 10.0f), 1e-3f);
    EXPECT_LT(aimError(player.transform().position()), 1e-4f);
}

// Catches an offset applied in world axes: a player turned 90 degrees to the
// right puts the camera behind it again, 8 units to its left-hand... its back
// being -x.
TEST_F(CameraControlTest, ThePlayerTurnedNinetyDegreesTurnsTheOffset)
{
    player.transform().setEulerAngles({0, 90, 0}); // forward is now +x
    run(1);
    EXPECT_NEAR(rig->mCameraPos.x, -8.0f, 1e-4f);
    EXPECT_NEAR(rig->mCameraPos.y, 5.0f, 1e-4f);
    EXPECT_NEAR(rig->mCameraPos.z, 0.0f, 1e-4f);
    run(300);
    EXPECT_NEAR(glm::distance(cameraPos(), glm::vec3(-8, 5, 0)), 0.0f, 1e-3f);
    EXPECT_LT(aimError(player.transform().position()), 1e-4f);
}

// Catches a camera that moves or turns after a border fall (it stays), and
// one that follows the end point without the same offset in that point's
// own axes.
TEST_F(CameraControlTest, AfterAFallItStandsAndAfterTheEndLineItFollowsTheGuide)
{
    run(50);
    rig->setStopFollowPlayer(true);
    const glm::vec3 pos = cameraPos();
    const glm::quat rot = cameraObject.transform().rotation();
    player.transform().setPosition({3, -10, 4});
    run(20);
    EXPECT_EQ(cameraPos(), pos);
    EXPECT_EQ(cameraObject.transform().rotation(), rot);

    engine::SceneObject& guide = engine.world().createObject("guide");
    guide.transform().setPosition({0, 0, 100});
    guide.transform().setEulerAngles({0, 180, 0});
    rig->setEndFollowPoint(&guide);
    rig->setBenginFollowEndPoint(true);
    run(400);
    EXPECT_NEAR(glm::distance(cameraPos(), glm::vec3(0, 4.5f, 108)), 0.0f, 1e-3f);
    EXPECT_LT(aimError(guide.transform().position()), 1e-4f);
}

// Catches a continue that measures the offset again from wherever the
// camera stands: the restart form keeps the level's first offset and
// follows again.
TEST_F(CameraControlTest, TheRestartFormKeepsTheFirstOffset)
{
    rig->setStopFollowPlayer(true);
    rig->setBenginFollowEndPoint(true);
    cameraObject.transform().setPosition({40, 40, 40});
    engine::SceneObject& reborn = engine.world().createObject("reborn");
    reborn.transform().setPosition({0, 0.5f, 30});
    rig->init(reborn, true);
    EXPECT_EQ(rig->Cap(), glm::vec3(0, 4.5f, -8));
    EXPECT_FALSE(rig->StopFollowPlayer());
    EXPECT_FALSE(rig->BenginFollowEndPoint());
    const float gap = glm::distance(cameraPos(), glm::vec3(0, 5, 22));
    run(1);
    EXPECT_NEAR(glm::distance(cameraPos(), glm::vec3(0, 5, 22)), gap * 0.94f, 1e-3f) << "a smooth approach";
}

} // namespace

namespace {

// Catches a rig that frames no tower (its top off the screen from about 14
// pizzas), one that jumps when the tower grows instead of easing, and one
// that keeps framing the tower after the end line: with the scene's framing
// values the offset grows by the pull-back per unit of tower height and the
// camera looks the given share of that height above the player; past the
// end line it frames the set height over the guide.
TEST_F(CameraControlTest, ATallTowerPullsTheCameraBackAndUpToFrameIt)
{
    rig->mTowerPullBack = {0, 0.1f, -0.65f};
    rig->mTowerLookUp = 0.6f;
    rig->mEndFrameHeight = 4;
    auto* courier = player.addComponent<Player>();
    for (int i = 0; i < 3; ++i) {
        engine::SceneObject& pizza = engine.world().createObject("pizza" + std::to_string(i));
        pizza.transform().setPosition({0, 0.5f + 2.0f + 3.0f * static_cast<float>(i), 0});
        courier->mPizzaLs.emplace_back(pizza.addComponent<PickedPizza>());
    }
    const float height = 8; // the top pizza above the player
    run(1);
    EXPECT_GT(rig->framedHeight(), 0.0f);
    EXPECT_LT(rig->framedHeight(), 1.0f) << "eases in";
    run(300);
    EXPECT_NEAR(rig->framedHeight(), height, 0.01f);
    const glm::vec3 wanted = glm::vec3(0, 5, -8) + rig->mTowerPullBack * height;
    EXPECT_NEAR(glm::distance(cameraPos(), wanted), 0.0f, 0.02f);
    EXPECT_LT(aimError({0, 0.5f + 0.6f * height, 0}), 0.001f);

    engine::SceneObject& guide = engine.world().createObject("guide");
    guide.transform().setPosition({0, 0, 20});
    rig->setEndFollowPoint(&guide);
    rig->setStopFollowPlayer(true);
    rig->setBenginFollowEndPoint(true);
    run(300);
    EXPECT_NEAR(rig->framedHeight(), 4.0f, 0.01f);
    EXPECT_LT(aimError({0, 0.6f * 4, 20}), 0.001f);
}

} // namespace
