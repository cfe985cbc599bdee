#include "autoplay/AutoplayDriver.h"

#include "framework/Global.h"
#include "game/BorderTrigger.h"
#include "game/ChangePizzaNumber.h"
#include "game/EndLineTrigger.h"
#include "game/FlyFist.h"
#include "game/GameComponents.h"
#include "game/GameManager.h"
#include "game/PanDevice.h"
#include "game/PickedPizza.h"
#include "game/Player.h"
#include "game/RoadBlockTrigger.h"
#include "game/SpeedUpRoad.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsComponents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float frame = 1.0f / 60.0f;

// Stands in for the rider's own motion in these scenes, by the steering rule
// the driver plays against: once the run has started, forward at the
// player's speed, turning at the first touch's sideways movement of the
// frame times mChangeScale (at most mMaxRotateSpeed) while it moves. The
// real player is left disabled so that these scenes test the driver alone.
class StandInRider final : public engine::Component {
public:
    Player* player = nullptr;

    void onPhysicsStep() override
    {
        GameManager* manager = GameManager::Instance();
        if (!manager || !manager->IsGameStart() || manager->IsStopGame())
            return;
        float rate = 0.0f;
        if (engine::Input::touchCount() > 0 && engine::Input::getTouch(0).phase == engine::TouchPhase::Moved)
            rate = std::clamp(engine::Input::getTouch(0).deltaPosition.x * player->mChangeScale,
                              -player->mMaxRotateSpeed, player->mMaxRotateSpeed);
        const float dt = engine::Time::deltaTime();
        transform().translate({0.0f, 0.0f, player->mUseSpeed * dt});
        transform().rotate({0.0f, rate * dt, 0.0f});
    }
};

// A hand-built attempt: a game manager that is only data (its object stays
// inactive, so none of its hooks run), a disabled player on a rider that
// follows the touches, and the driver feeding the loop's input step.
class AutoplayDriverTest : public ::testing::Test {
protected:
    engine::Engine engine;
    engine::InputSystem input;
    engine::SceneObject* managerObject = nullptr;
    GameManager* manager = nullptr;
    engine::SceneObject* rider = nullptr;
    Player* player = nullptr;
    StandInRider* standIn = nullptr;

    AutoplayDriverTest()
    {
        engine::registerPhysicsComponents();
        registerGameComponents();
        engine::Input::reset();
        engine::Screen::setSize(540, 960);
        engine.addSystem(input);
        qvo::Global::mIsCanOperate = true;
    }
    ~AutoplayDriverTest() override
    {
        input.setTouchSource(nullptr);
        engine.world().destroyAllExceptKept();
        engine.removeSystem(input);
        GameManager::mInstance.reset();
        qvo::Global::mIsCanOperate = false;
        engine::Input::reset();
    }

    engine::World& world() { return engine.world(); }

    void makeManager(bool started = true)
    {
        managerObject = &world().createObject("camera");
        managerObject->setActive(false);
        manager = managerObject->addComponent<GameManager>();
        GameManager::mInstance = manager;
        manager->isGameStart = started;
    }

    void makeRider(glm::vec3 at = glm::vec3(0.0f), float speed = 10.0f)
    {
        rider = &world().createObject("player");
        rider->transform().setPosition(at);
        rider->addComponent<engine::BoxCollider>()->setSize({0.6f, 1.0f, 0.6f});
        player = rider->addComponent<Player>();
        player->setEnabled(false);
        player->mUseSpeed = speed;
        player->mOriginalSpeed = speed;
        standIn = rider->addComponent<StandInRider>();
        standIn->player = player;
        if (manager)
            manager->mPlayer = player;
    }

    // A box of `size` at `at` carrying component T.
    template <class T>
    T& place(const std::string& name, glm::vec3 at, glm::vec3 size)
    {
        engine::SceneObject& o = world().createObject(name);
        o.transform().setPosition(at);
        auto* box = o.addComponent<engine::BoxCollider>();
        box->setSize(size);
        box->setTrigger(true);
        return *o.addComponent<T>();
    }

