#include "autoplay/AutoplayPlanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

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

// The plan worked out cell by cell, as plainly as it can be said: the best
// line from each cell of each slice onwards, candidate steps straight first,
// then ever wider, left before right, a strictly better one replacing the
// last. `value` is the grid as laid, [slice][cell].
struct PlainPlan {
    std::vector<float> line;
    float value = 0.0f;
};
PlainPlan plainPlan(const AutoplayPlanner& p, const std::vector<std::vector<float>>& value, float lateralMin,
                    float lateralMax, float sliceLength, int fromCell)
{
    const int slices = p.slices();
    const int cells = p.cells();
    const float cellWidth = (lateralMax - lateralMin) / static_cast<float>(cells - 1);
    const int reach = std::clamp(static_cast<int>(std::floor(sliceLength * AutoplayPlanner::maxSlope / cellWidth)), 1,
                                 AutoplayPlanner::maxReach);
    std::vector<float> cost(static_cast<std::size_t>(reach) + 1, 0.0f);
    for (int d = 1; d <= reach; ++d) {
        const float across = static_cast<float>(d) * cellWidth;
        cost[static_cast<std::size_t>(d)] = AutoplayPlanner::turnCostPerUnit * across * across;
    }
    // The best step from `cell` into the row, and what it reaches.
    const auto bestStep = [&](const std::vector<float>& row, int cell, float& top) {
        int step = 0;
        top = row[static_cast<std::size_t>(cell)];
        for (int d = 1; d <= reach; ++d) {
            for (const int s : {-d, d}) {
                const int to = cell + s;
                if (to < 0 || to >= cells)
                    continue;
                const float v = row[static_cast<std::size_t>(to)] - cost[static_cast<std::size_t>(d)];
                if (v > top) {
                    top = v;
                    step = s;
                }
            }
        }
        return step;
    };
    std::vector<std::vector<float>> best = value;
    std::vector<std::vector<int>> next(static_cast<std::size_t>(slices), std::vector<int>(cells, 0));
    for (int k = slices - 2; k >= 0; --k) {
        for (int j = 0; j < cells; ++j) {
            float top = 0.0f;
            next[k][j] = bestStep(best[k + 1], j, top);
            best[k][j] = value[k][j] + AutoplayPlanner::discount * top;
        }
    }
    PlainPlan plan;
    int cell = fromCell + bestStep(best[0], fromCell, plan.value);
    for (int k = 0; k < slices; ++k) {
        plan.line.push_back(p.cellLateral(cell));
        cell += next[k][cell];
    }
    return plan;
}

// Catches a fast plan that differs from the plain one: another line, another
// value, a tie that no longer keeps the straighter line, or cells at the
// road's right edge (past the last whole lane of cells) planned wrong. Roads
// of 2 to 64 cells, a reach of one cell to more than the road, one slice to
// the most; values drawn from a few round numbers so that ties are common,
// or from a range so that they are not.
TEST(AutoplayPlannerTest, PlansAsTheCellByCellWorkingDoes)
{
    struct Case {
        float lateralMin;
        float lateralMax;
        int slices;
        float sliceLength;
        bool roundValues;
    };
    const Case cases[] = {
        {-4.5f, 4.5f, 24, 1.0f, true},  // level 1's road: 37 cells, a reach of 5
        {-4.5f, 4.5f, 24, 1.0f, false}, //
        {-3.0f, 3.0f, 20, 1.0f, true},  // 25 cells
        {0.0f, 0.25f, 12, 1.0f, true},  // 2 cells, the fewest
        {-1.0f, 0.0f, 32, 1.0f, true},  // 5 cells
        {-8.0f, 8.0f, 32, 1.0f, true},  // 64 cells, the most
        {-8.0f, 8.0f, 32, 1.0f, false}, //
        {-2.0f, 2.0f, 16, 0.1f, true},  // a reach of one cell
        {-2.0f, 2.0f, 16, 10.0f, true}, // a reach past the road
        {-2.0f, 2.0f, 1, 1.0f, true},   // one slice
        {-2.0f, 2.0f, 2, 1.0f, false},  // two
        {-7.9f, 7.9f, 32, 0.5f, false}, // 64 cells a little narrower
    };
    const float roundNumbers[] = {AutoplayPlanner::hazard, -20.0f, -5.0f, 3.0f, 10.0f, 10.0f, 20.0f};
    for (const Case& c : cases) {
        for (const std::uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(::testing::Message() << "road " << c.lateralMin << " to " << c.lateralMax << ", " << c.slices
                                              << " slices of " << c.sliceLength << ", seed " << seed);
            std::mt19937 random(seed);
            AutoplayPlanner p;
            p.begin(0.0f, 0.0f, c.lateralMin, c.lateralMax, c.slices, c.sliceLength);
            const int cells = p.cells();
            const int fromCell = static_cast<int>(random() % static_cast<std::uint32_t>(cells));
            p.begin(0.0f, p.cellLateral(fromCell), c.lateralMin, c.lateralMax, c.slices, c.sliceLength);
            const float cellWidth = p.cellLateral(1) - p.cellLateral(0);
            // Items of one cell and one slice each, so the grid is known.
            std::vector<std::vector<float>> value(static_cast<std::size_t>(c.slices),
                                                  std::vector<float>(static_cast<std::size_t>(cells), 0.0f));
            for (int k = 0; k < c.slices; ++k) {
                for (int j = 0; j < cells; ++j) {
                    if (random() % 3 != 0)
                        continue;
                    const float v = c.roundValues ? roundNumbers[random() % std::size(roundNumbers)]
                                                  : std::uniform_real_distribution<float>(-30.0f, 30.0f)(random);
                    const float along = p.sliceAlong(k);
                    const float lateral = p.cellLateral(j);
                    p.add({{along - 0.01f * c.sliceLength, along + 0.01f * c.sliceLength},
                           {lateral - 0.01f * cellWidth, lateral + 0.01f * cellWidth},
                           v});
                    value[k][j] += v;
                }
            }
            const PlainPlan expected = plainPlan(p, value, c.lateralMin, c.lateralMax, c.sliceLength, fromCell);
            p.plan(1);
            EXPECT_EQ(p.planValue(), expected.value);
            for (int k = 0; k < c.slices; ++k)
                EXPECT_EQ(p.lineAt(k), expected.line[static_cast<std::size_t>(k)]) << "slice " << k;
        }
    }
}

} // namespace
