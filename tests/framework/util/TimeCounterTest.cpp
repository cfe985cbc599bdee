#include "framework/util/TimeCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qvo::TimeCounter;

// A counter whose callbacks write into a journal.
struct Journaled {
    TimeCounter counter;
    std::vector<std::string> journal;

    explicit Journaled(float delta, bool isGameTime = false) : counter(delta, isGameTime)
    {
        counter.mStartCallback += [this] { journal.push_back("start"); };
        counter.mFinishCallBack += [this] { journal.push_back("finish"); };
        counter.mFinishWitParam += [this](const std::shared_ptr<void>& p) {
            journal.push_back(p ? "param " + std::to_string(*static_cast<int*>(p.get())) : "param none");
        };
        counter.mEndCallBack +=
            [this](TimeCounter& c) { journal.push_back(&c == &counter ? "end self" : "end other"); };
    }
};

// Catches: game-time counters not halving the duration, or finishing one
// step early or late.
TEST(TimeCounter, GameTimeHalvesTheDuration)
{
    Journaled j(3.0f, true);
    j.counter.Start();
    j.counter.updateTime(1.0f);
    EXPECT_EQ(j.counter.getState(), TimeCounter::Time_State_run);
    EXPECT_FLOAT_EQ(j.counter.getPregress(), 1.0f / 1.5f);
    j.counter.updateTime(0.5f);
    EXPECT_EQ(j.counter.getState(), TimeCounter::Time_State_end);
    EXPECT_EQ(j.journal, (std::vector<std::string>{"start", "finish", "param none", "end self"}));
}

// Catches: callbacks in the wrong order, or a large step needing a second
// call to finish.
TEST(TimeCounter, OneLargeStepRunsEveryCallbackInOrder)
{
    Journaled j(1.0f);
    j.counter.mParam = std::make_shared<int>(7);
    j.counter.Start();
    j.counter.updateTime(5.0f);
    EXPECT_EQ(j.journal, (std::vector<std::string>{"start", "finish", "param 7", "end self"}));
    // An ended counter ignores further time and calls nothing again.
    j.counter.updateTime(5.0f);
    EXPECT_EQ(j.journal.size(), 4u);
}

// Catches: a looping counter carrying the excess time into the next cycle,
// or restarting without calling the start callback again.
TEST(TimeCounter, ALoopRestartsAtZeroAndStartsAgain)
{
    Journaled j(1.0f);
    j.counter.setLoop(true);
    EXPECT_TRUE(j.counter.Loop());
    j.counter.Start();
    j.counter.updateTime(1.75f);
    EXPECT_EQ(j.counter.getState(), TimeCounter::Time_State_start);
    EXPECT_EQ(j.counter.mTime, 0.0f);
    j.counter.updateTime(0.5f);
    EXPECT_EQ(j.counter.mTime, 0.5f);
    EXPECT_EQ(j.journal, (std::vector<std::string>{"start", "finish", "param none", "end self", "start"}));
}

// Catches: a stop from a callback being overridden by the end callback or
// the loop restart.
TEST(TimeCounter, ACallbackThatChangesTheStateEndsTheUpdate)
{
    struct Case {
        const char* name;
        bool stopInFinish;
        std::vector<std::string> expected;
        TimeCounter::Time_State state;
    };
    const std::vector<Case> cases{
        {"stop in finish", true, {"start", "finish", "param none"}, TimeCounter::Time_State_none},
        {"stop in end", false, {"start", "finish", "param none", "end self"}, TimeCounter::Time_State_none},
    };
    for (const Case& c : cases) {
        Journaled j(1.0f);
        j.counter.setLoop(true);
        if (c.stopInFinish)
            j.counter.mFinishCallBack += [&j] { j.counter.stop(); };
        else
            j.counter.mEndCallBack += [](TimeCounter& counter) { counter.stop(); };
        j.counter.Start();
        j.counter.updateTime(2.0f);
        EXPECT_EQ(j.journal, c.expected) << c.name;
        EXPECT_EQ(j.counter.getState(), c.state) << c.name;
    }
}

// Catches: paused or never-started counters counting, addTime firing
// callbacks, or resume not counting on.
TEST(TimeCounter, PauseResumeStopAndAddTime)
{
    Journaled j(2.0f);
    j.counter.updateTime(5.0f);
    EXPECT_EQ(j.counter.mTime, 0.0f);
    j.counter.Start();
    j.counter.updateTime(0.5f);
    j.counter.pause();
    j.counter.updateTime(5.0f);
    EXPECT_EQ(j.counter.mTime, 0.5f);
    j.counter.addTime(1.0f);
    EXPECT_EQ(j.counter.mTime, 1.5f);
    EXPECT_EQ(j.journal, std::vector<std::string>{"start"});
    j.counter.resume();
    j.counter.updateTime(0.5f);
    EXPECT_EQ(j.counter.getState(), TimeCounter::Time_State_end);
    j.counter.stop();
    EXPECT_EQ(j.counter.getState(), TimeCounter::Time_State_none);
}

} // namespace