    void borders(float halfWidth, float length = 200.0f)
    {
        place<BorderTrigger>("borderLeft", {-halfWidth - 0.1f, 0.5f, length * 0.5f}, {0.2f, 1.0f, length});
        place<BorderTrigger>("borderRight", {halfWidth + 0.1f, 0.5f, length * 0.5f}, {0.2f, 1.0f, length});
    }

    // The finger's horizontal movement in each frame the driver moved it.
    std::vector<float> drags(int frames)
    {
        std::vector<float> out;
        for (int i = 0; i < frames; ++i) {
            engine.runFrame(frame);
            if (engine::Input::touchCount() > 0 && engine::Input::getTouch(0).phase == engine::TouchPhase::Moved)
                out.push_back(engine::Input::getTouch(0).deltaPosition.x);
        }
        return out;
    }

    // Runs until the rider's z passes `z` (or `frames` run out); its x there.
    float xWhenPassing(float z, int frames = 600)
    {
        for (int i = 0; i < frames && rider->transform().position().z < z; ++i)
            engine.runFrame(frame);
        return rider->transform().position().x;
    }
};

// Catches a driver that touches the screen before the game lets anyone play:
// before the main screen allowed play, with no game manager, or with a game
// manager that has no player yet.
TEST_F(AutoplayDriverTest, ProducesNothingBeforePlayIsAllowed)
{
    struct Case {
        const char* name;
        bool canOperate;
        bool withManager;
        bool withPlayer;
    };
    const Case cases[] = {
        {"main screen not started", false, true, true},
        {"no game manager", true, false, true},
        {"no player yet", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().destroyAllExceptKept();
        GameManager::mInstance.reset();
        manager = nullptr;
        engine::Input::reset();
        qvo::Global::mIsCanOperate = c.canOperate;
        if (c.withManager)
            makeManager(false);
        if (c.withPlayer)
            makeRider();
        AutoplayDriver driver(world());
        input.setTouchSource(&driver);
        for (int i = 0; i < 180; ++i) {
            engine.runFrame(frame);
            ASSERT_EQ(engine::Input::touchCount(), 0) << "frame " << i;
        }
        input.setTouchSource(nullptr);
    }
}

// Catches a start tap outside the band the player accepts (between 1/16 and
// 5/6 of the screen height, strictly), off the screen, given without a
// reaction time, or not given again when the first did not start the run.
TEST_F(AutoplayDriverTest, TapsOnceInTheStartBandAndAgainIfItDidNotTake)
{
    const glm::ivec2 screens[] = {{540, 960}, {1080, 1920}, {300, 200}};
    for (const glm::ivec2 screen : screens) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        world().destroyAllExceptKept();
        engine::Input::reset();
        engine::Screen::setSize(screen.x, screen.y);
        makeManager(false);
        makeRider();
        AutoplayDriver driver(world());
        input.setTouchSource(&driver);
        std::vector<std::pair<double, engine::Touch>> began;
        std::vector<double> ended;
        const double start = engine::Time::time();
        for (int i = 0; i < 150; ++i) {
            engine.runFrame(frame);
            for (const engine::Touch& t : engine::Input::touches()) {
                if (t.phase == engine::TouchPhase::Began)
                    began.push_back({engine::Time::time() - start, t});
                if (t.phase == engine::TouchPhase::Ended)
                    ended.push_back(engine::Time::time() - start);
            }
        }
        ASSERT_GE(began.size(), 2u); // the run never starts here, so it tries again
        for (const auto& [at, touch] : began) {
            const float h = static_cast<float>(screen.y);
            EXPECT_GT(touch.position.y, h * 0.0625f);
            EXPECT_LT(touch.position.y, h * 5.0f / 6.0f);
            EXPECT_GE(touch.position.x, 0.0f);
            EXPECT_LT(touch.position.x, static_cast<float>(screen.x));
            EXPECT_EQ(touch.fingerId, AutoplayDriver::fingerId);
        }
        EXPECT_GE(began[0].first, 0.3);
        EXPECT_LE(began[0].first, 0.75);
        ASSERT_FALSE(ended.empty());
        EXPECT_GT(ended[0], began[0].first);
        EXPECT_GT(began[1].first, ended[0]);
        input.setTouchSource(nullptr);
    }
}

