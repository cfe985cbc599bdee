#include "framework/Delegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Catches: assignment adding to the subscribers instead of replacing them,
// removal by token taking the wrong subscriber, or a subscriber added
// during a call being called by that same call.
TEST(Delegate, SubscribersInOrderWithReplacementRemovalAndSnapshotCalls)
{
    std::vector<std::string> calls;
    qvo::Delegate<int> d;
    EXPECT_FALSE(d);
    d += [&](int v) { calls.push_back("a" + std::to_string(v)); };
    const auto b = d.add([&](int v) { calls.push_back("b" + std::to_string(v)); });
    d += [&](int v) {
        calls.push_back("c" + std::to_string(v));
        d += [&](int w) { calls.push_back("late" + std::to_string(w)); };
    };
    d(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1"}));

    calls.clear();
    d.remove(b);
    d.remove(12345);
    d(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "c2", "late2"}));

    calls.clear();
    d = [&](int v) { calls.push_back("only" + std::to_string(v)); };
    d(3);
    EXPECT_EQ(calls, std::vector<std::string>{"only3"});
    EXPECT_EQ(d.size(), 1u);
    d.clear();
    EXPECT_FALSE(d);
    EXPECT_EQ(d.add(nullptr), 0u);
    EXPECT_FALSE(d);
}

} // namespace
