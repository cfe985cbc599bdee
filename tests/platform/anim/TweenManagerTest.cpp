#include "platform/anim/Colourable.h"
#include "platform/anim/TweenManager.h"
#include "platform/anim/Tweens.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Ease;
using engine::Tweens;

// A component with a colour, as an image or a text would have.
class Fader : public engine::Component, public engine::Colourable {
public:
    glm::vec4 colour() const override { return colour_; }
    void setColour(const glm::vec4& colour) override { colour_ = colour; }

private:
    glm::vec4 colour_{0.2f, 0.4f, 0.6f, 1.0f};
};

// A real engine with a tween manager as one of its systems. Frames are
// 1/8 s so that times add up exactly.
class TweenManagerTest : public ::testing::Test {
protected:
    static constexpr float frame = 0.125f;

    TweenManagerTest()
    {
        engine_.addSystem(tweens_);
        engine_.setSceneBuilder([](const std::string&) { return true; });
    }

    void runFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            engine_.runFrame(frame);
    }

    engine::SceneObject& object(const std::string& name, engine::SceneObject* parent = nullptr)
    {
        return engine_.world().createObject(name, parent);
    }

    // Systems outlive the engine, as in the game.
    engine::TweenManager tweens_;
    engine::Engine engine_;
};

struct PropertyCase {
    const char* name;
    // Starts a one-second linear tween on `target` (which sits under a
    // parent at x = 100, scale 2) and returns a reader of the value, which
    // goes from 0 to 8.
    std::function<std::function<float()>(engine::SceneObject& target, engine::Component& fader)> start;
};

// Catches a property written to the wrong place (world against local, the
// wrong axis, the other colour channels), or interpolated wrongly.
TEST_F(TweenManagerTest, EachPropertyMovesFromStartToTarget)
{
    const std::vector<PropertyCase> cases{
        {"world position",
         [](engine::SceneObject& t, engine::Component&) {
             t.transform().setPosition({0, 0, 0});
             Tweens::moveTo(t.transform(), {8, 0, 0}, 1.0f).setEase(Ease::Linear);
             return std::function<float()>([&t] { return t.transform().position().x; });
         }},
        {"local position",
         [](engine::SceneObject& t, engine::Component&) {
             Tweens::moveLocalTo(t.transform(), {0, 0, 8}, 1.0f).setEase(Ease::Linear);
             return std::function<float()>([&t] { return t.transform().localPosition().z; });
         }},
        {"world y",
         [](engine::SceneObject& t, engine::Component&) {
             t.transform().setPosition({0, 0, 0});
             Tweens::moveAxisTo(t.transform(), 1, 8.0f, 1.0f).setEase(Ease::Linear);
             return std::function<float()>([&t] { return t.transform().position().y; });
         }},
        {"local x",
         [](engine::SceneObject& t, engine::Component&) {
             Tweens::moveLocalAxisTo(t.transform(), 0, 8.0f, 1.0f).setEase(Ease::Linear);
             return std::function<float()>([&t] { return t.transform().localPosition().x; });
         }},
        {"scale",
         [](engine::SceneObject& t, engine::Component&) {
             t.transform().setLocalScale(glm::vec3(0.0f));
             Tweens::scaleTo(t.transform(), glm::vec3(8.0f), 1.0f).setEase(Ease::Linear);
             return std::function<float()>([&t] { return t.transform().localScale().y; });
         }},
        {"alpha",
         [](engine::SceneObject&, engine::Component& fader) {
             auto& colourable = dynamic_cast<Fader&>(fader);
             colourable.setColour({0.2f, 0.4f, 0.6f, 0.0f});
             Tweens::alphaTo(fader, 1.0f, 1.0f).setEase(Ease::Linear);
             return std::function<float()>([&colourable] { return colourable.colour().a * 8.0f; });
         }},
        {"float",
         [](engine::SceneObject&, engine::Component& owner) {
             auto value = std::make_shared<float>(-1.0f);
             Tweens::floatTo(
                 0.0f, 8.0f, 1.0f, [value](float v) { *value = v; }, &owner)
                 .setEase(Ease::Linear);
             return std::function<float()>([value] { return *value; });
         }},
    };
    for (const PropertyCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneObject& parent = object("parent");
        parent.transform().setPosition({100, 0, 0});
        parent.transform().setLocalScale(glm::vec3(2.0f));
        engine::SceneObject& target = object("target", &parent);
        auto* fader = target.addComponent<Fader>();
        const std::function<float()> read = c.start(target, *fader);
        const glm::vec3 positionBefore = target.transform().position();

        runFrames(4);
        EXPECT_NEAR(read(), 4.0f, 1e-4f);
        runFrames(4);
        EXPECT_NEAR(read(), 8.0f, 1e-4f);
        runFrames(2);
        EXPECT_NEAR(read(), 8.0f, 1e-4f) << "it stops at its target";
        EXPECT_EQ(tweens_.activeCount(), 0u);
        if (std::string(c.name) == "alpha") {
            EXPECT_EQ(glm::vec3(fader->colour()), glm::vec3(0.2f, 0.4f, 0.6f)) << "only alpha changes";
        }
        if (std::string(c.name) == "world y") {
            EXPECT_NEAR(target.transform().position().x, positionBefore.x, 1e-4f) << "the other axes stay";
            EXPECT_NEAR(target.transform().position().z, positionBefore.z, 1e-4f) << "the other axes stay";
        }
        engine_.world().destroyImmediate(parent);
    }
}

