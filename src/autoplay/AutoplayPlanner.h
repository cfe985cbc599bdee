#pragma once
#include <glm/glm.hpp>

#include <array>

// The autoplay driver's road planner. It works in track coordinates: `along`
// runs forward down the track, `lateral` to the right of it, in world units.
// Each frame the driver describes what lies ahead as items (an area of the
// road and what driving through it is worth) and asks for the best line; the
// planner lays a grid of slices across the road ahead of the player and
// finds, by dynamic programming, the line through the slices that collects
// the most, turning no more sharply than the player can follow. Nothing here
// reads the scene or allocates.
class AutoplayPlanner {
public:
    static constexpr int maxSlices = 32;
    static constexpr int maxCells = 64;
    // The widest sideways step of one slice, in cells.
    static constexpr int maxReach = 127;
    // Value of an area that must not be driven through (a border, a hole).
    static constexpr float hazard = -1000.0f;

    struct Item {
        glm::vec2 along{0.0f};   // [front, back] of the area, already widened by the rider's size
        glm::vec2 lateral{0.0f}; // [left, right]
        // > 0: worth collecting, counted once however many slices it spans;
        // < 0: a cost in every slice it covers.
        float value = 0.0f;
    };

    // Starts a plan for a rider at (playerAlong, playerLateral): `slices`
    // slices of `sliceLength` ahead (at most maxSlices), across the road from
    // lateralMin to lateralMax (at most maxCells cells, 0.25 apart or wider).
    void begin(float playerAlong, float playerLateral, float lateralMin, float lateralMax, int slices,
               float sliceLength = 1.0f);
    // Lays an item onto the slices and cells it covers; one that lies outside
    // the grid changes nothing. An item thinner than a cell still takes the
    // cell nearest its middle.
    void add(const Item& item);
    // The best line's lateral position `lookSlices` slices ahead (1 to the
    // number of slices). The whole line is kept for line().
    float plan(int lookSlices);
    // The last plan's line: its lateral position at each slice (sliceAlong).
    float lineAt(int slice) const { return line_[static_cast<std::size_t>(slice)]; }

    // Sideways reach of the line per unit driven (the tangent of the
    // sharpest heading it may take).
    static constexpr float maxSlope = 1.4f;
    // A small price on every sideways step, growing with its square (this
    // times the step's width squared), so that of two lines to the same place
    // the straighter one wins, and a move across is spread over the slices
    // before it rather than left to the last moment.
    static constexpr float turnCostPerUnit = 0.3f;
    // Each slice counts this much less than the one before: what is near is
    // surer.
    static constexpr float discount = 0.97f;

    int slices() const { return slices_; }
    int cells() const { return cells_; }
    float cellLateral(int cell) const { return lateralMin_ + static_cast<float>(cell) * cellWidth_; }
    float sliceAlong(int slice) const { return playerAlong_ + static_cast<float>(slice + 1) * sliceLength_; }
    // What the last plan() expects to collect along its line.
    float planValue() const { return planValue_; }

private:
    int nearestCell(float lateral) const;
    // The step from `cell` into slice `slice` whose line collects the most
    // (the straighter of equals), and in `reached` what it collects.
    int bestStep(int slice, int cell, float& reached) const;

    float playerAlong_ = 0.0f;
    float playerLateral_ = 0.0f;
    float lateralMin_ = 0.0f;
    float cellWidth_ = 0.25f;
    float sliceLength_ = 1.0f;
    int slices_ = 0;
    int cells_ = 0;
    int reach_ = 1;
    float planValue_ = 0.0f;
    std::array<std::array<float, maxCells>, maxSlices> value_{};
    std::array<std::array<float, maxCells>, maxSlices> best_{};
    std::array<float, maxSlices> line_{};
    std::array<float, maxReach + 1> stepCost_{}; // by cells sideways
};
