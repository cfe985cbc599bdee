#include "support/LogCapture.h"

#include "platform/sdk/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using engine::MainThreadQueue;

class MainThreadQueueTest : public ::testing::Test {
protected:
    ~MainThreadQueueTest() override { MainThreadQueue::clear(); }
};

// Catches work run on the posting thread, or a drain from another thread
// stealing the main thread's work.
TEST_F(MainThreadQueueTest, WorkFromAnotherThreadRunsOnTheMainThreadInOrder)
{
    std::vector<int> order;
    std::vector<bool> onMain;
    std::size_t drainedThere = 99;
    std::thread other([&] {
        for (int i = 0; i < 3; ++i)
            MainThreadQueue::post([&, i] {
                order.push_back(i);
                onMain.push_back(MainThreadQueue::isMainThread());
            });
        drainedThere = MainThreadQueue::drain();
    });
    other.join();
    EXPECT_EQ(drainedThere, 0u);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(MainThreadQueue::drain(), 3u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(onMain, (std::vector<bool>{true, true, true}));
}

// Catches a drain that loops forever on work that posts more work, or loses it.
TEST_F(MainThreadQueueTest, WorkPostedWhileDrainingWaitsForTheNextDrain)
{
    int runs = 0;
    MainThreadQueue::post([&] {
        ++runs;
        MainThreadQueue::post([&] { ++runs; });
    });
    EXPECT_EQ(MainThreadQueue::drain(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(MainThreadQueue::pending(), 1u);
    EXPECT_EQ(MainThreadQueue::drain(), 1u);
    EXPECT_EQ(runs, 2);
}

// Catches one failing piece of work taking the rest down with it.
TEST_F(MainThreadQueueTest, AThrowingPieceIsLoggedAndTheRestRuns)
{
    bool after = false;
    MainThreadQueue::post([] { throw std::runtime_error("boom"); });
    MainThreadQueue::post([&] { after = true; });
    LogCapture log;
    EXPECT_EQ(MainThreadQueue::drain(), 2u);
    EXPECT_TRUE(after);
    ASSERT_EQ(log.of(engine::LogLevel::Exception).size(), 1u);
    EXPECT_NE(log.of(engine::LogLevel::Exception)[0].find("boom"), std::string::npos);
}

} // namespace
