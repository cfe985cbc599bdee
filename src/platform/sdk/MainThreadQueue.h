#pragma once
#include "platform/core/EngineSystem.h"

#include <cstddef>
#include <functional>

namespace engine {

// Work that other threads (the simulated Android host's UI thread and the
// store callbacks it delivers) hand to the engine's main thread. Any thread
// may post; only the main thread drains. Added to the engine as a system, it
// drains at the start of every frame, before input, so posted work reaches
// engine objects only from the main thread, in the order it was posted.
class MainThreadQueue : public EngineSystem {
public:
    static void post(std::function<void()> work);
    // Runs, on the calling thread, what was posted before the call; work
    // posted while draining waits for the next drain. An exception escaping a
    // piece of work is logged at exception level and the rest still runs.
    // Returns how many ran; 0 and nothing run when called off the main thread.
    static std::size_t drain();
    static std::size_t pending();
    // Drops what is waiting (tests).
    static void clear();

    // The thread that started the process.
    static bool isMainThread();

    void readInput() override { drain(); }
};

} // namespace engine