// Catches a driver that keeps tapping once the run has started, or lifts
// the finger it steers with: after the start only the first press is a
// began, and the finger stays down while the run goes on.
TEST_F(AutoplayDriverTest, KeepsOneFingerDownOnceTheRunHasStarted)
{
    makeManager(false);
    makeRider();
    borders(3.0f);
    AutoplayDriver driver(world());
    input.setTouchSource(&driver);
    int begans = 0;
    for (int i = 0; i < 300; ++i) {
        engine.runFrame(frame);
        if (engine::Input::touchCount() > 0 && engine::Input::getTouch(0).phase == engine::TouchPhase::Began) {
            ++begans;
            manager->isGameStart = true; // as the player does at a tap in the band
        }
        if (begans > 0) {
            ASSERT_EQ(engine::Input::touchCount(), 1) << "frame " << i;
        }
    }
    EXPECT_EQ(begans, 1);
}

// Catches steering the wrong way, or steering for a pizza already carried:
// a pizza ahead on one side draws the first drag to that side; one dead
// ahead, or one that is in the player's stack, draws none.
TEST_F(AutoplayDriverTest, DragsTowardsAPizzaAhead)
{
    struct Case {
        const char* name;
        float pizzaX;
        bool carried;
        int expectedSign;
    };
    const Case cases[] = {
        {"left", -2.0f, false, -1},
        {"right", 2.0f, false, 1},
        {"ahead", 0.0f, false, 0},
        {"carried, left", -2.0f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().destroyAllExceptKept();
        engine::Input::reset();
        makeManager(true);
        makeRider();
        borders(3.0f);
        PickedPizza& pizza = place<PickedPizza>("pizza", {c.pizzaX, 0.2f, 8.0f}, {0.6f, 0.2f, 0.6f});
        if (c.carried)
            player->mPizzaLs.push_back(&pizza);
        AutoplayDriver driver(world());
        input.setTouchSource(&driver);
        const std::vector<float> moved = drags(20);
        if (c.expectedSign == 0) {
            EXPECT_TRUE(moved.empty()) << "first drag " << (moved.empty() ? 0.0f : moved[0]);
        } else {
            ASSERT_FALSE(moved.empty());
            EXPECT_EQ(moved[0] > 0.0f ? 1 : -1, c.expectedSign) << moved[0];
        }
        input.setTouchSource(nullptr);
    }
}

// Catches a drag that ignores the player's own turn settings: the drag of a
// frame, in reference units, is the wanted turn rate over mChangeScale, and
// never more than mMaxRotateSpeed / mChangeScale.
TEST_F(AutoplayDriverTest, DragSizeFollowsTheTurnSettings)
{
    struct Case {
        float changeScale;
        float maxRate;
    };
    const Case cases[] = {{10.0f, 600.0f}, {5.0f, 600.0f}, {10.0f, 200.0f}};
    std::vector<float> firsts;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.changeScale) + " " + std::to_string(c.maxRate));
        world().destroyAllExceptKept();
        engine::Input::reset();
        makeManager(true);
        makeRider();
        player->mChangeScale = c.changeScale;
        player->mMaxRotateSpeed = c.maxRate;
        borders(6.0f);
        place<PickedPizza>("pizza", {-5.0f, 0.2f, 6.0f}, {0.6f, 0.2f, 0.6f});
        AutoplayDriver driver(world());
        input.setTouchSource(&driver);
        const std::vector<float> moved = drags(10);
        ASSERT_FALSE(moved.empty());
        // Pixels of the window, whose reference unit is this many pixels.
        const float unit = engine::Screen::pixelsPerReferenceUnit();
        for (const float px : moved)
            EXPECT_LE(std::abs(px), std::ceil(c.maxRate / c.changeScale * unit));
        firsts.push_back(moved[0]);
        input.setTouchSource(nullptr);
    }
    // A hard turn asks for the largest rate, so half the scale is twice the pixels.
    EXPECT_FLOAT_EQ(firsts[1], 2.0f * firsts[0]);
    EXPECT_FLOAT_EQ(firsts[2], -20.0f * engine::Screen::pixelsPerReferenceUnit());
}

