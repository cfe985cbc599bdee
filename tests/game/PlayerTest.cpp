#include "game/BrakeRoad.h"
#include "game/ChangePizzaNumber.h"
#include "game/FlyFist.h"
#include "game/MyEvent.h"
#include "game/RoadDown.h"
#include "game/SpeedUpRoad.h"

#include "PlayerScene.h"
#include "platform/audio/WavBytes.h"
#include "platform/core/Screen.h"
#include "platform/render/MeshRenderer.h"
#include "support/LogCapture.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using player_test::PlayerScene;
using track_test::step;

class PlayerTest : public PlayerScene {
protected:
    // Heading change in degrees, in (-180, 180].
    static float yawDelta(float from, float to)
    {
        float d = std::fmod(to - from, 360.0f);
        if (d > 180.0f)
            d -= 360.0f;
        if (d <= -180.0f)
            d += 360.0f;
        return d;
    }

    // Props far off the road, so that no contact of their own gets in the way.
    template <class Prop>
    Prop& prop(const std::string& name)
    {
        return volume<Prop>(name, {0, -100, 0}, {1, 1, 1});
    }
};

// ---------------------------------------------------------------------------
// The first tap and steering

// Catches a band test that is not strict at its ends or uses the wrong
// fractions, a start from a touch that is not in its began phase, and a
// starting step that already moves or turns the player.
TEST_F(PlayerTest, OnlyATapBeganInsideTheBandStartsTheRunAndThatStepStandsStill)
{
    struct Case {
        float y;
        bool starts;
    };
    // 1280 × 5 / 6 = 1066.67 and 1280 × 0.0625 = 80.
    const Case cases[] = {{1066.0f, true},  {1067.0f, false}, {81.0f, true}, {80.0f, false},
                          {1250.0f, false}, {10.0f, false},   {640.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        reset();
        Player& player = makePlayer({1, 0, 2});
        run();
        // A drag first: before the run it neither turns nor moves the player.
        press(360, 1250);
        run();
        moveTo(420, 1250);
        run();
        release();
        run();
        EXPECT_FLOAT_EQ(player.transform().eulerAngles().y, 0.0f);

        press(360, c.y);
        run();
        EXPECT_EQ(manager->IsGameStart(), c.starts);
        EXPECT_EQ(traceLines("\"id\":\"HideStartGroup\"").size(), c.starts ? 1u : 0u);
        EXPECT_EQ(player.transform().position(), glm::vec3(1, 0, 2)) << "the starting step does not move";
        EXPECT_FLOAT_EQ(player.transform().eulerAngles().y, 0.0f);
        release();
        run();
        if (c.starts) {
            EXPECT_NEAR(player.transform().position().z, 2.0f + 10.0f * step, 1e-4f) << "the next one runs";
        }
    }
}

// Catches a turn rate that is not drag × mChangeScale, a missing or one-sided
// clamp, a turn made before the forward move, and a step length other than
// the physics step (600 degrees per second is 12 degrees a step).
TEST_F(PlayerTest, AHorizontalDragSetsTheTurnRateClampedToTheMaximum)
{
    struct Case {
        float dx;
        float rate;
    };
    const Case cases[] = {{30, 300}, {60, 600}, {100, 600}, {-30, -300}, {-100, -600}, {5, 50}};
    Player& player = makePlayer();
    run();
    startRun();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        press(300, 640);
        run();
        const glm::vec3 before = player.transform().position();
        const glm::vec3 forward = player.transform().forward();
        const float yaw = player.transform().eulerAngles().y;
        moveTo(300 + c.dx, 640);
        run();
        EXPECT_FLOAT_EQ(player.mRotateSpeed, c.rate);
        EXPECT_NEAR(yawDelta(yaw, player.transform().eulerAngles().y), c.rate * step, 1e-3f);
        // The step moved along the heading it started with, then turned.
        const glm::vec3 moved = player.transform().position() - before;
        EXPECT_NEAR(glm::length(moved - forward * (10.0f * step)), 0.0f, 1e-4f);
        release();
        run();
    }
}

// Catches a turn measured in window pixels (a narrow window steered harder
// than a wide one for the same share of the screen): the drag counts in the
// UI's reference units, 720 across, so the numbers above hold on the
// reference window and the same share of any window turns the same.
TEST_F(PlayerTest, TheSameShareOfAnyWindowTurnsTheSame)
{
    Player& player = makePlayer();
    run();
    startRun();
    for (const glm::vec2 window :
         {glm::vec2(360, 640), glm::vec2(720, 1280), glm::vec2(1440, 2560), glm::vec2(1600, 1280)}) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        engine::Screen::setSize(static_cast<int>(window.x), static_cast<int>(window.y));
        const float unit = engine::Screen::pixelsPerReferenceUnit();
        press(window.x / 2, window.y / 2);
        run();
        moveTo(window.x / 2 + 30.0f * unit, window.y / 2); // 30 units: 300 degrees a second
        run();
        EXPECT_NEAR(player.mRotateSpeed, 300.0f, 1e-3f);
        release();
        run();
    }
    engine::Screen::setSize(screenWidth, screenHeight);
}

// Catches a turn taken from a finger held still, from a lifted one, or from a
// second finger while the first one rests.
TEST_F(PlayerTest, AStillOrLiftedFingerOrASecondFingerGivesNoTurn)
{
    Player& player = makePlayer();
    run();
    startRun();
    press(300, 640);
    run();
    const float yaw = player.transform().eulerAngles().y;
    run(3); // stationary
    EXPECT_FLOAT_EQ(player.mRotateSpeed, 0.0f);
    engine::Input::tracker().press(1, {500, 640});
    run();
    engine::Input::tracker().move(1, {560, 640});
    run();
    EXPECT_FLOAT_EQ(player.mRotateSpeed, 0.0f) << "a second finger";
    engine::Input::tracker().release(1);
    release();
    run(2);
    EXPECT_FLOAT_EQ(player.mRotateSpeed, 0.0f) << "lifted";
    EXPECT_FLOAT_EQ(player.transform().eulerAngles().y, yaw);
}

// ---------------------------------------------------------------------------
// Speed factors

