#include "PlayerScene.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using player_test::PlayerScene;
using track_test::step;

class ResultTableTest : public PlayerScene {
protected:
    // A table 50 below where it should stand, as a level template holds it:
    // inactive, with its two confetti points, an animator of its own, one on
    // a child and one on a child that is switched off.
    engine::SceneObject& table(bool withFireworks = true)
    {
        engine::SceneObject& t = world().createObject("table");
        t.setActive(false);
        t.transform().setPosition({2, -50, 100});
        t.addComponent<engine::Animator>();
        t.addComponent<ResultTable>();
        if (withFireworks) {
            world().createObject("firework1", &t).transform().setLocalPosition({1, 2, 0});
            world().createObject("firework2", &t).transform().setLocalPosition({-1, 2, 0});
        }
        world().createObject("cloth", &t).addComponent<engine::Animator>();
        engine::SceneObject& off = world().createObject("off", &t);
        off.addComponent<engine::Animator>();
        off.setActive(false);
        return t;
    }
};

// Catches a start hook that measures the rise from the wrong place, misses
// the animators of its children (or takes those of inactive ones), leaves
// them playing, or reads the confetti points from the wrong children.
TEST_F(ResultTableTest, TheStartHookMeasuresTheRiseCollectsAnimatorsAndConfettiPoints)
{
    engine::SceneObject& t = table();
    t.setActive(true);
    run();
    auto* rt = t.getComponent<ResultTable>();
    EXPECT_EQ(rt->mUpToPos, glm::vec3(2, 0, 100));
    ASSERT_EQ(rt->mAnimatros.size(), 2u);
    EXPECT_FALSE(t.getComponent<engine::Animator>()->enabled());
    EXPECT_FALSE(t.findChild("cloth")->getComponent<engine::Animator>()->enabled());
    EXPECT_TRUE(t.findChild("off")->getComponent<engine::Animator>()->enabled());
    const auto blast = rt->getBlastPos();
    EXPECT_EQ(blast[0], glm::vec3(3, -48, 100));
    EXPECT_EQ(blast[1], glm::vec3(1, -48, 100));

    world().destroyImmediate(*t.findChild("cloth"));
    rt->enableAllAnimator(true);
    EXPECT_TRUE(t.getComponent<engine::Animator>()->enabled()) << "a destroyed animator is skipped";
}

// Catches a table with a confetti point missing that says nothing about it.
TEST_F(ResultTableTest, AMissingConfettiPointIsReportedWithTheTablesName)
{
    LogCapture log;
    engine::SceneObject& t = table(false);
    t.setActive(true);
    run();
    const auto warnings = log.of(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("table"), std::string::npos);
    EXPECT_NE(warnings[1].find("firework2"), std::string::npos);
}

// Catches a rise at the wrong speed, one that stops short of its target or
// runs on past it, and a final position off mUpToPos.
TEST_F(ResultTableTest, TheTableRisesAtItsSpeedThenSnapsOntoItsTarget)
{
    engine::SceneObject& t = table();
    t.setActive(true);
    run();
    auto* rt = t.getComponent<ResultTable>();
    rt->setIsBeginUp(true);
    int steps = 0;
    float lastY = t.transform().position().y;
    while (rt->IsBeginUp() && steps < 300) {
        run();
        ++steps;
        if (rt->IsBeginUp()) {
            EXPECT_NEAR(t.transform().position().y - lastY, 20.0f * step, 1e-3f);
            lastY = t.transform().position().y;
        }
    }
    // 50.5 at 0.4 a step: the 127th passes it.
    EXPECT_EQ(steps, 127);
    EXPECT_EQ(t.transform().position(), rt->mUpToPos);
    run(10);
    EXPECT_EQ(t.transform().position(), rt->mUpToPos) << "at rest";
}

} // namespace