// Catches a driver that does not get round a road block in its lane, or
// that gets round it by leaving the road.
TEST_F(AutoplayDriverTest, SteersAroundABlockAhead)
{
    makeManager(true);
    makeRider();
    borders(3.0f);
    place<RoadBlockTrigger>("block", {0.0f, 0.5f, 12.0f}, {2.4f, 1.0f, 1.0f});
    AutoplayDriver driver(world());
    input.setTouchSource(&driver);
    float widest = 0.0f;
    for (int i = 0; i < 150 && rider->transform().position().z < 12.0f; ++i) {
        engine.runFrame(frame);
        widest = std::max(widest, std::abs(rider->transform().position().x));
    }
    const float x = rider->transform().position().x;
    EXPECT_GT(std::abs(x), 1.2f + 0.3f) << "passes the block at x " << x;
    EXPECT_LT(widest, 3.0f - 0.3f);
}

// Catches a driver that looks only at what lay near it when the level was
// read: blocks many stretches down the road (the driver sorts what stands
// still by stretch of track), one right at a stretch's edge, one reaching
// across two stretches, must all be passed beside them.
TEST_F(AutoplayDriverTest, SteersAroundBlocksFarDownTheRoad)
{
    makeManager(true);
    makeRider();
    borders(3.0f, 400.0f);
    struct Far {
        float z;
        float length;
    };
    // Spaced so that some stand near the start of a stretch, where a driver
    // that looked only at the rider's own stretch would see them too late.
    const Far blocks[] = {{50.0f, 1.0f},  {73.0f, 1.0f},  {96.0f, 1.0f},  {119.0f, 1.0f},
                          {142.0f, 1.0f}, {165.0f, 1.0f}, {188.0f, 1.0f}, {240.0f, 20.0f}};
    int n = 0;
    for (const Far& b : blocks)
        place<RoadBlockTrigger>("block" + std::to_string(++n), {0.0f, 0.5f, b.z}, {2.4f, 1.0f, b.length});
    AutoplayDriver driver(world());
    input.setTouchSource(&driver);
    for (const Far& b : blocks) {
        SCOPED_TRACE(b.z);
        const float x = xWhenPassing(b.z, 3000);
        EXPECT_GE(rider->transform().position().z, b.z) << "the rider got there";
        EXPECT_GT(std::abs(x), 1.2f + 0.3f) << "passes the block at x " << x;
    }
}