// Catches factors that are added instead of multiplied, a brake that a
// speed-up overrides, and an exit that restores the wrong factor or only
// once both of two overlapping brake roads are left.
TEST_F(PlayerTest, BrakeAndSpeedUpMultiplyAndLeavingABrakeRoadRestoresOne)
{
    auto& brake = prop<BrakeRoad>("brake");
    auto& brake2 = prop<BrakeRoad>("brake2");
    auto& fast = prop<SpeedUpRoad>("fast");
    Player& player = makePlayer();
    run();
    startRun();
    auto speedNow = [&] {
        const float z = player.transform().position().z;
        run();
        return (player.transform().position().z - z) / step;
    };
    EXPECT_NEAR(speedNow(), 10.0f, 1e-3f);
    player.dealEnterProp(&brake, TriggerType::BrakeRoad);
    EXPECT_NEAR(speedNow(), 5.0f, 1e-3f);
    player.dealEnterProp(&fast, TriggerType::SpeedUpRoad);
    EXPECT_NEAR(speedNow(), 10.0f, 1e-3f) << "0.5 × 2";
    EXPECT_FLOAT_EQ(player.mUseSpeed, player.mOriginalSpeed);
    player.dealEnterProp(&brake2, TriggerType::BrakeRoad);
    player.dealEixtProp(&brake2, TriggerType::BrakeRoad);
    EXPECT_FLOAT_EQ(player.CurBrakePercent(), 1.0f) << "leaving one of two brake roads restores 1";
    EXPECT_NEAR(speedNow(), 20.0f, 1e-3f);
    player.dealEixtProp(&fast, TriggerType::SpeedUpRoad);
    EXPECT_FLOAT_EQ(player.CurSpeedUpMultiple(), 2.0f) << "leaving a speed-up road changes nothing";
}

// Catches a decay that ticks on the wrong second, lets the factor fall below
// 1, keeps ticking after the last tick, divides by a damp time of 0, and one
// that resets the accumulated seconds when a second road is entered.
TEST_F(PlayerTest, TheSpeedUpDecaysInOneSecondTicksAndAZeroDampTimeKeepsItsFactor)
{
    auto& road = prop<SpeedUpRoad>("fast");
    Player& player = makePlayer();
    run();
    player.dealEnterProp(&road, TriggerType::SpeedUpRoad); // M 2, T 3
    std::vector<float> seen;
    for (int i = 0; i < 200; ++i) {
        run();
        seen.push_back(player.CurSpeedUpMultiple());
    }
    auto runOf = [&](float value) {
        return std::count_if(seen.begin(), seen.end(), [value](float v) { return std::abs(v - value) < 1e-5f; });
    };
    // Ticks when more than a second has gathered: on the 51st step.
    EXPECT_GE(runOf(2.0f), 50);
    EXPECT_LE(runOf(2.0f), 51);
    EXPECT_GE(runOf(4.0f / 3.0f), 50);
    EXPECT_LE(runOf(4.0f / 3.0f), 51);
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);
    EXPECT_EQ(player.mSpeedUpMultipleDampTime, 0);

    road.mMultiple = 3.0f;
    road.mMultipleDampTime = 0;
    player.dealEnterProp(&road, TriggerType::SpeedUpRoad);
    EXPECT_TRUE(std::isfinite(player.mSpeedUpMultipleDampValue));
    run(300);
    EXPECT_FLOAT_EQ(player.CurSpeedUpMultiple(), 3.0f) << "no decay ticks with a damp time of 0";

    auto& second = prop<SpeedUpRoad>("second");
    second.mMultiple = 3.0f;
    second.mMultipleDampTime = 2;
    road.mMultiple = 2.0f;
    road.mMultipleDampTime = 3;
    player.dealEnterProp(&road, TriggerType::SpeedUpRoad);
    run(30);
    const float gathered = player.mSpeedUpDampAccumulateTime;
    player.dealEnterProp(&second, TriggerType::SpeedUpRoad);
    EXPECT_FLOAT_EQ(player.CurSpeedUpMultiple(), 3.0f);
    EXPECT_EQ(player.mSpeedUpMultipleDampTime, 2);
    EXPECT_FLOAT_EQ(player.mSpeedUpMultipleDampValue, 1.5f);
    EXPECT_FLOAT_EQ(player.mSpeedUpDampAccumulateTime, gathered) << "the seconds gathered stay";
    run(22);
    EXPECT_FLOAT_EQ(player.CurSpeedUpMultiple(), 1.5f) << "the tick comes a second after the first road";
}

// ---------------------------------------------------------------------------
// The end line, the drift and the fall

// Catches a drift that keeps the end point's height, moves in unequal steps,
// misses the point, ends long after mDriftTime, lets a drag steer it, or
// starts the pizzas' flight in another step than its last.
TEST_F(PlayerTest, TheDriftRunsInEqualStepsAndEndsExactlyOnItsPointAndReleasesTheStack)
{
    engine::SceneObject& driftEnd = world().createObject("driftEnd");
    driftEnd.transform().setPosition({5, 3, 20});
    level->mDriftEndTf = driftEnd;
    level->mDirectorShowPizzaCount = 0; // both pizzas fly
    Player& player = makePlayer({0, 0.5f, 0});
    run();
    startRun();
    stack(player, 2);
    run();
    player.reachEndPoint();
    const glm::vec3 start = player.transform().position();
    EXPECT_EQ(player.mDriftEndPos, glm::vec3(5, start.y, 20));
    EXPECT_EQ(player.mDriftCap.y, 0.0f);
    EXPECT_TRUE(player.mAnimator->getBool("isDrift"));
    EXPECT_EQ(sounds(), std::vector<std::string>{"finish_line"});

    press(300, 640);
    run();
    moveTo(400, 640); // a drag during the drift does nothing
    int steps = 0;
    glm::vec3 last = player.transform().position();
    const glm::vec3 share = player.mDriftCap / 100.0f;
    while (player.mIsBeginDrift && steps < 200) {
        run();
        ++steps;
        const glm::vec3 now = player.transform().position();
        if (player.mIsBeginDrift)
            EXPECT_NEAR(glm::length(now - last - share), 0.0f, 1e-4f) << "step " << steps;
        else
            EXPECT_TRUE(player.mPizzaLs[0]->mIsFlyToUp && player.mPizzaLs[1]->mIsFlyToUp)
                << "the flight starts in the drift's last step";
        last = now;
    }
    EXPECT_GE(steps, 99);
    EXPECT_LE(steps, 101);
    EXPECT_EQ(player.transform().position(), player.mDriftEndPos);
    EXPECT_FLOAT_EQ(player.transform().eulerAngles().y, 0.0f);
    // The flight began in that last step: the joints are gone, the bodies too.
    for (const auto& pizza : player.mPizzaLs) {
        EXPECT_EQ(pizza->getComponent<engine::RigidBody>(), nullptr);
        EXPECT_EQ(pizza->getComponent<engine::SwingJoint>(), nullptr);
    }
}

