#include "platform/anim/AnimComponents.h"
#include "support/TempFolder.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"
#include "platform/resources/SceneLoader.h"
#include "platform/resources/Template.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::Animator;

// The rider's states as a template would give them: each clip holds one
// pose so the state can be read back from the transform.
const char* const riderDefinition = "param isDrift; param isDead;"
                                    "clip run loop; key 0 pos 0 0 0;"
                                    "clip drift loop; key 0 pos 1 0 0;"
                                    "clip dead once; key 0 pos 2 0 0;"
                                    "transition any -> dead when isDead;"
                                    "transition run -> drift when isDrift;"
                                    "transition drift -> run when !isDrift";

// A real engine loop; frames are 1/8 s so that times add up exactly.
class AnimatorTest : public ::testing::Test {
protected:
    static constexpr float frame = 0.125f;

    AnimatorTest()
    {
        engine_.setSceneBuilder([](const std::string&) { return true; });
    }

    Animator& animatorOn(engine::SceneObject& object, const std::string& definition)
    {
        auto* animator = object.addComponent<Animator>();
        animator->setDefinition(definition);
        return *animator;
    }

    void runFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            engine_.runFrame(frame);
    }

    engine::Engine engine_;
};

struct ParameterStep {
    const char* parameter; // set before the frame; nullptr: none
    bool value;
    const char* state; // the state after the frame
};

struct TransitionCase {
    const char* name;
    std::vector<ParameterStep> steps;
};

std::ostream& operator<<(std::ostream& out, const TransitionCase& c)
{
    return out << c.name;
}

class AnimatorTransitions : public AnimatorTest, public ::testing::WithParamInterface<TransitionCase> {};

// Catches transitions that ignore their conditions, fire from the wrong
// state, lose to a later rule, or leave the pose behind the state.
TEST_P(AnimatorTransitions, FollowTheBoolParameters)
{
    auto& rider = engine_.world().createObject("rider");
    Animator& animator = animatorOn(rider, riderDefinition);
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const ParameterStep& step = GetParam().steps[i];
        if (step.parameter)
            animator.setBool(step.parameter, step.value);
        runFrames(1);
        EXPECT_EQ(animator.currentState(), step.state) << "step " << i;
        const float expectedX = std::string(step.state) == "run"     ? 0.0f
                                : std::string(step.state) == "drift" ? 1.0f
                                                                     : 2.0f;
        EXPECT_FLOAT_EQ(rider.transform().localPosition().x, expectedX) << "step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rider, AnimatorTransitions,
    ::testing::Values(
        TransitionCase{"StartsInTheFirstClip", {{nullptr, false, "run"}, {nullptr, false, "run"}}},
        TransitionCase{"DriftAndBack",
                       {{nullptr, false, "run"},
                        {"isDrift", true, "drift"},
                        {nullptr, false, "drift"},
                        {"isDrift", false, "run"}}},
        TransitionCase{"DeadFromAnyState",
                       {{"isDrift", true, "drift"}, {"isDead", true, "dead"}, {"isDrift", false, "dead"}}},
        TransitionCase{"DeadWinsWhenBothAreSet", {{"isDead", true, "dead"}}},
        TransitionCase{"AnyDoesNotRestartItsOwnTarget", {{"isDead", true, "dead"}, {nullptr, false, "dead"}}}),
    [](const ::testing::TestParamInfo<TransitionCase>& param) { return std::string(param.param.name); });

// Catches an animator that keeps animating (or snaps back) while disabled:
// it must hold its pose and its place in the clip, and carry on from there.
TEST_F(AnimatorTest, DisabledHoldsItsPoseAndPlace)
{
    auto& box = engine_.world().createObject("box");
    Animator& animator = animatorOn(box, "clip slide once; key 0 pos 0 0 0; key 1 pos 8 0 0");
    runFrames(2); // 0.25 s
    ASSERT_FLOAT_EQ(box.transform().localPosition().x, 2.0f);
    animator.setEnabled(false);
    runFrames(4);
    EXPECT_FLOAT_EQ(box.transform().localPosition().x, 2.0f);
    EXPECT_FLOAT_EQ(animator.stateTime(), 0.25f);
    animator.setEnabled(true);
    runFrames(1);
    EXPECT_FLOAT_EQ(box.transform().localPosition().x, 3.0f);
}

