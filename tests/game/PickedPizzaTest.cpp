#include "game/MyEvent.h"

#include "PlayerScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using player_test::PlayerScene;
using track_test::step;

// Hears CheckPickUp for as long as it lives.
struct PickUpListener {
    std::vector<std::pair<engine::Collider*, engine::Transform*>> heard;
    PickUpListener() { MyEvent::AddListener(EventId::CheckPickUp, this, &PickUpListener::pickUp); }
    ~PickUpListener() { MyEvent::RemoveListener(EventId::CheckPickUp, this, &PickUpListener::pickUp); }
    PickUpListener(const PickUpListener&) = delete;
    PickUpListener& operator=(const PickUpListener&) = delete;
    void pickUp(engine::Collider* other, engine::Transform* pizza) { heard.emplace_back(other, pizza); }
};

class PickedPizzaTest : public PlayerScene {
protected:
    std::vector<engine::SceneObject*> points;

    // Two tables of two points each: the first at z 100 rising `firstUp`,
    // the second at z 110 rising 20. Tables stay inactive: only their
    // distances are read here.
    void tables(float firstUp = 50.0f)
    {
        const float ups[] = {firstUp, 20.0f};
        for (int t = 0; t < 2; ++t) {
            engine::SceneObject& table = world().createObject("table" + std::to_string(t));
            table.setActive(false);
            table.transform().setPosition({0, 0, 100.0f + 10.0f * static_cast<float>(t)});
            table.addComponent<ResultTable>()->mUpDistance = ups[t];
            for (int p = 0; p < 2; ++p) {
                engine::SceneObject& point = world().createObject("point", &table);
                point.transform().setLocalPosition({p == 0 ? -1.0f : 1.0f, 0.5f, 0});
                points.push_back(&point);
                level->mTablePizzaPointLs.push_back(point.transform().position());
                level->mTablePizzaPointTfLs.emplace_back(point);
            }
        }
    }

    glm::vec3 point(int i) const { return level->mTablePizzaPointLs[static_cast<std::size_t>(i)]; }

    // A player carrying `count` pizzas, past the end line, with its drift
    // just ended (the pizzas have left the stack).
    Player& delivering(int count)
    {
        engine::SceneObject& driftEnd = world().createObject("driftEnd");
        driftEnd.transform().setPosition({0, 0, 60});
        level->mDriftEndTf = driftEnd;
        Player& player = makePlayer({0, 0, 50});
        player.mDriftTime = 0.1f;
        run();
        stack(player, count);
        run();
        player.reachEndPoint();
        while (player.mIsBeginDrift)
            run();
        return player;
    }

    std::size_t blasts(int index) const
    {
        return traceLines("\"id\":\"ShowBlast\",\"args\":[" + std::to_string(index) + "]").size();
    }
};

// Catches a pizza that reports nothing, reports another collider or its
// own, or carries another transform than its own.
TEST_F(PickedPizzaTest, ATouchingColliderIsReportedWithThePizzasTransform)
{
    engine::SceneObject& pizza = makePizza("pizza", {0, 0, 0});
    engine::SceneObject& body = rider("body", {0, 0, -2}, {0, 0, 10});
    PickUpListener listener;
    run(20);
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].first, body.getComponent<engine::BoxCollider>());
    EXPECT_EQ(listener.heard[0].second, &pizza.transform());
}

// Catches resetAngles turning the pizza in world space when asked for its
// local angles, or in local space when asked for the delivery area's.
TEST_F(PickedPizzaTest, ResetAnglesSetsLocalZeroOrTheDeliveryAreasWorldAngles)
{
    engine::SceneObject& area = world().createObject("area");
    area.transform().setEulerAngles({0, 45, 0});
    engine::SceneObject& follow = world().createObject("follow", &area);
    level->mEndFollowPoint = follow;
    engine::SceneObject& parent = world().createObject("parent");
    parent.transform().setEulerAngles({0, 30, 0});
    engine::SceneObject& pizza = makePizza("pizza", {0, 0, 0}, &parent);
    pizza.transform().setLocalEulerAngles({10, 20, 30});
    auto* picked = pizza.getComponent<PickedPizza>();
    picked->resetAngles(false);
    EXPECT_NEAR(glm::length(pizza.transform().localEulerAngles()), 0.0f, 1e-3f);
    EXPECT_NEAR(pizza.transform().eulerAngles().y, 30.0f, 1e-3f);
    picked->resetAngles(true);
    EXPECT_NEAR(pizza.transform().eulerAngles().y, 45.0f, 1e-3f);
}

