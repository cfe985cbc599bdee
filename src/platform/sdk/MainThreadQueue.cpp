#include "platform/sdk/MainThreadQueue.h"

#include "platform/core/Log.h"

#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace engine {
namespace {

// Static initialisation runs on the thread that starts the process.
const std::thread::id mainThreadId = std::this_thread::get_id();

struct State {
    std::mutex mutex;
    std::deque<std::function<void()>> work;
};

// Never destroyed: a host thread may still post while statics go away.
State& state()
{
    static State* s = new State;
    return *s;
}

} // namespace

void MainThreadQueue::post(std::function<void()> work)
{
    if (!work)
        return;
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.work.push_back(std::move(work));
}

std::size_t MainThreadQueue::drain()
{
    if (!isMainThread())
        return 0;
    State& s = state();
    {
        // Most frames have nothing to run; making the batch would allocate.
        std::lock_guard lock(s.mutex);
        if (s.work.empty())
            return 0;
    }
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(s.mutex);
        batch.swap(s.work);
    }
    for (auto& work : batch) {
        try {
            work();
        } catch (const std::exception& e) {
            Log::exception(std::string("work handed to the main thread failed: ") + e.what());
        } catch (...) {
            Log::exception("work handed to the main thread failed");
        }
    }
    return batch.size();
}

std::size_t MainThreadQueue::pending()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.work.size();
}

void MainThreadQueue::clear()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.work.clear();
}

bool MainThreadQueue::isMainThread()
{
    return std::this_thread::get_id() == mainThreadId;
}

} // namespace engine