// Catches a disabled animator reacting to parameter changes: the
// transition waits until it runs again.
TEST_F(AnimatorTest, DisabledTakesNoTransitionUntilEnabled)
{
    auto& rider = engine_.world().createObject("rider");
    Animator& animator = animatorOn(rider, riderDefinition);
    runFrames(1);
    animator.setEnabled(false);
    animator.setBool("isDead", true);
    runFrames(3);
    EXPECT_EQ(animator.currentState(), "run");
    EXPECT_FLOAT_EQ(rider.transform().localPosition().x, 0.0f);
    animator.setEnabled(true);
    runFrames(1);
    EXPECT_EQ(animator.currentState(), "dead");
}

// Catches the landing bounce of a pizza being played (or its first pose
// forced) before the animator is first enabled, and a once clip that does
// not stop on its last key.
TEST_F(AnimatorTest, TemplateDisabledAnimatorPlaysOnceWhenEnabled)
{
    engine::registerAnimComponents();
    std::string error;
    auto pizza = engine::Template::parse(
        R"(<template><object name="pizza"><object name="pisa 1" scale="0.5 0.5 0.5">
             <component type="Animator" enabled="false"
                        definition="clip land once; key 0 scale 1 1 1; key 0.25 scale 1.5 0.5 1.5; key 0.5 scale 1 1 1"/>
           </object></object></template>)",
        "pizza.template", error);
    ASSERT_NE(pizza, nullptr) << error;
    engine::SceneObject* root = pizza->instantiate(engine_.world());
    engine::SceneObject* slice = root->find("pisa 1");
    ASSERT_NE(slice, nullptr);
    auto* animator = slice->getComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_FALSE(animator->enabled());
    runFrames(3);
    EXPECT_EQ(slice->transform().localScale(), glm::vec3(0.5f));

    animator->setEnabled(true);
    runFrames(2); // 0.25 s into the clip
    EXPECT_EQ(slice->transform().localScale(), glm::vec3(1.5f, 0.5f, 1.5f));
    runFrames(6);
    EXPECT_EQ(slice->transform().localScale(), glm::vec3(1.0f));
    EXPECT_TRUE(animator->isStateDone());
}

// Catches channels without keys being overwritten: game code moves the
// object while the animator turns it, and a track reaches a child by path.
TEST_F(AnimatorTest, LeavesUnkeyedChannelsAndAnimatesChildrenByPath)
{
    auto& rider = engine_.world().createObject("rider");
    auto& body = engine_.world().createObject("Body", &rider);
    animatorOn(rider, "clip lean loop; key 0 rot 0 0 0; track Body; key 0 pos 0 1 0; key 1 pos 0 3 0");
    runFrames(2);
    rider.transform().setLocalPosition({5, 0, 7});
    runFrames(2); // 0.5 s
    EXPECT_EQ(rider.transform().localPosition(), glm::vec3(5, 0, 7));
    EXPECT_FLOAT_EQ(body.transform().localPosition().y, 2.0f);
}

