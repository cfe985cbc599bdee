/*
 * Turns stop signals into a flag that the main loop polls, with a watchdog thread as the fallback.
 * The handler only stores the signal number; the thread sees it, starts the grace period and ends
 * the process unless the destructor sets done_ in time.
 */
#include "platform/core/StopSignals.h"

#include <unistd.h>

#include <chrono>
#include <csignal>

namespace engine {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

// Only async-signal-safe calls here: write and _exit.
void say(const char* text)
{
    std::size_t length = 0;
    while (text[length] != '\0')
        ++length;
    const ssize_t written = ::write(STDERR_FILENO, text, length);
    (void)written;
}

extern "C" void onStopSignal(int signal)
{
    // Any earlier stop signal counts, so a single Ctrl+C after a SIGTERM also exits here. A
    // repeated SIGTERM only stores its number again.
    if (stopSignal != 0 && signal == SIGINT) {
        say("stopped at once by a second Ctrl+C\n");
        ::_exit(128 + SIGINT);
    }
    stopSignal = signal;
}

using Handler = void (*)(int);
Handler previousInt = SIG_DFL;
Handler previousTerm = SIG_DFL;

} // namespace

StopSignals::StopSignals(double graceSeconds)
{
    // Cleared before the handlers go in, so a signal arriving right after is kept.
    stopSignal = 0;
    previousInt = std::signal(SIGINT, onStopSignal);
    previousTerm = std::signal(SIGTERM, onStopSignal);
    watchdog_ = std::thread([this, graceSeconds] { watch(graceSeconds); });
}

StopSignals::~StopSignals()
{
    // Must precede the join, or the join would wait for a signal that may never come.
    done_ = true;
    watchdog_.join();
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    stopSignal = 0;
}

bool StopSignals::requested()
{
    return stopSignal != 0;
}

void StopSignals::watch(double graceSeconds)
{
    using Clock = std::chrono::steady_clock;
    const auto tick = std::chrono::milliseconds(20);
    while (!done_ && stopSignal == 0)
        std::this_thread::sleep_for(tick);
    const auto deadline = Clock::now() + std::chrono::duration<double>(graceSeconds);
    while (!done_) {
        if (Clock::now() >= deadline) {
            const int signal = stopSignal;
            say("a frame did not end after the stop was asked for; stopped at once\n");
            ::_exit(128 + signal);
        }
        std::this_thread::sleep_for(tick);
    }
}

} // namespace engine