// Catches an axis tween that writes all three axes, undoing movement made
// by others while it runs.
TEST_F(TweenManagerTest, AxisTweenLeavesTheOtherAxesAlone)
{
    engine::SceneObject& target = object("target");
    Tweens::moveAxisTo(target.transform(), 1, 8.0f, 1.0f).setEase(Ease::Linear);
    runFrames(2);
    target.transform().setPosition({5, target.transform().position().y, -3});
    runFrames(2);
    EXPECT_NEAR(target.transform().position().x, 5.0f, 1e-5f);
    EXPECT_NEAR(target.transform().position().y, 4.0f, 1e-5f);
    EXPECT_NEAR(target.transform().position().z, -3.0f, 1e-5f);
}

// Catches a default ease other than quadratic ease-out.
TEST_F(TweenManagerTest, EasesOutQuadraticallyUnlessToldOtherwise)
{
    engine::SceneObject& target = object("target");
    Tweens::moveLocalAxisTo(target.transform(), 0, 1.0f, 1.0f);
    runFrames(4);
    EXPECT_NEAR(target.transform().localPosition().x, 0.75f, 1e-5f);
}

// Catches a delay that is ignored or overshot, and a start value read when
// the tween was made rather than when it starts moving.
TEST_F(TweenManagerTest, DelayWaitsAndTheStartValueIsReadAfterIt)
{
    engine::SceneObject& target = object("target");
    Tweens::moveLocalAxisTo(target.transform(), 0, 10.0f, 1.0f).setEase(Ease::Linear).setDelay(0.5f);
    runFrames(2);
    EXPECT_EQ(target.transform().localPosition().x, 0.0f);
    target.transform().setLocalPosition({4, 0, 0});
    runFrames(2); // the delay ends exactly at the end of this frame
    EXPECT_NEAR(target.transform().localPosition().x, 4.0f, 1e-5f);
    runFrames(4);
    EXPECT_NEAR(target.transform().localPosition().x, 7.0f, 1e-5f);
    runFrames(4);
    EXPECT_NEAR(target.transform().localPosition().x, 10.0f, 1e-5f);
}

// Catches a completion callback that runs early, twice, or not at all, and
// a tween that stays active after it.
TEST_F(TweenManagerTest, CompletionRunsOnceAtTheEnd)
{
    engine::SceneObject& target = object("target");
    int completions = 0;
    float xAtCompletion = -1.0f;
    engine::Tween tween = Tweens::moveLocalAxisTo(target.transform(), 0, 2.0f, 0.5f).onComplete([&] {
        ++completions;
        xAtCompletion = target.transform().localPosition().x;
    });
    EXPECT_TRUE(tween.isActive());
    runFrames(3);
    EXPECT_EQ(completions, 0);
    runFrames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(xAtCompletion, 2.0f, 1e-5f) << "the target is reached before the callback";
    EXPECT_FALSE(tween.isActive());
    runFrames(3);
    tween.kill(true);
    EXPECT_EQ(completions, 1);
}

