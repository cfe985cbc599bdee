#include "autoplay/AutoplayPlanner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// One lane of cells, as four floats in the compiler's vector operations.
constexpr int lane = 4;
using Floats = float __attribute__((vector_size(lane * sizeof(float))));

Floats loadLane(const float* from)
{
    Floats lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
}

void storeLane(float* to, Floats lanes)
{
    std::memcpy(to, &lanes, sizeof lanes);
}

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

int AutoplayPlanner::bestStep(int slice, int cell, float& reached) const
{
    const auto& row = best_[static_cast<std::size_t>(slice)];
    int step = 0;
    reached = row[static_cast<std::size_t>(cell)];
    for (int d = 1; d <= reach_; ++d) {
        for (const int s : {-d, d}) {
            const int to = cell + s;
            if (to < 0 || to >= cells_)
                continue;
            const float v = row[static_cast<std::size_t>(to)] - stepCost_[static_cast<std::size_t>(d)];
            if (v > reached) {
                reached = v;
                step = s;
            }
        }
    }
    return step;
}

float AutoplayPlanner::plan(int lookSlices)
{
    // From the far end back: best_[k][j] is what the best line from cell j
    // of slice k onwards collects. Candidate steps are tried straight first,
    // then ever wider, left before right, and only a strictly better one
    // replaces the last, so ties keep the straighter line (bestStep). Steps
    // that would leave the road are not candidates.
    for (int d = 1; d <= reach_; ++d) {
        const float across = static_cast<float>(d) * cellWidth_;
        stepCost_[static_cast<std::size_t>(d)] = turnCostPerUnit * across * across;
    }
    const std::size_t last = static_cast<std::size_t>(slices_ - 1);
    std::copy_n(value_[last].begin(), cells_, best_[last].begin());
    // Only the values are found here, for a lane of cells at once, one step
    // width at a time: the largest of the candidates is the same in any
    // order. Steps off the road read the padding, which never wins; a
    // lane's cells past the road's last only ever read the padding, and the
    // grid's rows have room for them.
    constexpr float never = -std::numeric_limits<float>::infinity();
    // Two lanes at a time, for the processor to work on side by side.
    constexpr int pair = 2 * lane;
    static_assert(maxCells % pair == 0);
    const int widest = std::min(reach_, cells_ - 1);
    const int laneCells = (cells_ + pair - 1) / pair * pair;
    std::array<float, maxCells + 2 * maxReach> padded;
    padded.fill(never);
    for (int k = slices_ - 2; k >= 0; --k) {
        std::copy_n(best_[static_cast<std::size_t>(k + 1)].begin(), cells_, padded.begin() + maxReach);
        float* best = best_[static_cast<std::size_t>(k)].data();
        const float* value = value_[static_cast<std::size_t>(k)].data();
        for (int first = 0; first < laneCells; first += pair) {
            const float* straight = padded.data() + maxReach + first;
            Floats top = loadLane(straight);
            Floats nextTop = loadLane(straight + lane);
            for (int d = 1; d <= widest; ++d) {
                const float cost = stepCost_[static_cast<std::size_t>(d)];
                const Floats left = loadLane(straight - d) - cost;
                const Floats nextLeft = loadLane(straight + lane - d) - cost;
                top = left > top ? left : top;
                nextTop = nextLeft > nextTop ? nextLeft : nextTop;
                const Floats right = loadLane(straight + d) - cost;
                const Floats nextRight = loadLane(straight + lane + d) - cost;
                top = right > top ? right : top;
                nextTop = nextRight > nextTop ? nextRight : nextTop;
            }
            storeLane(best + first, loadLane(value + first) + discount * top);
            storeLane(best + first + lane, loadLane(value + first + lane) + discount * nextTop);
        }
    }
    // The line: from where the rider is into the first slice, then from
    // slice to slice, each step the one that found its cell's value.
    int cell = nearestCell(playerLateral_);
    cell += bestStep(0, cell, planValue_);
    for (int k = 0; k < slices_; ++k) {
        line_[static_cast<std::size_t>(k)] = cellLateral(cell);
        float reached = 0.0f;
        if (k + 1 < slices_)
            cell += bestStep(k + 1, cell, reached);
    }
    return line_[static_cast<std::size_t>(std::clamp(lookSlices, 1, slices_) - 1)];
}