// Catches a drift time of 0 dividing by zero: the player would land at a
// position that is not a number instead of on the point.
TEST_F(PlayerTest, ADriftTimeOfZeroEndsOnThePointInOneStep)
{
    engine::SceneObject& driftEnd = world().createObject("driftEnd");
    driftEnd.transform().setPosition({2, 0, 8});
    level->mDriftEndTf = driftEnd;
    Player& player = makePlayer();
    player.mDriftTime = 0.0f;
    run();
    player.reachEndPoint();
    run();
    EXPECT_FALSE(player.mIsBeginDrift);
    EXPECT_EQ(player.transform().position(), glm::vec3(2, 0, 8));
}

// Catches a fall that stops the run at once, keeps the player active past
// mDropLost, leaves gravity off, or lets go of the pizzas' joints; and a
// fall that writes no trace line.
TEST_F(PlayerTest, AfterAFallThePlayerRunsAndSteersForDropLostThenGoesInactive)
{
    Player& player = makePlayer();
    player.mDropLost = 1.0f;
    run();
    startRun();
    auto pizzas = stack(player, 3);
    run();
    player.fall();
    EXPECT_TRUE(player.IsDead());
    EXPECT_TRUE(player.getComponent<engine::RigidBody>()->useGravity());
    EXPECT_TRUE(player.mAnimator->getBool("isDead"));
    ASSERT_EQ(player.mPizzaLs.size(), 3u);
    for (engine::SceneObject* pizza : pizzas) {
        EXPECT_FALSE(pizza->getComponent<engine::BoxCollider>()->isTrigger());
        EXPECT_TRUE(pizza->getComponent<engine::RigidBody>()->useGravity());
    }
    EXPECT_NE(pizzas[1]->getComponent<engine::SwingJoint>(), nullptr);
    EXPECT_EQ(traceLines("\"kind\":\"player\",\"op\":\"fall\",\"stack\":3").size(), 1u);

    press(300, 640);
    run();
    const float z = player.transform().position().z;
    const float yaw = player.transform().eulerAngles().y;
    moveTo(330, 640);
    run();
    EXPECT_GT(player.transform().position().z, z) << "still running";
    EXPECT_NEAR(yawDelta(yaw, player.transform().eulerAngles().y), 6.0f, 1e-3f) << "still steering";
    run(40); // 0.84 s since the fall
    EXPECT_TRUE(player.sceneObject().activeSelf());
    run(15);
    EXPECT_FALSE(player.sceneObject().activeSelf());
    EXPECT_FALSE(player.mAnimator->enabled());
}

// Catches a pause that lets the run, the decay or the drift go on, and one
// that also holds the fall timer.
TEST_F(PlayerTest, APausedGameHoldsTheRunTheDecayAndTheDriftButNotTheFallTimer)
{
    auto& road = prop<SpeedUpRoad>("fast");
    engine::SceneObject& driftEnd = world().createObject("driftEnd");
    driftEnd.transform().setPosition({0, 0, 30});
    level->mDriftEndTf = driftEnd;
    Player& player = makePlayer();
    player.mDropLost = 0.5f;
    run();
    startRun();
    player.dealEnterProp(&road, TriggerType::SpeedUpRoad);
    run(10);
    manager->stopGame();
    const glm::vec3 at = player.transform().position();
    const float gathered = player.mSpeedUpDampAccumulateTime;
    run(20);
    EXPECT_EQ(player.transform().position(), at);
    EXPECT_FLOAT_EQ(player.mSpeedUpDampAccumulateTime, gathered);
    manager->resumeGame();
    player.reachEndPoint();
    run(5);
    manager->stopGame();
    const float drifted = player.mDrifAccumulateTime;
    player.fall();
    run(30);
    EXPECT_FLOAT_EQ(player.mDrifAccumulateTime, drifted);
    EXPECT_FALSE(player.sceneObject().activeSelf()) << "the fall timer runs on";
}

// ---------------------------------------------------------------------------
// Props

// Catches a prop read as the class its kind names when it is another one
// (reading a BrakeRoad's fields as a SpeedUpRoad's): it must be ignored,
// with one error naming its object.
TEST_F(PlayerTest, APropWhoseClassIsNotTheOneItsKindNamesIsIgnoredWithOneError)
{
    auto& brake = prop<BrakeRoad>("brakeProp");
    auto& fist = prop<FlyFist>("fistProp");
    Player& player = makePlayer();
    run();
    const TriggerType kinds[] = {TriggerType::SpeedUpRoad, TriggerType::ChangePizzaNumber, TriggerType::FlyFist,
                                 TriggerType::RoadDown};
    for (TriggerType kind : kinds) {
        SCOPED_TRACE(triggerTypeName(kind));
        LogCapture log;
        player.dealEnterProp(&brake, kind);
        const auto errors = log.of(engine::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("brakeProp"), std::string::npos);
    }
    LogCapture log;
    player.dealEnterProp(&fist, TriggerType::BrakeRoad);
    EXPECT_EQ(log.of(engine::LogLevel::Error).size(), 1u);
    EXPECT_FLOAT_EQ(player.CurBrakePercent(), 1.0f);
    EXPECT_FLOAT_EQ(player.CurSpeedUpMultiple(), 1.0f);
    EXPECT_FALSE(player.IsDead());
    EXPECT_FALSE(player.getComponent<engine::RigidBody>()->useGravity());
    run();
    EXPECT_NE(world().find("brakeProp"), nullptr) << "a gate kind given to a brake road destroys nothing";
}

// Catches a fist that pushes along other axes than the world's, pushes for
// more than one step, or leaves gravity off; and a zero fist that does
// anything but switch gravity on.
TEST_F(PlayerTest, AFlyingFistPushesTheBodyOnceAndSwitchesGravityOn)
{
    auto& fist = prop<FlyFist>("fist");
    Player& player = makePlayer();
    player.transform().setEulerAngles({0, 90, 0});
    engine::PhysicsWorld* physicsWorld = &physics;
    physicsWorld->setGravity({0, 0, 0});
    run();
    auto* body = player.getComponent<engine::RigidBody>();
    player.dealEnterProp(&fist, TriggerType::FlyFist);
    EXPECT_TRUE(body->useGravity());
    run(3);
    EXPECT_EQ(body->velocity(), glm::vec3(0.0f)) << "a zero fist only switches gravity on";

    fist.mForceDir = {100, 0, 0};
    player.dealEnterProp(&fist, TriggerType::FlyFist);
    run();
    EXPECT_NEAR(body->velocity().x, 100.0f * step / body->mass(), 1e-3f);
    const glm::vec3 once = body->velocity();
    run(3);
    EXPECT_NEAR(glm::length(body->velocity() - once), 0.0f, 1e-3f) << "one step only";
}

