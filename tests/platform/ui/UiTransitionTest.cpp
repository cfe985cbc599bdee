#include "UiTestSupport.h"

#include "platform/ui/UiElement.h"
#include "platform/ui/UiRoot.h"
#include "platform/ui/UiTransition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::LogLevel;
using engine::UiRoot;
using engine::UiTransition;

class UiTransitionTest : public UiFixture {
protected:
    UiTransitionTest()
    {
        target->setPosition({5, 5});
        UiTransition::Track move{target, UiTransition::Property::Position, {}};
        move.keys = {{0.5f, {100, 0}, engine::Ease::Linear}, {1.0f, {200, 100}, engine::Ease::Linear}};
        transition->addTrack(move);
        UiTransition::Track show{target, UiTransition::Property::Visible, {}};
        show.keys = {{0.0f, {0, 0}, engine::Ease::Linear}, {0.75f, {1, 0}, engine::Ease::Linear}};
        transition->addTrack(show);
        transition->addLabel({"start", 0.0f});
        transition->addLabel({"mid", 0.6f});
    }
    std::shared_ptr<engine::UiElement> target = std::make_shared<engine::UiElement>();
    std::shared_ptr<UiTransition> transition = std::make_shared<UiTransition>("t");
};

// Keys interpolate, visibility steps, a property before its first key is left alone.
TEST_F(UiTransitionTest, KeysInterpolateAndHold)
{
    transition->play();
    EXPECT_EQ(target->position(), glm::vec2(5, 5)) << "before the first key the position is untouched";
    EXPECT_FALSE(target->visible());
    UiRoot::advance(0.75f, 0.0f);
    EXPECT_EQ(target->position(), glm::vec2(150, 50));
    EXPECT_TRUE(target->visible()) << "visibility steps at its key";
    UiRoot::advance(5.0f, 0.0f);
    EXPECT_EQ(target->position(), glm::vec2(200, 100)) << "the last key holds";
    EXPECT_FALSE(transition->playing());
}

// Labels fire once per play at their time and completion runs once; a
// second play restarts and replaces the completion callback.
TEST_F(UiTransitionTest, LabelsAndCompletionFireOncePerPlay)
{
    std::vector<std::string> events;
    ASSERT_TRUE(transition->setHook("mid", [&] { events.push_back("mid"); }));
    ASSERT_TRUE(transition->setHook("start", [&] { events.push_back("start"); }));
    transition->play([&] { events.push_back("first done"); });
    EXPECT_EQ(events, std::vector<std::string>{"start"}) << "a label at 0 fires on play";
    UiRoot::advance(0.5f, 0.0f);
    UiRoot::advance(0.2f, 0.0f);
    UiRoot::advance(0.01f, 0.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "mid"}));
    transition->play([&] { events.push_back("second done"); });
    for (int i = 0; i < 100; ++i)
        UiRoot::advance(0.05f, 0.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "mid", "start", "mid", "second done"}));
}

// A jump over a label in one frame still fires it, before completion.
TEST_F(UiTransitionTest, LongFrameFiresSkippedLabelBeforeCompletion)
{
    std::vector<std::string> events;
    transition->setHook("mid", [&] { events.push_back("mid"); });
    transition->play([&] { events.push_back("done"); });
    UiRoot::advance(10.0f, 0.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"mid", "done"}));
}

// An unscaled transition runs on real time: a paused game (time scale 0)
// still plays its dialog's closing; a game-time one waits.
TEST_F(UiTransitionTest, UnscaledRunsWhileGameTimeStands)
{
    auto other = std::make_shared<UiTransition>("u");
    UiTransition::Track move{target, UiTransition::Property::Alpha, {{0.0f, {1, 0}}, {1.0f, {0, 0}}}};
    other->addTrack(move);
    other->setUnscaled(true);
    bool unscaledDone = false, scaledDone = false;
    other->play([&] { unscaledDone = true; });
    transition->play([&] { scaledDone = true; });
    UiRoot::advance(0.0f, 2.0f);
    EXPECT_TRUE(unscaledDone);
    EXPECT_FALSE(scaledDone);
    EXPECT_EQ(UiRoot::playingCount(), 1u);
}

// A hook that stops its own transition ends the play at once: no later
// label, no completion; stop with completion runs the callback once.
TEST_F(UiTransitionTest, StopFromAHookAndStopWithCompletion)
{
    bool done = false;
    transition->setHook("start", [&] { transition->stop(); });
    transition->play([&] { done = true; });
    EXPECT_FALSE(transition->playing());
    UiRoot::advance(5.0f, 0.0f);
    EXPECT_FALSE(done);

    transition->setHook("start", {});
    int completions = 0;
    transition->play([&] { ++completions; });
    transition->stop(true);
    transition->stop(true);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(target->position(), glm::vec2(200, 100));
}

// A hook for a label that does not exist is refused with a warning; a
// throwing callback is logged and the transition still completes.
TEST_F(UiTransitionTest, UnknownLabelAndThrowingHook)
{
    LogCapture log;
    EXPECT_FALSE(transition->setHook("nope", [] {}));
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    transition->setHook("mid", [] { throw std::runtime_error("boom"); });
    bool done = false;
    transition->play([&] { done = true; });
    UiRoot::advance(2.0f, 0.0f);
    EXPECT_TRUE(done);
    EXPECT_EQ(log.count(LogLevel::Exception), 1);
}

// A transition whose targets left memory plays to its end without touching them.
TEST_F(UiTransitionTest, GoneTargetIsSkipped)
{
    target.reset();
    bool done = false;
    transition->play([&] { done = true; });
    UiRoot::advance(2.0f, 0.0f);
    EXPECT_TRUE(done);
}

} // namespace