// Catches a track that keeps the object it first found: once that child is
// destroyed the track must move the child that now has its path (and none
// while there is none), and a child that appears after the clip started is
// moved from then on; each state's clip, and its rotations, are its own.
TEST_F(AnimatorTest, TracksFollowTheObjectTheirPathNamesNow)
{
    auto& rider = engine_.world().createObject("rider");
    animatorOn(rider, "param flip; clip lean loop; track Body; key 0 pos 0 1 0 rot 0 0 10;"
                      "clip flat loop; track Body; key 0 pos 0 2 0 rot 0 0 -10;"
                      "transition lean -> flat when flip");
    runFrames(1); // no Body yet: nothing to move, nothing fails
    auto* body = &engine_.world().createObject("Body", &rider);
    runFrames(1);
    EXPECT_FLOAT_EQ(body->transform().localPosition().y, 1.0f);
    engine_.world().destroyImmediate(*body);
    runFrames(1);
    body = &engine_.world().createObject("Body", &rider);
    runFrames(1);
    EXPECT_FLOAT_EQ(body->transform().localPosition().y, 1.0f) << "the new Body is moved";
    EXPECT_NEAR(body->transform().localEulerAngles().z, 10.0f, 1e-3f);
    rider.getComponent<Animator>()->setBool("flip", true);
    runFrames(1);
    EXPECT_EQ(rider.getComponent<Animator>()->currentState(), "flat");
    EXPECT_FLOAT_EQ(body->transform().localPosition().y, 2.0f);
    EXPECT_NEAR(body->transform().localEulerAngles().z, 350.0f, 1e-3f);
}

// Catches a loop that stops at its end or restarts off the beat.
TEST_F(AnimatorTest, LoopWrapsAround)
{
    auto& box = engine_.world().createObject("box");
    animatorOn(box, "clip spin loop; key 0 pos 0 0 0; key 0.5 pos 4 0 0");
    runFrames(5); // 0.625 s = 0.125 into the second lap
    EXPECT_FLOAT_EQ(box.transform().localPosition().x, 1.0f);
}

// Catches a blend that jumps to the new clip at once (or never gets there)
// and a "done" transition that fires before a once clip has finished.
TEST_F(AnimatorTest, BlendsIntoTheNextStateAndFollowsDone)
{
    auto& box = engine_.world().createObject("box");
    Animator& animator = animatorOn(box, "clip up once; key 0 pos 0 0 0; key 0.25 pos 0 4 0;"
                                         "clip rest loop; key 0 pos 0 0 0;"
                                         "transition up -> rest when done blend 0.25");
    runFrames(2);
    EXPECT_EQ(animator.currentState(), "up");
    EXPECT_FLOAT_EQ(box.transform().localPosition().y, 4.0f);
    runFrames(1); // "done" now: enters rest and is half-way through the blend
    EXPECT_EQ(animator.currentState(), "rest");
    EXPECT_FLOAT_EQ(box.transform().localPosition().y, 2.0f);
    runFrames(1);
    EXPECT_FLOAT_EQ(box.transform().localPosition().y, 0.0f);
}

// Catches parameters losing their declared defaults, or a set on an
// unknown name being dropped.
TEST_F(AnimatorTest, ParametersStartAtTheirDeclaredValues)
{
    auto& rider = engine_.world().createObject("rider");
    Animator& animator = animatorOn(rider, "param isDrift; param grounded true; clip a loop; key 0 pos 0 0 0");
    EXPECT_TRUE(animator.hasParameter("isDrift"));
    EXPECT_FALSE(animator.getBool("isDrift"));
    EXPECT_TRUE(animator.getBool("grounded"));
    EXPECT_FALSE(animator.hasParameter("isDead"));
    animator.setBool("isDead", true);
    EXPECT_TRUE(animator.getBool("isDead"));
}