// Catches a road-down entry that does not fail the run by falling, that
// picks the rebirth point from somewhere else than the player's position
// (or after the fall has moved it), and a second entry that fails the run
// again.
TEST_F(PlayerTest, EnteringAFallenRoadDownFailsTheRunOnceFromWhereThePlayerIs)
{
    auto& trap = prop<RoadDown>("trap");
    for (float z : {0.0f, 20.0f, 40.0f}) {
        engine::SceneObject& point = world().createObject("rebirth");
        point.transform().setPosition({0, 0, z});
        level->mRebirthTransArray.emplace_back(point);
    }
    Player& player = makePlayer({1, 0, 23});
    run();
    player.dealEnterProp(&trap, TriggerType::RoadDown);
    EXPECT_TRUE(player.IsDead());
    EXPECT_TRUE(player.getComponent<engine::RigidBody>()->useGravity());
    EXPECT_EQ(level->RebirthTrans(), level->mRebirthTransArray[1].get());
    player.dealEnterProp(&trap, TriggerType::RoadDown);
    EXPECT_EQ(traceLines("\"id\":\"GameFailed\"").size(), 1u);
}

// Catches a gate that adds pizzas elsewhere than each 0.4 above the top,
// plays the pickup sound, survives its own use, removes from the bottom or
// more than it should, leaves a removed pizza standing until the end of the
// frame, or overflows on the smallest count.
TEST_F(PlayerTest, APizzaCountGateAddsOrRemovesFromTheTopAndGoes)
{
    writePizzaTemplate();
    struct Case {
        int carried;
        int change;
        std::size_t left;
    };
    const Case cases[] = {{0, 5, 5},   {2, 3, 5},  {3, -2, 1},      {3, -3, 0},
                          {2, -10, 0}, {0, -1, 0}, {2, INT_MIN, 0}, {2, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.carried) + " " + std::to_string(c.change));
        reset();
        auto& gate = prop<ChangePizzaNumber>("gate");
        gate.mChangeNumber = c.change;
        Player& player = makePlayer();
        run();
        auto carried = stack(player, c.carried);
        run();
        player.dealEnterProp(&gate, TriggerType::ChangePizzaNumber);
        ASSERT_EQ(player.mPizzaLs.size(), c.left);
        for (std::size_t i = 1; i < player.mPizzaLs.size(); ++i)
            EXPECT_NEAR(player.mPizzaLs[i]->transform().position().y - player.mPizzaLs[i - 1]->transform().position().y,
                        0.4f, 1e-5f);
        if (c.change < 0) {
            for (std::size_t i = 0; i < carried.size(); ++i)
                EXPECT_EQ(world().find("p" + std::to_string(i)) != nullptr, i < c.left) << "pizza " << i;
        }
        // The gate's own sound, once (TrackCuesTest checks which); a gate of
        // 0 does nothing to hear.
        EXPECT_EQ(sounds().size(), c.change != 0 ? 1u : 0u);
        run();
        EXPECT_EQ(world().find("gate"), nullptr);
    }
}

// Catches a gate that makes its pizzas however many it asks for (100,000
// never finished its frame), or that relinks the whole tower for each pizza
// it adds (quadratic: 5,000 took 19 s): one gate adds at most 100, and each
// new pizza costs one link.
TEST_F(PlayerTest, AGateAddsAtMostItsCapWithOneLinkPerPizza)
{
    writePizzaTemplate();
    Player& player = makePlayer();
    run();
    auto& first = prop<ChangePizzaNumber>("first");
    first.mChangeNumber = ChangePizzaNumber::maxChange;
    player.dealEnterProp(&first, TriggerType::ChangePizzaNumber);
    ASSERT_EQ(player.mPizzaLs.size(), 100u);
    EXPECT_EQ(player.stackLinksMade(), 99u);
    for (std::size_t i = 1; i < player.mPizzaLs.size(); ++i) {
        auto* joint = player.mPizzaLs[i]->getComponent<engine::SwingJoint>();
        ASSERT_NE(joint, nullptr) << i;
        EXPECT_EQ(joint->connectedBody(), player.mPizzaLs[i - 1]->getComponent<engine::RigidBody>()) << i;
    }
    run();

    LogCapture log;
    auto& huge = prop<ChangePizzaNumber>("huge");
    huge.mChangeNumber = INT_MAX;
    player.dealEnterProp(&huge, TriggerType::ChangePizzaNumber);
    EXPECT_EQ(player.mPizzaLs.size(), 200u);
    EXPECT_EQ(player.stackLinksMade(), 199u);
    const auto warnings = log.of(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("adding 100, the most one gate adds"), std::string::npos) << warnings[0];
}

// Catches a pizza destroyed from the middle of the tower leaving the one
// above it hanging on nothing: the next pizza to join relinks the tower.
TEST_F(PlayerTest, APizzaGoneFromTheMiddleRelinksTheTower)
{
    Player& player = makePlayer();
    run();
    auto carried = stack(player, 4);
    world().destroyImmediate(*carried[1]);
    engine::SceneObject& top = makePizza("top");
    player.pickUpPizza(top);
    ASSERT_EQ(player.mPizzaLs.size(), 4u);
    for (std::size_t i = 1; i < player.mPizzaLs.size(); ++i) {
        auto* joint = player.mPizzaLs[i]->getComponent<engine::SwingJoint>();
        ASSERT_NE(joint, nullptr) << i;
        EXPECT_EQ(joint->connectedBody(), player.mPizzaLs[i - 1]->getComponent<engine::RigidBody>()) << i;
    }
}

// ---------------------------------------------------------------------------
// The tower

