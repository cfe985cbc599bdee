#pragma once
#include <string>

namespace bench {

// What any start of a window costs before the game's own work: a window
// with the OpenGL 3.3 core context the window device asks for (the same
// hints, attributes and flags), cleared and swapped once. Exists only as
// the baseline of the start-up benchmark, which runs it in a process of
// its own.
class StartupBaseline {
public:
    // Opens a width x height window, clears it, swaps once and closes it;
    // `swapClock` is engine::StartupClock::monotonicSeconds() when the swap returned.
    // False with `error` when no window or context can be had.
    static bool openAndSwapOnce(int width, int height, double& swapClock, std::string& error);
};

} // namespace bench
