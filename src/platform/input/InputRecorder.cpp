#include "platform/input/InputRecorder.h"

#include "platform/core/OutputFile.h"
#include "platform/core/Platform.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

// Keys that steer by making a drag: the drag is recorded as touches.
bool steers(const std::string& key)
{
    return key == "left" || key == "right" || key == "a" || key == "d";
}

// A float as text that reads back as the same float.
std::string exact(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

} // namespace

InputRecorder::~InputRecorder()
{
    std::string ignored;
    close(ignored);
}

bool InputRecorder::open(const std::filesystem::path& file, std::string& error)
{
    const std::string kind = OutputFile::whatElse(file);
    if (!kind.empty()) {
        error = file.string() + ": cannot record into " + kind;
        return false;
    }
    std::string problem;
    file_ = OutputFile::open(file, OutputFile::Mode::Replace, problem);
    if (!file_) {
        error = file.string() + ": " + problem;
        return false;
    }
    path_ = file;
    std::fprintf(file_, "# recorded by crust-courier %s; replay with --headless --input %s\n",
                 Platform::version().c_str(), file.filename().c_str());
    // In a window the player closes the ads; the replay waits for the same taps.
    line(0.0, "ad manual");
    return true;
}

void InputRecorder::line(double now, const std::string& text)
{
    if (!file_)
        return;
    // Rounded down, so the event is due in the very frame it was seen in.
    const double time = std::floor(now * 1e6) / 1e6;
    if (std::fprintf(file_, "%.6f %s\n", time, text.c_str()) < 0)
        failed_ = true;
}

void InputRecorder::recordFrame(double now)
{
    if (!file_)
        return;
    if (Screen::width() != screenWidth_ || Screen::height() != screenHeight_) {
        screenWidth_ = Screen::width();
        screenHeight_ = Screen::height();
        line(now, "screen " + std::to_string(screenWidth_) + " " + std::to_string(screenHeight_));
    }
    for (const Touch& touch : Input::touches()) {
        const std::string at = exact(touch.position.x) + " " + exact(touch.position.y);
        if (!finger_ && touch.phase == TouchPhase::Began) {
            finger_ = touch.fingerId;
            line(now, "down " + at);
        } else if (finger_ && touch.fingerId == *finger_) {
            if (touch.phase == TouchPhase::Moved)
                line(now, "move " + at);
            else if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled) {
                line(now, "up");
                finger_.reset();
            }
        }
    }
    for (const std::string& key : Input::keyNames()) {
        if (steers(key))
            continue;
        const bool held = Input::keyHeld(key);
        bool& was = keys_[key];
        // A press and release inside one frame shows as pressed but not held.
        if (!was && (held || Input::keyPressed(key)))
            line(now, "key " + key + " down");
        if (was || Input::keyPressed(key)) {
            if (!held)
                line(now, "key " + key + " up");
        }
        was = held;
    }
}

bool InputRecorder::close(std::string& error)
{
    if (!file_)
        return true;
    const bool flushed = std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (failed_ || !flushed || !closed) {
        error = path_.string() + ": the recording could not be written whole";
        return false;
    }
    return true;
}

} // namespace engine