// Catches a first pizza placed off the fix point, without the base mass or
// with a joint; later pizzas placed other than 0.4 above the previous top,
// not jointed to the one below, or with rotation free; a pickup that leaves
// no trace line.
TEST_F(PlayerTest, PizzasStackOnTheFixPointEachJointedToTheOneBelow)
{
    Player& player = makePlayer({3, 0, 4});
    run();
    engine::SceneObject& a = makePizza("a");
    engine::SceneObject& b = makePizza("b");
    engine::SceneObject& c = makePizza("c");
    player.pickUpPizza(a);
    EXPECT_NEAR(glm::length(a.transform().position() - glm::vec3(3, 1.2f, 4)), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(a.getComponent<engine::RigidBody>()->mass(), 10.0f);
    EXPECT_EQ(a.getComponent<engine::SwingJoint>(), nullptr);
    player.pickUpPizza(b);
    player.pickUpPizza(c);
    EXPECT_NEAR(b.transform().position().y, 1.6f, 1e-5f);
    EXPECT_NEAR(c.transform().position().y, 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(b.getComponent<engine::RigidBody>()->mass(), 1.0f);
    EXPECT_EQ(b.getComponent<engine::SwingJoint>()->connectedBody(), a.getComponent<engine::RigidBody>());
    EXPECT_EQ(c.getComponent<engine::SwingJoint>()->connectedBody(), b.getComponent<engine::RigidBody>());
    for (engine::SceneObject* p : {&a, &b, &c})
        EXPECT_TRUE(p->getComponent<engine::RigidBody>()->freezeRotation());
    EXPECT_EQ(player.mFirstPizza.get(), &a);

    player.pickUpPizza(b);
    EXPECT_EQ(player.mPizzaLs.size(), 3u) << "a carried pizza touching again changes nothing";
    EXPECT_EQ(sounds(), (std::vector<std::string>{"get_pizza", "get_pizza", "get_pizza", "get_pizza"}));
    const auto lines = traceLines("\"kind\":\"pizza\"");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[2].find("\"op\":\"pick_up\",\"name\":\"c\",\"stack\":3"), std::string::npos) << lines[2];
}

// Catches a block that drops the wrong pizzas (below the hit one, or only the
// hit one), keeps a knocked pizza's trigger, joint or weightlessness, pushes
// it with draws outside [min, max) or along the player's heading instead of
// world -z, or never destroys it.
TEST_F(PlayerTest, ABlockKnocksOffTheHitPizzaAndEveryOneAboveIt)
{
    Player& player = makePlayer();
    player.transform().setEulerAngles({0, 90, 0}); // heading +x: the push still goes to world -z
    run();
    auto pizzas = stack(player, 5);
    run();
    player.blockPizza(pizzas[2]->getComponent<engine::BoxCollider>());
    ASSERT_EQ(player.mPizzaLs.size(), 2u);
    EXPECT_EQ(&player.mPizzaLs[0]->sceneObject(), pizzas[0]);
    EXPECT_EQ(&player.mPizzaLs[1]->sceneObject(), pizzas[1]);
    EXPECT_NE(pizzas[1]->getComponent<engine::SwingJoint>()->connectedBody(), nullptr);
    for (int i = 2; i < 5; ++i) {
        SCOPED_TRACE(i);
        engine::SceneObject& p = *pizzas[static_cast<std::size_t>(i)];
        auto* body = p.getComponent<engine::RigidBody>();
        EXPECT_FALSE(p.getComponent<engine::BoxCollider>()->isTrigger());
        EXPECT_TRUE(body->useGravity());
        EXPECT_FLOAT_EQ(body->mass(), 10.0f);
        const glm::vec3 force = body->pendingForce();
        EXPECT_EQ(force.x, 0.0f);
        EXPECT_GE(force.y, 500.0f);
        EXPECT_LT(force.y, 10000.0f);
        EXPECT_LE(force.z, -500.0f);
        EXPECT_GT(force.z, -10000.0f);
        const auto* joint = p.getComponent<engine::SwingJoint>();
        EXPECT_TRUE(joint == nullptr || joint->connectedBody() == nullptr);
    }
    EXPECT_EQ(sounds(), std::vector<std::string>{"lose_pizza"});
    const auto knocked = traceLines("\"op\":\"knock_off\"");
    ASSERT_EQ(knocked.size(), 3u);
    EXPECT_NE(knocked[0].find("\"name\":\"p4\",\"stack\":4"), std::string::npos) << knocked[0];
    EXPECT_NE(knocked[2].find("\"name\":\"p2\",\"stack\":2"), std::string::npos) << knocked[2];

    run(149); // 3 s less a step
    EXPECT_NE(world().find("p2"), nullptr);
    run(2);
    EXPECT_EQ(world().find("p2"), nullptr);
    EXPECT_EQ(world().find("p4"), nullptr);
    EXPECT_NE(world().find("p1"), nullptr);
}

// Catches a block of the bottom pizza that leaves some behind or stops the
// run, and a block touched by something not carried that changes the stack
// or stays silent.
TEST_F(PlayerTest, ABlockOnTheBottomEmptiesTheStackAndOtherTouchesOnlySound)
{
    Player& player = makePlayer();
    run();
    startRun();
    auto pizzas = stack(player, 3);
    engine::SceneObject& loose = makePizza("loose");
    run();
    // Touches of separate hits, each well apart from the last.
    player.blockPizza(loose.getComponent<engine::BoxCollider>());
    run(20);
    player.blockPizza(player.getComponent<engine::BoxCollider>());
    run(20);
    player.blockPizza(nullptr);
    run(20);
    EXPECT_EQ(player.mPizzaLs.size(), 3u);
    player.blockPizza(pizzas[0]->getComponent<engine::BoxCollider>());
    EXPECT_TRUE(player.mPizzaLs.empty());
    EXPECT_EQ(sounds().size(), 4u);
    const float z = player.transform().position().z;
    run();
    EXPECT_GT(player.transform().position().z, z) << "the run goes on";
}

// Catches the knock-off sound played once per contact (a block touching the
// body and three pizzas reports four contacts within a few steps) instead
// of once per hit, a knocked-off pizza that slides away flat, and blob
// shadows on carried pizzas (each would darken the pizza below) or missing
// on pizzas that have left the stack.
TEST_F(PlayerTest, OneHitSoundsOnceAndItsPizzasTumbleAwayCastingShadows)
{
    Player& player = makePlayer();
    run();
    startRun();
    std::vector<engine::SceneObject*> pizzas;
    for (int i = 0; i < 4; ++i) {
        engine::SceneObject& pizza = makePizza("p" + std::to_string(i));
        world().createObject("crust", pizza.findChild("pisa 1")).addComponent<engine::MeshRenderer>()->castShadow =
            true;
        player.addPizza(pizza);
        pizzas.push_back(&pizza);
    }
    const auto shadow = [](engine::SceneObject* pizza) {
        return pizza->findChild("pisa 1")->findChild("crust")->getComponent<engine::MeshRenderer>()->castShadow;
    };
    run();
    player.blockPizza(player.getComponent<engine::BoxCollider>());
    run(2);
    player.blockPizza(pizzas[2]->getComponent<engine::BoxCollider>());
    run(3);
    player.blockPizza(pizzas[1]->getComponent<engine::BoxCollider>());
    EXPECT_EQ(sounds().size(), 1u) << "one hit, one sound";
    EXPECT_EQ(player.mPizzaLs.size(), 1u);
    EXPECT_FALSE(shadow(pizzas[0])) << "still carried";
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(shadow(pizzas[static_cast<std::size_t>(i)])) << "pizza " << i;
    const glm::quat before = pizzas[3]->transform().rotation();
    run(20);
    const float turned = glm::degrees(glm::angle(pizzas[3]->transform().rotation() * glm::inverse(before)));
    EXPECT_GT(turned, 20.0f) << "it tumbles";
    run(20);
    player.blockPizza(pizzas[0]->getComponent<engine::BoxCollider>());
    EXPECT_EQ(sounds().size(), 2u) << "a later hit sounds again";
}

// Catches a base mass given again while the knocked-off first pizza still
// exists, and never given again once it is gone.
TEST_F(PlayerTest, TheBaseMassGoesToANewBottomOnlyOnceTheOldFirstPizzaIsDestroyed)
{
    Player& player = makePlayer();
    run();
    auto first = stack(player, 1);
    run();
    player.blockPizza(first[0]->getComponent<engine::BoxCollider>());
    engine::SceneObject& early = makePizza("early");
    player.addPizza(early);
    EXPECT_FLOAT_EQ(early.getComponent<engine::RigidBody>()->mass(), 1.0f);
    run(160); // the knocked-off pizza is destroyed after 3 s
    ASSERT_EQ(world().find("p0"), nullptr);
    engine::SceneObject& late = makePizza("late");
    player.addPizza(late);
    EXPECT_FLOAT_EQ(early.getComponent<engine::RigidBody>()->mass(), 10.0f) << "the current bottom";
    EXPECT_FLOAT_EQ(late.getComponent<engine::RigidBody>()->mass(), 1.0f);
    EXPECT_EQ(player.mFirstPizza.get(), &early);
}

// Catches a tower not held on the fix point or not turned with the player
// while it runs, and one still held after the drift has handed it over.
TEST_F(PlayerTest, TheStackFollowsTheFixPointUntilTheDriftEnds)
{
    engine::SceneObject& driftEnd = world().createObject("driftEnd");
    driftEnd.transform().setPosition({0, 0, 5});
    level->mDriftEndTf = driftEnd;
    Player& player = makePlayer();
    player.mDriftTime = 0.1f;
    run();
    startRun();
    auto pizzas = stack(player, 2);
    press(300, 640);
    run();
    moveTo(330, 640);
    run();
    // Corrected before each step; the step's joints may pull it by a little.
    const engine::Transform& fix = player.sceneObject().findChild("FixPoint")->transform();
    EXPECT_NEAR(glm::length(pizzas[0]->transform().position() - fix.position()), 0.0f, 0.05f);
    EXPECT_NEAR(glm::dot(pizzas[1]->transform().rotation(), player.transform().rotation()), 1.0f, 1e-4f);
    release();
    player.reachEndPoint();
    run(10);
    ASSERT_FALSE(player.mIsBeginDrift);
    const glm::vec3 bottom = pizzas[0]->transform().position();
    player.transform().setPosition({9, 0, 9});
    player.correctPizza();
    EXPECT_EQ(pizzas[0]->transform().position(), bottom);
}

} // namespace