// Catches tweens started from a completion (a chain, as a bouncing object
// makes) being lost or run in the frame that started them.
TEST_F(TweenManagerTest, TweensStartedFromACompletionRun)
{
    engine::SceneObject& target = object("target");
    int legs = 0;
    std::function<void()> next = [&] {
        if (++legs < 4)
            Tweens::moveLocalAxisTo(target.transform(), 0, legs % 2 ? 0.0f : 1.0f, 0.25f).onComplete(next);
    };
    Tweens::moveLocalAxisTo(target.transform(), 0, 1.0f, 0.25f).onComplete(next);
    runFrames(2);
    EXPECT_EQ(legs, 1);
    runFrames(6);
    EXPECT_EQ(legs, 4);
    EXPECT_EQ(tweens_.activeCount(), 0u);
}

// Catches the unscaled option being ignored, or scaled tweens moving while
// the game is paused.
TEST_F(TweenManagerTest, UnscaledTweensRunWhileTimeIsStopped)
{
    engine::SceneObject& paused = object("paused");
    engine::SceneObject& free = object("free");
    Tweens::moveLocalAxisTo(paused.transform(), 0, 1.0f, 1.0f).setEase(Ease::Linear);
    Tweens::moveLocalAxisTo(free.transform(), 0, 1.0f, 1.0f).setEase(Ease::Linear).setUnscaled().setDelay(0.25f);
    engine::Time::setTimeScale(0.0f);
    runFrames(6);
    engine::Time::setTimeScale(1.0f);
    EXPECT_EQ(paused.transform().localPosition().x, 0.0f);
    EXPECT_NEAR(free.transform().localPosition().x, 0.5f, 1e-5f);
}

// Catches a tween that keeps writing to, or completes on, a target that
// has been destroyed: objects, colour components and float owners alike.
TEST_F(TweenManagerTest, DestroyingTheTargetKillsItsTweensWithoutCompletion)
{
    engine::SceneObject& moved = object("moved");
    engine::SceneObject& faded = object("faded");
    auto* fader = faded.addComponent<Fader>();
    engine::SceneObject& owner = object("owner");
    auto* ownerComponent = owner.addComponent<Fader>();
    int completions = 0;
    int setterCalls = 0;
    Tweens::moveLocalAxisTo(moved.transform(), 0, 1.0f, 1.0f).onComplete([&] { ++completions; });
    Tweens::alphaTo(*fader, 0.0f, 1.0f).onComplete([&] { ++completions; });
    Tweens::floatTo(
        0.0f, 1.0f, 1.0f, [&](float) { ++setterCalls; }, ownerComponent)
        .onComplete([&] { ++completions; });
    runFrames(2);
    ASSERT_EQ(tweens_.activeCount(), 3u);
    const int callsBefore = setterCalls;

    engine_.world().destroy(moved);
    engine_.world().destroy(*fader);
    engine_.world().destroy(owner);
    runFrames(10);
    EXPECT_EQ(tweens_.activeCount(), 0u);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(setterCalls, callsBefore);
}

// Catches a completion that calls into a destroyed component: the tween's
// target object lives on, but the component that owns the tween is gone.
TEST_F(TweenManagerTest, DestroyingTheOwnerDropsTheTweenWithoutCompletion)
{
    engine::SceneObject& moved = object("moved");
    auto* owner = moved.addComponent<Fader>();
    int completions = 0;
    Tweens::scaleTo(moved.transform(), glm::vec3(2.0f), 1.0f).setOwner(*owner).onComplete([&] { ++completions; });
    Tweens::moveLocalTo(moved.transform(), glm::vec3(1.0f), 1.0f).onComplete([&] { ++completions; });
    runFrames(2);
    engine_.world().destroy(*owner);
    runFrames(10);
    EXPECT_EQ(completions, 1) << "only the tween without an owner completes";
    EXPECT_LT(moved.transform().localScale().x, 2.0f);
}

