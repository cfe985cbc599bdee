#pragma once
#include "platform/input/Touch.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

// The touches as physics-step hooks see them. Touches change once per
// frame, but not every frame runs a physics step (at 60 frames a second
// and 50 steps, one frame in six runs none), so a phase shown only in such
// a frame would never reach a step. Here a began, ended or cancelled phase
// that no step has seen yet is shown again to the steps of the following
// frames, one phase per touch and frame, in the order they happened; while
// it is, that touch reads at the position of that phase with no movement.
// Every other touch reads at its place in the frame, with the movement no
// step has seen yet: the movement of a frame without a step is carried to
// the next step (a held finger that moved then reads as moved), and once a
// step has seen a movement the later steps of that frame see none. So each
// pixel of a drag reaches exactly one step, and the same drag turns the
// same amount at any frame rate. Touches kept only for a phase still to be
// shown come after the frame's touches.
class StepTouchView {
public:
    // Phases kept per touch at most, while no step runs (time scale 0);
    // the oldest go first.
    static constexpr std::size_t maxKeptPhases = 8;

    // Called once per frame with the frame's touches, after they settled.
    void update(const std::vector<Touch>& frameTouches);
    // Called once per physics step: what update() showed has been seen.
    void stepRan();
    const std::vector<Touch>& touches() const { return view_; }

private:
    struct Kept {
        int fingerId = 0;
        std::vector<Touch> phases; // oldest first; the front is shown
        bool shown = false;        // the front was shown in the last update
    };
    Kept& kept(int fingerId);

    std::vector<Kept> kept_;
    std::vector<Touch> lastFrame_;
    std::vector<Touch> view_;
    // Movement per finger that no step has seen yet.
    std::vector<std::pair<int, glm::vec2>> unseen_;
    // Per entry of view_: it is the frame's own touch (not a kept phase).
    std::vector<bool> ownEntry_;
    bool stepped_ = false;
};

} // namespace engine
