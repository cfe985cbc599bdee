#pragma once
#include <atomic>
#include <thread>

namespace engine {

// Ctrl+C (SIGINT) and a polite kill (SIGTERM), for as long as this lives:
//   - the first asks the loop to stop (requested()), so that it ends
//     normally between two frames and nothing unsaved is lost;
//   - a second Ctrl+C ends the process at once, exit status 130;
//   - a frame that does not end within `graceSeconds` of the first (a
//     hung frame never reaches the check) ends the process then, exit
//     status 128 + the signal, with one line on standard error.
// Saved files are written whole or not at all, so ending at once loses at
// most what was not saved yet. One at a time; the handlers before it come
// back when it goes.
class StopSignals {
public:
    explicit StopSignals(double graceSeconds = 3.0);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // True once either signal came.
    static bool requested();

private:
    void watch(double graceSeconds);

    std::atomic<bool> done_{false};
    std::thread watchdog_;
};

} // namespace engine