namespace {

using player_test::PlayerScene;
using track_test::step;

// Catches the run's clips loaded at their first play, mid-ride: the player
// loads them when it starts, and loads nothing while sound is off.
TEST_F(PlayerTest, TheRunsClipsAreLoadedWhenThePlayerStarts)
{
    const std::vector<const char*> clips{"finish_line", "get_pizza", "lose_pizza", "gate_plus", "gate_minus",
                                         "speed_up",    "brake",     "fist_hit",   "road_down"};
    for (const char* clip : clips) {
        const std::filesystem::path file = root / "audios" / (std::string(clip) + ".wav");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << wavbytes::pcmFile(std::vector<double>(480, 0.1), 1, 48000);
    }
    for (const bool soundOn : {false, true}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        reset();
        AudioManager::mDicAudio.clear();
        AudioManager::m_soundEnable = soundOn;
        makePlayer();
        run();
        for (const char* clip : clips) {
            SCOPED_TRACE(clip);
            const auto found = AudioManager::mDicAudio.find(clip);
            if (!soundOn) {
                EXPECT_EQ(found, AudioManager::mDicAudio.end());
                continue;
            }
            ASSERT_NE(found, AudioManager::mDicAudio.end());
            ASSERT_TRUE(found->second);
            EXPECT_EQ(found->second->name(), clip);
        }
    }
}

class PlayerTowerTest : public PlayerScene {};

// Catches a tower that comes apart or is flung out of its column when the
// player turns as hard as it can: the bottom held on the fix point, the
// joints relinked, rotation frozen and every pizza turned with the player.
TEST_F(PlayerTowerTest, ThirtyPizzasStayStackedWhileThePlayerTurnsAtTheMaximumRate)
{
    Player& player = makePlayer();
    run();
    startRun();
    auto pizzas = stack(player, 30);
    press(100, 640);
    run();
    const engine::Transform& fix = player.sceneObject().findChild("FixPoint")->transform();
    std::vector<float> worst(30, 0.0f);
    float worstSpacing = 0.0f;
    float turned = 0.0f;
    for (int f = 0; f < 300; ++f) {
        moveTo(100.0f + 60.0f * static_cast<float>(f + 1), 640);
        const float yaw = player.transform().eulerAngles().y;
        run();
        turned += std::abs(std::fmod(player.transform().eulerAngles().y - yaw + 540.0f, 360.0f) - 180.0f);
        for (std::size_t i = 0; i < pizzas.size(); ++i)
            worst[i] =
                std::max(worst[i], player_test::horizontalDistance(pizzas[i]->transform().position(), fix.position()));
        for (std::size_t i = 1; i < pizzas.size(); ++i)
            worstSpacing = std::max(worstSpacing, std::abs(glm::distance(pizzas[i]->transform().position(),
                                                                         pizzas[i - 1]->transform().position()) -
                                                           0.4f));
    }
    EXPECT_NEAR(turned, 3600.0f, 1.0f) << "12 degrees a step, 6 s";
    // Linked: no pizza is more than a quarter of the spacing away from the
    // 0.4 it keeps to the one below (a joint that let go grows without end).
    EXPECT_LT(worstSpacing, 0.1f);
    // In the column: each pizza within a 20 degree lean over the fix point
    // (the joints would allow 45), plus 0.3 for the fix point's own move in
    // a step (0.2 at 10 units/s) and the pull of the tower on the bottom.
    for (std::size_t i = 0; i < worst.size(); ++i) {
        const float bound = 0.3f + 0.4f * static_cast<float>(i) * std::tan(glm::radians(20.0f));
        EXPECT_LT(worst[i], bound) << "pizza " << i;
    }
    const float height = pizzas.back()->transform().position().y - pizzas.front()->transform().position().y;
    EXPECT_NEAR(height, 29 * 0.4f, 0.5f) << "standing, not folded";
}

} // namespace