// Catches directly shown pizzas that fly, flying pizzas that do not rise at
// base × (index + 1) along their own axes or do not wait 100 above their
// points, a directly shown pizza placed before its timer or without the
// table's rise, a descent that snaps at the wrong height, a landing without
// its animator or its ShowBlast, and drops for indices not carried that do
// anything.
TEST_F(PickedPizzaTest, TheDeliveryTimelineWithTwoDirectlyShownPizzas)
{
    tables();
    level->mDirectorShowPizzaCount = 2;
    level->mDirectorShowPizzaTime = 1.5f;
    Player& player = delivering(4);
    ASSERT_EQ(player.mPizzaLs.size(), 4u);
    std::vector<glm::vec3> released;
    for (const auto& pizza : player.mPizzaLs)
        released.push_back(pizza->transform().position());

    run(5);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(player.mPizzaLs[static_cast<std::size_t>(i)]->mIsFlyToUp);
        EXPECT_EQ(player.mPizzaLs[static_cast<std::size_t>(i)]->transform().position(),
                  released[static_cast<std::size_t>(i)])
            << "pizza " << i << " stays where the stack left it";
    }
    // Pizza 2 flies at 3 × 3 units/s along (0, 1, 1): 5 steps since release.
    const glm::vec3 flown = player.mPizzaLs[2]->transform().position() - released[2];
    EXPECT_NEAR(flown.y, 9.0f * step * 5, 1e-3f);
    EXPECT_NEAR(flown.z, 9.0f * step * 5, 1e-3f);
    EXPECT_NEAR(player.mPizzaLs[3]->mFlyToUpSpeed, 12.0f, 1e-6f);

    run(100);
    for (int i = 2; i < 4; ++i) {
        EXPECT_FALSE(player.mPizzaLs[static_cast<std::size_t>(i)]->mIsFlyToUp);
        EXPECT_EQ(player.mPizzaLs[static_cast<std::size_t>(i)]->transform().position(),
                  point(i) + glm::vec3(0, 100, 0));
    }

    player.dropPizzaToTable(7);
    player.dropPizzaToTable(-1);
    player.dropPizzaToTable(0);
    PickedPizza& shown = *player.mPizzaLs[0];
    EXPECT_EQ(shown.transform().position(), point(0) + glm::vec3(0, 1000, 0)) << "out of sight";
    run(70);
    EXPECT_EQ(blasts(0), 0u);
    run(10);
    EXPECT_EQ(shown.transform().position(), point(0) + glm::vec3(0, 50, 0));
    EXPECT_TRUE(shown.sceneObject().findChild("pisa 1")->getComponent<engine::Animator>()->enabled());
    EXPECT_EQ(blasts(0), 1u);

    player.dropPizzaToTable(3);
    PickedPizza& flying = *player.mPizzaLs[3];
    int steps = 0;
    float lastY = flying.transform().position().y;
    while (flying.mIsFlytoPoint && steps < 200) {
        run();
        ++steps;
        if (flying.mIsFlytoPoint) {
            EXPECT_NEAR(lastY - flying.transform().position().y, 30.0f * step, 1e-3f);
            EXPECT_GE(flying.transform().position().y, 51.0f + point(3).y);
        }
        lastY = flying.transform().position().y;
    }
    // From 100.5 down to below 51.5 at 0.6 a step.
    EXPECT_EQ(steps, 82);
    EXPECT_EQ(flying.transform().position(), point(3) + glm::vec3(0, 50, 0)) << "raised by the first table's rise";
    EXPECT_EQ(blasts(3), 1u);
    EXPECT_EQ(blasts(7), 0u);
    EXPECT_FALSE(player.mPizzaLs[1]->sceneObject().findChild("pisa 1")->getComponent<engine::Animator>()->enabled());
}

// Catches a drop that lets a first phase still running carry on, or that
// starts the descent from where the pizza was instead of 100 above its point.
TEST_F(PickedPizzaTest, ADropDuringTheFirstPhaseCutsItShort)
{
    tables();
    level->mDirectorShowPizzaCount = 0;
    Player& player = delivering(2);
    run(10);
    PickedPizza& pizza = *player.mPizzaLs[1];
    ASSERT_TRUE(pizza.mIsFlyToUp);
    player.dropPizzaToTable(1);
    EXPECT_FALSE(pizza.mIsFlyToUp);
    EXPECT_EQ(pizza.transform().position(), point(1) + glm::vec3(0, 100, 0));
    run();
    EXPECT_NEAR(pizza.transform().position().y, point(1).y + 100.0f - 30.0f * step, 1e-3f);
    EXPECT_NEAR(pizza.transform().position().z, point(1).z, 1e-4f);
}

