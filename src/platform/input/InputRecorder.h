#pragma once
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace engine {

// Writes what the player does as an input script (docs/input-scripts.md)
// that replays headless to the same run: the screen size, the first
// finger's presses, moves and releases, and the keys, each at the game time
// of the frame that saw it. It records what the game saw, after the device
// settled its events, so a mouse, a touch screen and the steering keys all
// come out as the touches they made (the steering keys themselves are left
// out: their drag is in the touches). Clicks on the UI and taps on an ad are
// touches too. The run being recorded must advance by fixed frames of
// 1/60 s, as headless runs do, for the times to fall on the same frames.
class InputRecorder {
public:
    ~InputRecorder();

    // Starts the script at `file`, a new or regular file (a folder, a pipe
    // or a device is refused without opening it); false with `error`.
    bool open(const std::filesystem::path& file, std::string& error);
    // After Input::advanceFrame, once a frame, with the frame's game time.
    void recordFrame(double now);
    // Writes what is buffered and closes the file; false with `error` when
    // a write failed. Further frames are not recorded.
    bool close(std::string& error);

private:
    void line(double now, const std::string& text);

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    bool failed_ = false;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    std::optional<int> finger_;
    std::map<std::string, bool> keys_;
};

} // namespace engine
