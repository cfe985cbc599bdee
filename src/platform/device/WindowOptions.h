#pragma once
#include <filesystem>
#include <string>

namespace engine {

// How the window device opens its window and paces its frames.
struct WindowOptions {
    std::string title = "Crust Courier";
    // Resource path of the window's icon, a PNG; empty or missing: the
    // window manager's own icon.
    std::string iconResource;
    int width = 540;
    int height = 960;
    // Write the frame at game time screenshotAt to this PNG, then finish.
    // While a screenshot is pending, frames advance by a fixed 1/60 s so
    // the picture is the same on every run, and the window never pauses.
    std::string screenshotFile;
    double screenshotAt = 0.0;
    // Where the window size is kept between runs; empty: not kept.
    std::filesystem::path windowStateFile;
    bool vsync = true;
    // Every frame advances game time by 1/60 s, whatever the real frame
    // took, as headless frames do (a recorded run replays headless to
    // the same frames); the loop still keeps real-time pace.
    bool fixedFrames = false;
};

} // namespace engine