// Catches a driver that picks the wrong side between two things at the same
// distance: it takes pizzas, +N gates and speed-ups, and keeps away from
// -N gates, fists and road blocks.
TEST_F(AutoplayDriverTest, ChoosesTheBetterSide)
{
    enum What { Pizza, GainGate, LossGate, SpeedUp, Fist, Block, Nothing };
    struct Case {
        const char* name;
        What left;
        What right;
        float expectedSide; // -1 left, +1 right
    };
    const Case cases[] = {
        {"+3 gate or -3 gate", GainGate, LossGate, -1.0f},
        {"-3 gate or +3 gate", LossGate, GainGate, 1.0f},
        {"fist or pizza", Fist, Pizza, 1.0f},
        {"pizza or block", Pizza, Block, -1.0f},
        {"nothing or speed-up", Nothing, SpeedUp, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().destroyAllExceptKept();
        engine::Input::reset();
        makeManager(true);
        makeRider();
        borders(4.0f);
        const auto put = [&](What what, float x) {
            const glm::vec3 at(x, 0.5f, 12.0f);
            const glm::vec3 size(2.0f, 1.0f, 0.6f);
            switch (what) {
            case Pizza: place<PickedPizza>("pizza", at, {0.6f, 0.2f, 0.6f}); break;
            case GainGate: place<ChangePizzaNumber>("gain", at, size).mChangeNumber = 3; break;
            case LossGate: place<ChangePizzaNumber>("loss", at, size).mChangeNumber = -3; break;
            case SpeedUp: place<SpeedUpRoad>("speed", at, size); break;
            case Fist: place<FlyFist>("fist", at, size); break;
            case Block: place<RoadBlockTrigger>("block", at, size); break;
            case Nothing: break;
            }
        };
        put(c.left, -2.0f);
        put(c.right, 2.0f);
        AutoplayDriver driver(world());
        input.setTouchSource(&driver);
        const float x = xWhenPassing(12.0f);
        // The things lie from 1 to 3 off the middle; the rider is 0.3 to either side.
        EXPECT_GT(x * c.expectedSide, 0.85f) << "passes at x " << x;
        input.setTouchSource(nullptr);
    }
}

// Catches a driver that lets the rider run off the road: started close to
// a border and heading towards it, it turns back before the edge-check
// point could reach the border.
TEST_F(AutoplayDriverTest, TurnsAwayFromABorder)
{
    makeManager(true);
    makeRider({-2.0f, 0.0f, 0.0f});
    rider->transform().setEulerAngles({0.0f, -30.0f, 0.0f});
    borders(2.8f);
    place<EndLineTrigger>("end", {0.0f, 0.5f, 60.0f}, {6.0f, 1.0f, 0.5f});
    AutoplayDriver driver(world());
    input.setTouchSource(&driver);
    float leftmost = 0.0f;
    for (int i = 0; i < 240; ++i) {
        engine.runFrame(frame);
        leftmost = std::min(leftmost, rider->transform().position().x);
    }
    EXPECT_GT(leftmost, -2.8f + 0.3f);
}

// Catches a driver that takes the borders of a road that steps aside for
// those of a straight one: from z 30 to 70 the road lies from x 1 to 7, so
// its left border is right of both the start and the end line, then it
// steps back; short borders across the road close off each step. The rider
// keeps to the road throughout.
TEST_F(AutoplayDriverTest, FollowsARoadThatStepsAsideAndBack)
{
    makeManager(true);
    makeRider();
    const auto border = [&](const char* name, float fromX, float toX, float fromZ, float toZ) {
        place<BorderTrigger>(name, {(fromX + toX) * 0.5f, 0.5f, (fromZ + toZ) * 0.5f},
                             {toX - fromX, 1.0f, toZ - fromZ});
    };
    border("left1", -3.2f, -3.0f, -10.0f, 30.0f);
    border("right1", 3.0f, 3.2f, -10.0f, 30.0f);
    border("stepLeft1", -3.2f, 1.0f, 29.5f, 30.5f);
    border("left2", 0.8f, 1.0f, 30.0f, 70.0f);
    border("right2", 7.0f, 7.2f, 30.0f, 70.0f);
    border("stepRight2", 3.0f, 7.2f, 69.5f, 70.5f);
    border("left3", -3.2f, -3.0f, 70.0f, 120.0f);
    border("right3", 3.0f, 3.2f, 70.0f, 120.0f);
    place<EndLineTrigger>("end", {0.0f, 0.5f, 110.0f}, {6.0f, 1.0f, 0.5f});
    AutoplayDriver driver(world());
    input.setTouchSource(&driver);
    float stepped = 1e9f;   // the lowest x from 31 to 69
    float afterward = 0.0f; // the farthest off the middle from 72 to 105
    for (int i = 0; i < 900 && rider->transform().position().z < 105.0f; ++i) {
        engine.runFrame(frame);
        const glm::vec3 at = rider->transform().position();
        if (at.z > 31.0f && at.z < 69.0f)
            stepped = std::min(stepped, at.x);
        if (at.z > 72.0f)
            afterward = std::max(afterward, std::abs(at.x));
    }
    EXPECT_GT(rider->transform().position().z, 104.0f);
    EXPECT_GT(stepped, 1.0f + 0.2f) << "off the stepped road";
    EXPECT_LT(afterward, 3.0f - 0.2f) << "off the road after the step back";
}

// Catches a driver that aims at where a moving obstacle is now instead of
// where it will be: a block sweeping into the rider's lane is avoided.
TEST_F(AutoplayDriverTest, AvoidsAMovingObstacleWhereItWillBe)
{
    makeManager(true);
    makeRider();
    borders(5.5f);
    // Moves towards -x (the first leg runs against moveDirect) at 5 units a
    // second: from x 5 to about x 0 by the time the rider gets there.
    engine::SceneObject& sweeper = world().createObject("sweeper");
    sweeper.transform().setPosition({5.0f, 0.5f, 10.0f});
    auto* box = sweeper.addComponent<engine::BoxCollider>();
    box->setSize({1.5f, 1.0f, 1.0f});
    box->setTrigger(true);
    sweeper.addComponent<RoadBlockTrigger>();
    auto* pan = sweeper.addComponent<PanDevice>();
    pan->moveType = PanDeviceMoveType_constant;
    pan->speed = 5.0f;
    pan->displace = 12.0f;
    pan->moveDirect = {1.0f, 0.0f, 0.0f};
    AutoplayDriver driver(world());
    input.setTouchSource(&driver);
    float closest = 1e9f;
    for (int i = 0; i < 150; ++i) {
        engine.runFrame(frame);
        const glm::vec3 r = rider->transform().position();
        const glm::vec3 s = sweeper.transform().position();
        if (std::abs(r.z - s.z) < 0.8f)
            closest = std::min(closest, std::abs(r.x - s.x));
    }
    EXPECT_GT(closest, 0.75f + 0.3f) << "closest " << closest;
}

// Catches a finger dragged off the screen: on a narrow screen a hard turn
// runs out of room, and the driver lifts the finger and puts it down again
// in the middle instead of moving it past the edge.
TEST_F(AutoplayDriverTest, PutsTheFingerBackInTheMiddleAtTheScreenEdge)
{
    engine::Screen::setSize(120, 960);
    makeManager(true);
    makeRider();
    borders(6.0f);
    place<PickedPizza>("pizza", {-5.0f, 0.2f, 6.0f}, {0.6f, 0.2f, 0.6f});
    AutoplayDriver driver(world());
    input.setTouchSource(&driver);
    int presses = 0;
    int lifts = 0;
    for (int i = 0; i < 40; ++i) {
        engine.runFrame(frame);
        for (const engine::Touch& t : engine::Input::touches()) {
            EXPECT_GE(t.position.x, 0.0f) << "frame " << i;
            EXPECT_LE(t.position.x, 120.0f) << "frame " << i;
            if (t.phase == engine::TouchPhase::Began) {
                ++presses;
                EXPECT_FLOAT_EQ(t.position.x, 60.0f);
            }
            lifts += t.phase == engine::TouchPhase::Ended ? 1 : 0;
        }
    }
    EXPECT_GE(lifts, 1);
    EXPECT_GE(presses, 2);
}

// Catches a driver that stops after a continue: the game manager's new
// player (at the rebirth point, the run already started) is steered at once.
TEST_F(AutoplayDriverTest, SteersTheNewPlayerAfterAContinue)
{
    makeManager(true);
    makeRider();
    borders(3.0f);
    place<EndLineTrigger>("end", {0.0f, 0.5f, 100.0f}, {6.0f, 1.0f, 0.5f});
    AutoplayDriver driver(world());
    input.setTouchSource(&driver);
    drags(10);
    player->mIsDead = true;
    manager->isGameEnd = true;
    drags(10);
    ASSERT_EQ(engine::Input::touchCount(), 0);
    // The continue: a new player further on, heading off to the right.
    engine::SceneObject* old = rider;
    makeRider({0.0f, 0.0f, 20.0f});
    rider->transform().setEulerAngles({0.0f, 30.0f, 0.0f});
    old->setActive(false);
    manager->isGameEnd = false;
    const std::vector<float> moved = drags(10);
    ASSERT_FALSE(moved.empty());
    EXPECT_LT(moved[0], 0.0f) << "turns back towards the road's direction";
}

// Catches a driver that keeps its finger on the screen through a pause or
// after the run is over.
TEST_F(AutoplayDriverTest, LiftsTheFingerWhenPausedOrOver)
{
    struct Case {
        const char* name;
        void (*end)(GameManager&, Player&);
    };
    const Case cases[] = {
        {"paused", [](GameManager& m, Player&) { m.mIsStopGame = true; }},
        {"failed", [](GameManager& m, Player& p) { m.isGameEnd = true, p.mIsDead = true; }},
        {"end line", [](GameManager&, Player& p) { p.mIsReachEndPoint = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().destroyAllExceptKept();
        engine::Input::reset();
        makeManager(true);
        makeRider();
        borders(3.0f);
        AutoplayDriver driver(world());
        input.setTouchSource(&driver);
        drags(10);
        ASSERT_EQ(engine::Input::touchCount(), 1);
        c.end(*manager, *player);
        engine.runFrame(frame);
        ASSERT_EQ(engine::Input::touchCount(), 1);
        EXPECT_EQ(engine::Input::getTouch(0).phase, engine::TouchPhase::Ended);
        for (int i = 0; i < 30; ++i) {
            engine.runFrame(frame);
            EXPECT_EQ(engine::Input::touchCount(), 0);
        }
        input.setTouchSource(nullptr);
    }
}

// Catches a driver whose touches depend on anything but the scene and the
// seed: two runs of the same scene with the same seed give the same touches.
TEST_F(AutoplayDriverTest, SameSeedSameTouches)
{
    const auto touchesOf = [&](std::uint32_t seed) {
        world().destroyAllExceptKept();
        engine::Input::reset();
        makeManager(false);
        makeRider();
        borders(3.0f);
        place<PickedPizza>("pizza1", {-1.5f, 0.2f, 10.0f}, {0.6f, 0.2f, 0.6f});
        place<PickedPizza>("pizza2", {1.5f, 0.2f, 20.0f}, {0.6f, 0.2f, 0.6f});
        place<RoadBlockTrigger>("block", {0.0f, 0.5f, 30.0f}, {2.0f, 1.0f, 1.0f});
        AutoplayDriver driver(world(), seed);
        input.setTouchSource(&driver);
        std::vector<std::string> seen;
        for (int i = 0; i < 300; ++i) {
            engine.runFrame(frame);
            if (engine::Input::touchCount() > 0 && engine::Input::getTouch(0).phase == engine::TouchPhase::Began)
                manager->isGameStart = true;
            for (const engine::Touch& t : engine::Input::touches())
                seen.push_back(std::to_string(i) + " " + engine::touchPhaseName(t.phase) + " " +
                               std::to_string(t.position.x) + " " + std::to_string(t.position.y));
        }
        input.setTouchSource(nullptr);
        return seen;
    };
    const auto first = touchesOf(7);
    EXPECT_EQ(touchesOf(7), first);
    EXPECT_FALSE(first.empty());
}

} // namespace