namespace {

using player_test::PlayerScene;
using track_test::step;

// Hands the player the prop contacts of its body, as the game manager does.
struct PropForwarder {
    Player* player;
    engine::Collider* body;
    PropForwarder(Player& p) : player(&p), body(p.getComponent<engine::BoxCollider>())
    {
        MyEvent::AddListener(EventId::CheckEnterProp, this, &PropForwarder::enter);
        MyEvent::AddListener(EventId::CheckExitProp, this, &PropForwarder::exit);
    }
    ~PropForwarder()
    {
        MyEvent::RemoveListener(EventId::CheckEnterProp, this, &PropForwarder::enter);
        MyEvent::RemoveListener(EventId::CheckExitProp, this, &PropForwarder::exit);
    }
    PropForwarder(const PropForwarder&) = delete;
    PropForwarder& operator=(const PropForwarder&) = delete;
    void enter(PropTrigger* prop, engine::Collider* other, TriggerType type)
    {
        if (other == body)
            player->dealEnterProp(prop, type);
    }
    void exit(PropTrigger* prop, engine::Collider* other, TriggerType type)
    {
        if (other == body)
            player->dealEixtProp(prop, type);
    }
};

class PlayerOnTrackTest : public PlayerScene {};

// Catches gates that act more than once, pizzas destroyed at once from
// inside the physics step's trigger reports that upset the reports still to
// come, and a brake road that is not undone when the player rides out.
TEST_F(PlayerOnTrackTest, RidingThroughGatesAndABrakeRoadOnTheRealTrack)
{
    writePizzaTemplate();
    auto& takeTwo = volume<ChangePizzaNumber>("takeTwo", {0, 0, 3}, {4, 1, 1});
    takeTwo.mChangeNumber = -2;
    auto& addFour = volume<ChangePizzaNumber>("addFour", {0, 0, 6}, {4, 1, 1});
    addFour.mChangeNumber = 4;
    volume<BrakeRoad>("brake", {0, 0, 10}, {4, 1, 2});
    Player& player = makePlayer();
    run();
    PropForwarder forward(player);
    startRun();
    stack(player, 3);
    std::vector<float> brakeSeen;
    for (int f = 0; f < 80; ++f) {
        run();
        brakeSeen.push_back(player.CurBrakePercent());
    }
    EXPECT_GT(player.transform().position().z, 13.0f);
    EXPECT_EQ(player.mPizzaLs.size(), 5u) << "3 - 2 + 4";
    EXPECT_EQ(world().find("takeTwo"), nullptr);
    EXPECT_EQ(world().find("addFour"), nullptr);
    EXPECT_EQ(world().find("p1"), nullptr);
    EXPECT_EQ(world().find("p2"), nullptr);
    EXPECT_NE(std::find(brakeSeen.begin(), brakeSeen.end(), 0.5f), brakeSeen.end());
    EXPECT_FLOAT_EQ(brakeSeen.back(), 1.0f);
    for (std::size_t i = 1; i < player.mPizzaLs.size(); ++i)
        EXPECT_EQ(player.mPizzaLs[i]->getComponent<engine::SwingJoint>()->connectedBody(),
                  player.mPizzaLs[i - 1]->getComponent<engine::RigidBody>());
}

} // namespace

namespace {

using player_test::PlayerScene;
using track_test::step;

class PlayerRealTemplatesTest : public PlayerScene {};

// Catches a player template the player cannot run with (no fix point, no
// animator, the speed not read), a tower that touches the courier's own
// body (each touch would be a pickup again), and a tower of real pizzas that
// comes apart or falls over while the courier weaves.
TEST_F(PlayerRealTemplatesTest, TheCourierCarriesWeavesWithAndLosesRealPizzas)
{
    engine::SceneObject* rider = place("Prefabs/player/player");
    ASSERT_NE(rider, nullptr);
    Player& player = *rider->getComponent<Player>();
    manager->mPlayer = &player;
    run();
    ASSERT_NE(player.mFixTransform.get(), nullptr);
    ASSERT_NE(player.mAnimator.get(), nullptr);
    EXPECT_FLOAT_EQ(player.mOriginalSpeed, 12.0f);
    startRun();
    std::vector<engine::SceneObject*> pizzas;
    for (int i = 0; i < 8; ++i) {
        engine::SceneObject* pizza = place("Prefabs/prop/pisa");
        ASSERT_NE(pizza, nullptr);
        pizza->transform().setPosition({0, 0, -50.0f - static_cast<float>(i)});
        player.pickUpPizza(*pizza);
        pizzas.push_back(pizza);
    }
    const engine::Transform& fix = player.mFixTransform->transform();
    press(300, 640);
    run();
    float x = 300;
    float worstSpacing = 0;
    float worstTop = 0;
    for (int f = 0; f < 150; ++f) {
        x += (f / 25) % 2 == 0 ? 20.0f : -20.0f; // 200 degrees a second, one way then the other
        moveTo(x, 640);
        run();
        for (std::size_t i = 1; i < pizzas.size(); ++i)
            worstSpacing = std::max(worstSpacing, std::abs(glm::distance(pizzas[i]->transform().position(),
                                                                         pizzas[i - 1]->transform().position()) -
                                                           0.4f));
        worstTop =
            std::max(worstTop, player_test::horizontalDistance(pizzas.back()->transform().position(), fix.position()));
    }
    EXPECT_GT(glm::length(player.transform().position()), 10.0f) << "it ran";
    // The template's tower sways on springs: hard weaving swings its top
    // far, but each pizza stays near the one below and the tower stands.
    EXPECT_LT(worstSpacing, 0.3f);
    EXPECT_LT(worstTop, 0.3f + 7 * 0.4f * std::tan(glm::radians(50.0f)));
    EXPECT_TRUE(traceLines("\"id\":\"CheckPickUp\"").empty()) << "the tower never touches the courier";

    player.blockPizza(pizzas[5]->getComponent<engine::BoxCollider>());
    EXPECT_EQ(player.mPizzaLs.size(), 5u);
    player.fall();
    run(149);
    EXPECT_TRUE(rider->activeSelf());
    run(2);
    EXPECT_FALSE(rider->activeSelf());
}

} // namespace

namespace {

using player_test::PlayerScene;

class PlayerTowerSwayTest : public PlayerScene {
protected:
    // The courier of the real template carrying `count` real pizzas, running
    // straight for a second so the tower has settled.
    std::vector<engine::SceneObject*> courierWithTower(int count)
    {
        engine::SceneObject* rider = place("Prefabs/player/player");
        Player& player = *rider->getComponent<Player>();
        manager->mPlayer = &player;
        run();
        startRun();
        std::vector<engine::SceneObject*> pizzas;
        for (int i = 0; i < count; ++i) {
            engine::SceneObject* pizza = place("Prefabs/prop/pisa");
            pizza->transform().setPosition({0, 0, -50.0f - static_cast<float>(i)});
            player.pickUpPizza(*pizza);
            pizzas.push_back(pizza);
        }
        run(60);
        return pizzas;
    }