// Catches an ".anim" controller that is not found by its resource path, and
// a broken or missing one that animates anyway instead of leaving the
// object alone.
TEST_F(AnimatorTest, LoadsItsControllerByResourcePath)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("crust-animator-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Animations");
    std::ofstream(root / "Animations" / "rider.anim") << "# the rider\nparam isDead\nclip run loop\n  key 0 pos 0 0 0\n"
                                                         "clip dead once\n  key 0 pos 0 -1 0\n"
                                                         "transition any -> dead when isDead\n";
    std::ofstream(root / "Animations" / "broken.anim") << "clip run\nkey soon pos 0 0 0\n";
    engine::Resources::resetRoots();
    engine::Resources::addRoot(root);

    auto& rider = engine_.world().createObject("rider");
    auto* animator = rider.addComponent<Animator>();
    animator->setControllerPath("Animations/rider");
    rider.transform().setLocalPosition({0, 5, 0});
    runFrames(1);
    EXPECT_EQ(animator->currentState(), "run");
    animator->setBool("isDead", true);
    runFrames(1);
    EXPECT_EQ(animator->currentState(), "dead");
    EXPECT_EQ(rider.transform().localPosition(), glm::vec3(0, -1, 0));

    for (const char* path : {"Animations/broken", "Animations/missing"}) {
        auto& other = engine_.world().createObject(path);
        other.transform().setLocalPosition({3, 3, 3});
        auto* idle = other.addComponent<Animator>();
        idle->setControllerPath(path);
        runFrames(2);
        EXPECT_EQ(idle->controller(), nullptr) << path;
        EXPECT_EQ(idle->currentState(), "") << path;
        EXPECT_EQ(other.transform().localPosition(), glm::vec3(3, 3, 3)) << path;
    }
    engine::Resources::resetRoots();
    std::filesystem::remove_all(root);
}

} // namespace

namespace {

// Catches a broken animator in a template being logged while the template
// loads anyway and the game runs on with status 0: like any other bad
// stored value it refuses the template with file, line and problem, and a
// scene holding it ends the run with status 3.
TEST_F(AnimatorTest, BrokenAnimatorInATemplateRefusesItAndEndsTheRunWith3)
{
    engine::registerAnimComponents();
    TempFolder root;
    std::filesystem::create_directories(root / "Animations");
    std::filesystem::create_directories(root / "Scenes");
    std::ofstream(root / "Animations" / "broken.anim") << "clip run\nkey soon pos 0 0 0\n";
    std::ofstream(root / "Animations" / "good.anim") << "clip run\nkey 0 pos 0 0 0\n";
    TempFolder outside;
    std::ofstream(outside / "far.anim") << "clip run\nkey 0 pos 0 0 0\n";
    std::filesystem::create_symlink(outside / "far.anim", root / "Animations" / "linked.anim");
    engine::Resources::resetRoots();
    engine::Resources::addRoot(root.path());
    engine::SceneLoader::install(engine_);

    const struct {
        const char* attributes;
        const char* problem;
    } cases[] = {
        {"definition=\"clip run; key soon pos 0 0 0\"", "definition:2: "},
        {"definition=\"clip run; transition run -> nowhere\"", "'nowhere'"},
        {"controller=\"Animations/missing\"", "no controller 'Animations/missing'"},
        {"controller=\"Animations/broken\"", "broken.anim:2: "},
        {"controller=\"../outside\"", "\"../outside\""},
        {"controller=\"Animations/linked\"", "outside its resource root"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        const std::string scene = std::string("<scene>\n  <object name=\"rider\">\n    <component type=\"Animator\" ") +
                                  c.attributes + "/>\n  </object>\n</scene>\n";
        std::string error;
        EXPECT_EQ(engine::Template::parse(scene, "rider.scene", error), nullptr);
        EXPECT_EQ(error.rfind("rider.scene:3: field '", 0), 0u) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;

        std::ofstream(root / "Scenes" / "Broken.scene", std::ios::trunc) << scene;
        engine::Resources::unloadAll();
        engine::Engine run;
        engine::SceneLoader::install(run);
        run.loadScene("Broken");
        run.runFrame(frame);
        EXPECT_TRUE(run.quitRequested());
        EXPECT_EQ(run.exitCode(), 3);
        EXPECT_EQ(run.world().find("rider"), nullptr);
    }

    std::string error;
    EXPECT_NE(engine::Template::parse("<scene><object name=\"r\"><component type=\"Animator\" "
                                      "controller=\"Animations/good\" definition=\"clip a; key 0 pos 0 0 0\"/>"
                                      "</object></scene>",
                                      "rider.scene", error),
              nullptr)
        << error;
    engine::Resources::resetRoots();
}

} // namespace
