#include "autoplay/AutoplayPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A small price on every sideways step, growing with its square, so that of
// two lines to the same place the straighter one wins, and a move across is
// spread over the slices before it rather than left to the last moment.
constexpr float turnCostPerUnit = 0.3f;
// Later slices count a little less: what is near is surer.
constexpr float discount = 0.97f;

} // namespace

void AutoplayPlanner::begin(float playerAlong, float playerLateral, float lateralMin, float lateralMax, int slices,
                            float sliceLength)
{
    playerAlong_ = playerAlong;
    playerLateral_ = playerLateral;
    sliceLength_ = std::max(sliceLength, 0.05f);
    slices_ = std::clamp(slices, 1, maxSlices);
    if (!(lateralMax > lateralMin)) {
        const float middle = std::isfinite(lateralMin) ? lateralMin : 0.0f;
        lateralMin = middle - 0.5f;
        lateralMax = middle + 0.5f;
    }
    lateralMin_ = lateralMin;
    const float span = lateralMax - lateralMin;
    cells_ = std::clamp(static_cast<int>(std::floor(span / 0.25f)) + 1, 2, maxCells);
    cellWidth_ = span / static_cast<float>(cells_ - 1);
    reach_ = std::clamp(static_cast<int>(std::floor(sliceLength_ * maxSlope / cellWidth_)), 1, maxReach);
    for (int k = 0; k < slices_; ++k)
        std::fill_n(value_[static_cast<std::size_t>(k)].begin(), cells_, 0.0f);
    planValue_ = 0.0f;
}

int AutoplayPlanner::nearestCell(float lateral) const
{
    const int cell = static_cast<int>(std::lround((lateral - lateralMin_) / cellWidth_));
    return std::clamp(cell, 0, cells_ - 1);
}

void AutoplayPlanner::add(const Item& item)
{
    // Slices whose line crosses the area, each taken by its middle and half a
    // slice either way, so no item falls between two slices.
    const float half = sliceLength_ * 0.5f;
    // An item at no number of a place falls on no cell.
    if (!std::isfinite(item.along.x) || !std::isfinite(item.along.y) || !std::isfinite(item.lateral.x) ||
        !std::isfinite(item.lateral.y) || !std::isfinite(item.value) || !std::isfinite(playerAlong_))
        return;
    int firstSlice = static_cast<int>(std::ceil((item.along.x - half - playerAlong_) / sliceLength_)) - 1;
    int lastSlice = static_cast<int>(std::floor((item.along.y + half - playerAlong_) / sliceLength_)) - 1;
    firstSlice = std::max(firstSlice, 0);
    lastSlice = std::min(lastSlice, slices_ - 1);
    if (firstSlice > lastSlice)
        return;
    const float right = lateralMin_ + static_cast<float>(cells_ - 1) * cellWidth_;
    if (item.lateral.y < lateralMin_ - cellWidth_ * 0.5f || item.lateral.x > right + cellWidth_ * 0.5f)
        return;
    int firstCell = static_cast<int>(std::ceil((item.lateral.x - lateralMin_) / cellWidth_));
    int lastCell = static_cast<int>(std::floor((item.lateral.y - lateralMin_) / cellWidth_));
    firstCell = std::max(firstCell, 0);
    lastCell = std::min(lastCell, cells_ - 1);
    if (firstCell > lastCell)
        firstCell = lastCell = nearestCell((item.lateral.x + item.lateral.y) * 0.5f);
    const float perSlice = item.value > 0.0f ? item.value / static_cast<float>(lastSlice - firstSlice + 1) : item.value;
    for (int k = firstSlice; k <= lastSlice; ++k) {
        auto& row = value_[static_cast<std::size_t>(k)];
        for (int j = firstCell; j <= lastCell; ++j)
            row[static_cast<std::size_t>(j)] += perSlice;
    }
}