    // Degrees: the tower's top against the vertical over its bottom.
    static float lean(const std::vector<engine::SceneObject*>& pizzas)
    {
        const glm::vec3 top = pizzas.back()->transform().position();
        const glm::vec3 bottom = pizzas.front()->transform().position();
        return glm::degrees(std::atan2(player_test::horizontalDistance(top, bottom), top.y - bottom.y));
    }

    static float worstSpacing(const std::vector<engine::SceneObject*>& pizzas)
    {
        float worst = 0;
        for (std::size_t i = 1; i < pizzas.size(); ++i)
            worst = std::max(worst,
                             glm::distance(pizzas[i]->transform().position(), pizzas[i - 1]->transform().position()));
        return worst;
    }
};

// Catches a tower that stands rigid through a lane change (the springs of
// the player template not reaching the joints, the lean of at most 2.5
// degrees it had), one that only a short tower's bend shows (joints stiff at
// the bottom and loose at the top alone: 2.6 degrees at 10 pizzas), one that
// whips too far (joints alike at every place: 24 degrees at 10 pizzas), one so
// soft that it folds or comes apart, and one that keeps swaying instead of
// settling. A change of two lanes (about 2.9 units: a drag of 15 pixels a
// frame for 12 frames, a still finger for 8, the same drag back) must bend
// every tower from 10 to 40 pizzas by 10 to 20 degrees, keep every pizza
// within 0.45 of the one below (0.4 standing), and leave it within 3 degrees
// of standing 3 s later.
TEST_F(PlayerTowerSwayTest, ALaneChangeBendsShortAndTallTowersAlikeAndTheySettle)
{
    for (int count : {10, 20, 30, 40}) {
        SCOPED_TRACE(std::to_string(count) + " pizzas");
        reset();
        const std::vector<engine::SceneObject*> pizzas = courierWithTower(count);
        const engine::SceneObject& rider = *world().find("player");
        const float startX = rider.transform().position().x;
        EXPECT_LT(lean(pizzas), 1.0f) << "upright before the lane change";
        float widest = 0;
        float loosest = 0;
        float x = 360;
        press(x, 640);
        run();
        for (int f = 0; f < 32; ++f) {
            x += f < 12 ? 15.0f : (f < 20 ? 0.0f : -15.0f);
            moveTo(x, 640);
            run();
            widest = std::max(widest, lean(pizzas));
            loosest = std::max(loosest, worstSpacing(pizzas));
        }
        release();
        EXPECT_NEAR(rider.transform().position().x - startX, 2.9f, 0.3f) << "two lanes over";
        for (int f = 0; f < 180; ++f) {
            run();
            widest = std::max(widest, lean(pizzas));
            loosest = std::max(loosest, worstSpacing(pizzas));
        }
        EXPECT_GE(widest, 10.0f);
        EXPECT_LE(widest, 20.0f);
        EXPECT_LT(loosest, 0.45f) << "no pizza comes loose";
        EXPECT_LT(lean(pizzas), 3.0f) << "standing again";
    }
}

// Catches a tower cut down by a road block or a gate that keeps the springs
// of the taller tower it was (its joints then as stiff as for the pizzas
// they carried before), so that it no longer bends like a tower of its
// height: the 10 pizzas left of 30 must hang on the springs of 10 stacked.
TEST_F(PlayerTowerSwayTest, ATowerCutDownHangsOnTheSpringsOfOneStackedThatHigh)
{
    const auto springs = [](const std::vector<engine::SceneObject*>& pizzas, std::size_t count) {
        std::vector<glm::vec2> out;
        for (std::size_t i = 1; i < count; ++i) {
            const auto* joint = pizzas[i]->getComponent<engine::SwingJoint>();
            out.emplace_back(joint->springStiffness(), joint->springDamping());
        }
        return out;
    };
    const std::vector<glm::vec2> stacked = springs(courierWithTower(10), 10);
    ASSERT_GT(stacked.front().x, stacked.back().x) << "looser up the stack";
    for (const char* cut : {"road block", "gate"}) {
        SCOPED_TRACE(cut);
        reset();
        const std::vector<engine::SceneObject*> pizzas = courierWithTower(30);
        Player& player = *world().find("player")->getComponent<Player>();
        if (std::string(cut) == "gate") {
            auto& gate = volume<ChangePizzaNumber>("gate", {0, -100, 0}, {1, 1, 1});
            gate.mChangeNumber = -20;
            player.dealEnterProp(&gate, TriggerType::ChangePizzaNumber);
        } else {
            player.blockPizza(pizzas[10]->getComponent<engine::BoxCollider>());
        }
        ASSERT_EQ(player.mPizzaLs.size(), 10u);
        const std::vector<glm::vec2> left = springs(pizzas, 10);
        for (std::size_t i = 0; i < left.size(); ++i) {
            EXPECT_FLOAT_EQ(left[i].x, stacked[i].x) << "stiffness of joint " << i + 1;
            EXPECT_FLOAT_EQ(left[i].y, stacked[i].y) << "damping of joint " << i + 1;
        }
    }
}

} // namespace

namespace {

class PlayerTowerPauseTest : public player_test::PlayerScene {};

// Catches a sprung tower that rides on alone while the game is paused (its
// pizzas keep the rider's speed when the rider stops) and one that is not
// back on the rider when play resumes.
TEST_F(PlayerTowerPauseTest, APausedRiderKeepsItsTowerStandingOnIt)
{
    engine::SceneObject* rider = place("Prefabs/player/player");
    Player& player = *rider->getComponent<Player>();
    manager->mPlayer = &player;
    run();
    startRun();
    std::vector<engine::SceneObject*> pizzas;
    for (int i = 0; i < 12; ++i) {
        engine::SceneObject* pizza = place("Prefabs/prop/pisa");
        pizza->transform().setPosition({0, 0, -50.0f - static_cast<float>(i)});
        player.pickUpPizza(*pizza);
        pizzas.push_back(pizza);
    }
    run(60);
    manager->stopGame();
    const glm::vec3 riderAt = rider->transform().position();
    run(120);
    EXPECT_EQ(rider->transform().position(), riderAt) << "paused";
    for (std::size_t i = 0; i < pizzas.size(); ++i)
        EXPECT_LT(player_test::horizontalDistance(pizzas[i]->transform().position(), riderAt), 1.0f) << "pizza " << i;
    manager->setIsStopGame(false);
    run(60);
    const glm::vec3 fix = player.mFixTransform->transform().position();
    EXPECT_LT(player_test::horizontalDistance(pizzas.back()->transform().position(), fix), 1.0f);
}

} // namespace
