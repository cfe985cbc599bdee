#include "standins/HostUiThread.h"

#include "standins/HostState.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

namespace engine::host {
namespace {

thread_local bool isUiThread = false;

struct Worker {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> work;
    bool busy = false;
    bool stop = false;
};

Worker& worker()
{
    static Worker* w = new Worker;
    return *w;
}

// Joins the UI thread at exit.
struct StopAtExit {
    ~StopAtExit() { HostUiThread::stop(); }
} stopAtExit;

} // namespace

void HostUiThread::post(std::function<void()> work)
{
    Worker& w = worker();
    {
        std::lock_guard lock(w.mutex);
        w.stop = false;
        w.work.push_back(std::move(work));
        if (!w.thread.joinable()) {
            w.thread = std::thread([&w] {
                isUiThread = true;
                std::unique_lock held(w.mutex);
                for (;;) {
                    w.changed.wait(held, [&w] { return w.stop || !w.work.empty(); });
                    if (w.stop || w.work.empty())
                        return;
                    auto next = std::move(w.work.front());
                    w.work.pop_front();
                    w.busy = true;
                    held.unlock();
                    try {
                        next();
                    } catch (const std::exception& e) {
                        hostError(std::string("the UI thread's work failed: ") + e.what());
                    } catch (...) {
                        hostError("the UI thread's work failed");
                    }
                    held.lock();
                    w.busy = false;
                    w.changed.notify_all();
                }
            });
        }
    }
    w.changed.notify_all();
}

bool HostUiThread::isCurrent()
{
    return isUiThread;
}

void HostUiThread::waitIdle()
{
    if (isUiThread)
        return;
    Worker& w = worker();
    std::unique_lock lock(w.mutex);
    w.changed.wait(lock, [&w] { return w.work.empty() && !w.busy; });
}

void HostUiThread::stop()
{
    Worker& w = worker();
    {
        std::lock_guard lock(w.mutex);
        w.stop = true;
        w.work.clear();
    }
    w.changed.notify_all();
    if (w.thread.joinable())
        w.thread.join();
    std::lock_guard lock(w.mutex);
    w.stop = false;
    w.busy = false;
}

} // namespace engine::host
