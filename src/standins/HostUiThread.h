#pragma once
#include <functional>

namespace engine::host {

// The simulated host's UI thread: a real second thread that runs posted work
// in order, started by the first post. Work that throws is logged on the main
// thread and the thread goes on.
class HostUiThread {
public:
    static void post(std::function<void()> work);
    // True on the UI thread itself.
    static bool isCurrent();
    // Blocks until nothing is left to run. A no-op on the UI thread itself.
    static void waitIdle();
    // Drops what is still queued and joins the thread; the next post starts it anew.
    static void stop();
};

} // namespace engine::host