// Catches killTweensOf missing some of the target's tweens or stopping
// those of another target.
TEST_F(TweenManagerTest, KillTweensOfStopsOnlyThatTarget)
{
    engine::SceneObject& target = object("target");
    engine::SceneObject& other = object("other");
    auto* fader = target.addComponent<Fader>();
    Tweens::moveLocalAxisTo(target.transform(), 0, 1.0f, 1.0f);
    Tweens::scaleTo(target.transform(), glm::vec3(2.0f), 1.0f);
    Tweens::alphaTo(*fader, 0.0f, 1.0f);
    Tweens::moveLocalAxisTo(other.transform(), 0, 1.0f, 1.0f).setEase(Ease::Linear);
    EXPECT_EQ(Tweens::killTweensOf(target.transform()), 2);
    EXPECT_EQ(Tweens::killTweensOf(*fader), 1);
    runFrames(4);
    EXPECT_EQ(target.transform().localPosition().x, 0.0f);
    EXPECT_EQ(target.transform().localScale(), glm::vec3(1.0f));
    EXPECT_EQ(fader->colour().a, 1.0f);
    EXPECT_NEAR(other.transform().localPosition().x, 0.5f, 1e-5f);
}

// Catches kill(true) not reaching the end or not calling back, and plain
// kill() calling back.
TEST_F(TweenManagerTest, KillStopsAndKillWithCompleteFinishes)
{
    engine::SceneObject& stopped = object("stopped");
    engine::SceneObject& finished = object("finished");
    int stoppedCompletions = 0;
    int finishedCompletions = 0;
    engine::Tween stop =
        Tweens::moveLocalAxisTo(stopped.transform(), 0, 1.0f, 1.0f).setEase(Ease::Linear).onComplete([&] {
            ++stoppedCompletions;
        });
    engine::Tween finish =
        Tweens::moveLocalAxisTo(finished.transform(), 0, 1.0f, 1.0f).onComplete([&] { ++finishedCompletions; });
    runFrames(2);
    stop.kill();
    finish.kill(true);
    EXPECT_EQ(finished.transform().localPosition().x, 1.0f);
    EXPECT_EQ(finishedCompletions, 1);
    runFrames(10);
    EXPECT_NEAR(stopped.transform().localPosition().x, 0.25f, 1e-5f);
    EXPECT_EQ(stoppedCompletions, 0);
    EXPECT_EQ(finishedCompletions, 1);
}

// Catches a float tween without an owner outliving the scene it was made
// in and calling into objects of a scene that is gone.
TEST_F(TweenManagerTest, SceneLoadEndsFloatTweensWithoutAnOwner)
{
    engine::SceneObject& kept = object("kept");
    engine_.world().keepAcrossLoads(kept);
    int calls = 0;
    engine::Tween ownerless = Tweens::floatTo(0.0f, 1.0f, 1.0f, [&](float) { ++calls; });
    engine::Tween onKept = Tweens::moveLocalAxisTo(kept.transform(), 0, 1.0f, 1.0f);
    runFrames(1);
    ASSERT_EQ(calls, 1);
    engine_.loadSceneNow("Next");
    runFrames(2);
    EXPECT_FALSE(ownerless.isActive());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onKept.isActive()) << "tweens of objects kept across loads go on";
}

// Catches an exception from a completion or a float tween's setter escaping
// the frame, or stopping the other tweens of that frame.
TEST_F(TweenManagerTest, AThrowingCompletionOrSetterIsLoggedAndTheOthersGoOn)
{
    engine::SceneObject& target = object("target");
    LogCapture log;
    int laterCompletions = 0;
    float lastValue = -1.0f;
    Tweens::moveLocalAxisTo(target.transform(), 0, 2.0f, 0.25f).onComplete([] { throw std::runtime_error("spilt"); });
    Tweens::floatTo(0.0f, 1.0f, 0.25f, [](float) { throw std::runtime_error("stuck"); });
    Tweens::floatTo(0.0f, 4.0f, 0.25f, [&](float v) { lastValue = v; }).onComplete([&] { ++laterCompletions; });

    EXPECT_NO_THROW(runFrames(2));

    EXPECT_EQ(laterCompletions, 1);
    EXPECT_FLOAT_EQ(lastValue, 4.0f);
    EXPECT_NEAR(target.transform().localPosition().x, 2.0f, 1e-5f);
    const auto exceptions = log.of(engine::LogLevel::Exception);
    ASSERT_EQ(exceptions.size(), 3u) << "the setter throws in both frames, the completion once";
    EXPECT_THAT(exceptions[0], ::testing::HasSubstr("the setter of a float tween threw std::runtime_error: stuck"));
    EXPECT_THAT(exceptions[1],
                ::testing::HasSubstr("the completion of a tween of 'target' threw std::runtime_error: spilt"));
    EXPECT_EQ(tweens_.activeCount(), 0u);
}

} // namespace