// Catches a gliding pizza that still jumps (to above its point when its
// first phase ends, or when its drop comes), moves in jerks, skims straight
// over the tables instead of coming down onto its own, or lands anywhere but
// on its point raised by the first table's rise, or after another time than
// its glide's: one pizza dropped after its first phase, one during it.
TEST_F(PickedPizzaTest, AGlidingPizzaFlowsFromWhereItIsOntoItsPoint)
{
    tables();
    level->mDirectorShowPizzaCount = 0;
    Player& player = delivering(2);
    const float glideTime = 0.5f;
    const float arc = 2.0f;
    for (const auto& pizza : player.mPizzaLs) {
        pizza->mGlideTime = glideTime;
        pizza->mGlideArc = arc;
    }
    PickedPizza& early = *player.mPizzaLs[0];
    PickedPizza& late = *player.mPizzaLs[1];
    const float lateStep = late.mFlyToUpSpeed * step;
    run(10);
    ASSERT_TRUE(early.mIsFlyToUp);
    const glm::vec3 cutShort = early.transform().position();
    player.dropPizzaToTable(0);
    EXPECT_FALSE(early.mIsFlyToUp);
    EXPECT_EQ(early.transform().position(), cutShort) << "a drop in the first phase glides from where it is";

    for (int steps = 0; late.mIsFlyToUp && steps < 200; ++steps) {
        const glm::vec3 before = late.transform().position();
        run();
        EXPECT_LE(glm::distance(late.transform().position(), before), lateStep * 1.5f * 1.001f);
    }
    ASSERT_FALSE(late.mIsFlyToUp);
    const glm::vec3 hover = late.transform().position();
    run(5);
    EXPECT_EQ(late.transform().position(), hover) << "it waits where it rose";

    player.dropPizzaToTable(1);
    EXPECT_EQ(late.transform().position(), hover) << "no jump when the drop comes";
    const glm::vec3 landing = point(1) + glm::vec3(0, 50, 0);
    // Smoothstep's fastest is 1.5 times the mean speed; the arc adds its climb.
    const float fastest = (1.5f * glm::distance(hover, landing) + 4.0f * arc) / glideTime * step;
    // How far above the straight line from hover to landing, at the same
    // share of the way across the ground.
    const auto xz = [](glm::vec3 v) { return glm::vec2(v.x, v.z); };
    const auto aboveTheLine = [&](glm::vec3 at) {
        const float across = glm::distance(xz(at), xz(hover)) / glm::distance(xz(landing), xz(hover));
        return at.y - glm::mix(hover.y, landing.y, across);
    };
    int steps = 0;
    float highest = 0.0f;
    std::vector<float> groundSteps;
    while (late.mIsFlytoPoint && steps < 200) {
        const glm::vec3 before = late.transform().position();
        run();
        ++steps;
        EXPECT_LE(glm::distance(late.transform().position(), before), fastest * 1.001f) << steps;
        highest = std::max(highest, aboveTheLine(late.transform().position()));
        groundSteps.push_back(glm::distance(xz(late.transform().position()), xz(before)));
    }
    // Eased: it sets off and arrives slowly over the ground.
    ASSERT_GE(groundSteps.size(), 2u);
    const float meanGroundStep = glm::distance(xz(landing), xz(hover)) / static_cast<float>(groundSteps.size());
    EXPECT_LT(groundSteps.front(), 0.2f * meanGroundStep);
    EXPECT_LT(groundSteps.back(), 0.2f * meanGroundStep);
    EXPECT_GT(highest, 0.9f * arc) << "it bows up over the way";
    EXPECT_LT(highest, 1.1f * arc);
    EXPECT_NEAR(static_cast<float>(steps) * step, glideTime, step * 1.01f);
    EXPECT_EQ(late.transform().position(), landing);
    EXPECT_EQ(blasts(1), 1u);
    EXPECT_EQ(early.transform().position(), point(0) + glm::vec3(0, 50, 0));
    EXPECT_EQ(blasts(0), 1u);
}

// Catches pizzas beyond the table points left hanging above the world
// origin: they fly their first phase like the others and are then put away.
TEST_F(PickedPizzaTest, PizzasBeyondTheTablePointsArePutAwayAfterTheirFirstPhase)
{
    struct Case {
        int directlyShown;
    };
    for (const Case c : {Case{0}, Case{6}}) {
        SCOPED_TRACE(c.directlyShown);
        reset();
        points.clear();
        tables();
        level->mDirectorShowPizzaCount = c.directlyShown;
        Player& player = delivering(6);
        PickedPizza& extra = *player.mPizzaLs[5];
        const glm::vec3 released = extra.transform().position();
        run(2);
        if (c.directlyShown == 0) {
            EXPECT_TRUE(extra.sceneObject().activeSelf());
            EXPECT_GT(extra.transform().position().y, released.y) << "it flies like the others";
            run(110);
        }
        EXPECT_FALSE(extra.sceneObject().activeSelf());
        EXPECT_NE(extra.transform().position(), glm::vec3(0, 100, 0));
        EXPECT_TRUE(player.mPizzaLs[3]->sceneObject().activeSelf()) << "pizzas with a point stay";
        player.dropPizzaToTable(5);
        run(200);
        EXPECT_FALSE(extra.sceneObject().activeSelf());
        EXPECT_EQ(blasts(5), 0u);
    }
}

} // namespace