float AutoplayPlanner::plan(int lookSlices)
{
    // From the far end back: best_[k][j] is what the best line from cell j
    // of slice k onwards collects, next_ the step it takes. Candidate steps
    // are tried straight first, then ever wider, left before right, and only
    // a strictly better one replaces the last, so ties keep the straighter
    // line. Steps that would leave the road are not candidates.
    for (int d = 1; d <= reach_; ++d) {
        const float across = static_cast<float>(d) * cellWidth_;
        stepCost_[static_cast<std::size_t>(d)] = turnCostPerUnit * across * across;
    }
    const auto stepCost = [this](int s) { return stepCost_[static_cast<std::size_t>(s < 0 ? -s : s)]; };
    const std::size_t last = static_cast<std::size_t>(slices_ - 1);
    for (int j = 0; j < cells_; ++j) {
        best_[last][static_cast<std::size_t>(j)] = value_[last][static_cast<std::size_t>(j)];
        next_[last][static_cast<std::size_t>(j)] = 0;
    }
    // Each slice's candidates are tried for every cell at once, one step
    // width at a time: for each cell that is the same order as above. Steps
    // off the road read the padding, which never wins.
    constexpr float never = -std::numeric_limits<float>::infinity();
    const int widest = std::min(reach_, cells_ - 1);
    std::array<float, maxCells + 2 * maxReach> padded;
    padded.fill(never);
    std::array<float, maxCells> bestAfter{};
    std::array<int, maxCells> step{};
    // A strictly better value takes the cell, and its step with it.
    const auto tryStep = [&](const float* from, float cost, int width) {
        for (int j = 0; j < cells_; ++j) {
            const std::size_t at = static_cast<std::size_t>(j);
            const float v = from[j] - cost;
            if (v > bestAfter[at]) {
                bestAfter[at] = v;
                step[at] = width;
            }
        }
    };
    for (int k = slices_ - 2; k >= 0; --k) {
        const auto& after = best_[static_cast<std::size_t>(k + 1)];
        std::copy_n(after.begin(), cells_, padded.begin() + maxReach);
        std::copy_n(after.begin(), cells_, bestAfter.begin());
        std::fill_n(step.begin(), cells_, 0);
        for (int d = 1; d <= widest; ++d) {
            const float cost = stepCost_[static_cast<std::size_t>(d)];
            const float* left = padded.data() + maxReach - d;
            const float* right = padded.data() + maxReach + d;
            tryStep(left, cost, -d);
            tryStep(right, cost, d);
        }
        auto& best = best_[static_cast<std::size_t>(k)];
        const auto& value = value_[static_cast<std::size_t>(k)];
        auto& next = next_[static_cast<std::size_t>(k)];
        for (int j = 0; j < cells_; ++j) {
            best[static_cast<std::size_t>(j)] =
                value[static_cast<std::size_t>(j)] + discount * bestAfter[static_cast<std::size_t>(j)];
            next[static_cast<std::size_t>(j)] = static_cast<signed char>(step[static_cast<std::size_t>(j)]);
        }
    }
    // The first slice is reached from where the rider is.
    const int from = nearestCell(playerLateral_);
    int cell = from;
    float top = best_[0][static_cast<std::size_t>(from)];
    for (int d = 1; d <= reach_; ++d) {
        for (const int s : {-d, d}) {
            const int to = from + s;
            if (to < 0 || to >= cells_)
                continue;
            const float v = best_[0][static_cast<std::size_t>(to)] - stepCost(s);
            if (v > top) {
                top = v;
                cell = to;
            }
        }
    }
    planValue_ = top;
    for (int k = 0; k < slices_; ++k) {
        line_[static_cast<std::size_t>(k)] = cellLateral(cell);
        cell += next_[static_cast<std::size_t>(k)][static_cast<std::size_t>(cell)];
    }
    return line_[static_cast<std::size_t>(std::clamp(lookSlices, 1, slices_) - 1)];
}
