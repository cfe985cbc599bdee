#include "autoplay/AutoplayPlanner.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Item = AutoplayPlanner::Item;

// A road from lateral -3 to 3, 20 slices of 1 unit ahead of a rider at
// along 0, lateral `from`.
AutoplayPlanner road(float from = 0.0f)
{
    AutoplayPlanner p;
    p.begin(0.0f, from, -3.0f, 3.0f, 20, 1.0f);
    return p;
}

// Catches a planner that leaves a straight, empty road, or that weaves: with
// nothing ahead the line goes straight on from where the rider is.
TEST(AutoplayPlannerTest, EmptyRoadGoesStraight)
{
    for (const float from : {-2.0f, 0.0f, 1.5f}) {
        AutoplayPlanner p = road(from);
        EXPECT_NEAR(p.plan(3), from, 0.13f) << from;
        EXPECT_FLOAT_EQ(p.planValue(), 0.0f);
    }
}

// Catches hazards that can be driven through, or a line that misses the
// only gap in a wall of them.
TEST(AutoplayPlannerTest, FindsTheGapInAWall)
{
    struct Case {
        float gapLeft;
        float gapRight;
    };
    for (const Case c : {Case{-2.5f, -1.5f}, Case{1.0f, 2.0f}, Case{-0.5f, 0.5f}}) {
        SCOPED_TRACE(c.gapLeft);
        AutoplayPlanner p = road();
        p.add({{8.0f, 9.0f}, {-10.0f, c.gapLeft}, AutoplayPlanner::hazard});
        p.add({{8.0f, 9.0f}, {c.gapRight, 10.0f}, AutoplayPlanner::hazard});
        p.plan(8);
        EXPECT_GT(p.planValue(), -1.0f) << "the line goes through the wall";
        const float at = p.plan(8);
        EXPECT_GE(at, c.gapLeft - 0.01f);
        EXPECT_LE(at, c.gapRight + 0.01f);
    }
}

// Catches a reward counted in every slice an item spans: a long pad worth 10
// loses against a short one worth 12, though the long one covers more slices.
TEST(AutoplayPlannerTest, CountsAWantedItemOnce)
{
    AutoplayPlanner p = road();
    p.add({{5.0f, 15.0f}, {-2.5f, -1.5f}, 10.0f});
    p.add({{8.0f, 8.5f}, {1.5f, 2.5f}, 12.0f});
    const float at = p.plan(8);
    EXPECT_GT(at, 1.0f);
}

// Catches a line that turns more sharply than a rider can: towards a pizza
// far to the side it moves at most maxSlope a unit, and it still gets there.
TEST(AutoplayPlannerTest, TurnsNoSharperThanTheRiderCan)
{
    AutoplayPlanner p = road(-3.0f);
    p.add({{6.0f, 6.5f}, {2.5f, 3.0f}, 10.0f});
    const float oneAhead = p.plan(1);
    EXPECT_GT(oneAhead, -3.0f);
    EXPECT_LE(oneAhead - (-3.0f), AutoplayPlanner::maxSlope + 0.01f);
    EXPECT_NEAR(p.plan(6), 2.75f, 0.26f);
    EXPECT_GT(p.planValue(), 5.0f);
}

// Catches items that fall between slices or cells: a pizza thinner than a
// cell and shorter than a slice is still seen and taken.
TEST(AutoplayPlannerTest, SeesItemsSmallerThanTheGrid)
{
    AutoplayPlanner p = road();
    p.add({{6.4f, 6.45f}, {1.01f, 1.02f}, 10.0f});
    EXPECT_GT(p.planValue() + 1.0f, 1.0f - 1e-6f); // nothing planned yet
    EXPECT_NEAR(p.plan(6), 1.0f, 0.26f);
    EXPECT_GT(p.planValue(), 5.0f);
}

// Catches items behind the rider or past the plan's end changing the line.
TEST(AutoplayPlannerTest, IgnoresWhatIsOutsideThePlan)
{
    AutoplayPlanner p = road(0.0f);
    p.add({{-5.0f, -4.0f}, {-3.0f, 3.0f}, AutoplayPlanner::hazard});
    p.add({{40.0f, 41.0f}, {2.0f, 3.0f}, 100.0f});
    p.add({{5.0f, 6.0f}, {20.0f, 21.0f}, 100.0f});
    EXPECT_NEAR(p.plan(3), 0.0f, 0.13f);
    EXPECT_FLOAT_EQ(p.planValue(), 0.0f);
}

} // namespace
