#include "platform/core/Log.h"

#include "platform/core/Trace.h"
#include "platform/core/Utf8Text.h"

#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Static initialisation runs on the thread that starts the process.
const std::thread::id mainThreadId = std::this_thread::get_id();

struct Message {
    LogLevel level;
    std::string text;
    std::string stackTrace;
};

struct State {
    std::mutex mutex; // guards hooks, nextId and pending
    std::vector<std::pair<std::size_t, Log::Hook>> hooks;
    std::size_t nextId = 1;
    std::deque<Message> pending;
    std::atomic<LogLevel> stderrLevel{LogLevel::Info};
    int depth = 0; // main thread only
};

State& state()
{
    // Built on first use, so logging from another file's static initializer finds it ready.
    static State s;
    return s;
}

void trace(const Message& message)
{
    Trace::record("log").field("level", logLevelName(message.level)).field("message", message.text).write();
}

// The trace and the hooks see `message`; main thread only.
void dispatch(State& s, const Message& message)
{
    trace(message);
    if (s.depth > 0)
        return;
    // Hooks may subscribe or unsubscribe while they run: walk a copy. The
    // depth comes back down even if a hook throws.
    struct Depth {
        int& value;
        explicit Depth(int& v) : value(v) { ++value; }
        ~Depth() { --value; }
    } depth(s.depth);
    std::vector<std::pair<std::size_t, Log::Hook>> hooks;
    {
        std::lock_guard lock(s.mutex);
        hooks = s.hooks;
    }
    for (const auto& [id, hook] : hooks)
        hook(message.level, message.text, message.stackTrace);
}

} // namespace

const char* logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Exception: return "exception";
    case LogLevel::Assertion: return "assertion";
    }
    return "info";
}

void Log::debug(std::string_view message)
{
    write(LogLevel::Debug, message);
}
void Log::info(std::string_view message)
{
    write(LogLevel::Info, message);
}
void Log::warning(std::string_view message)
{
    write(LogLevel::Warning, message);
}
void Log::error(std::string_view message)
{
    write(LogLevel::Error, message);
}
void Log::assertion(std::string_view message)
{
    write(LogLevel::Assertion, message);
}

void Log::exception(std::string_view message, std::string stackTrace)
{
    if (stackTrace.empty())
        stackTrace = currentStackTrace();
    write(LogLevel::Exception, message, std::move(stackTrace));
}

void Log::write(LogLevel level, std::string_view message, std::string stackTrace)
{
    State& s = state();
    Message m{level, std::string(message), std::move(stackTrace)};
    if (static_cast<int>(level) >= static_cast<int>(s.stderrLevel.load(std::memory_order_relaxed)))
        // A message may quote a file's bytes; the terminal gets them escaped.
        // One call per line, so lines of several threads do not mix.
        std::fprintf(stderr, "[%s] %s\n", logLevelName(level), Utf8Text::printable(m.text).c_str());
    if (level == LogLevel::Debug)
        return;
    if (std::this_thread::get_id() != mainThreadId) {
        std::lock_guard lock(s.mutex);
        s.pending.push_back(std::move(m));
        return;
    }
    deliverPending();
    dispatch(s, m);
}

void Log::deliverPending()
{
    if (std::this_thread::get_id() != mainThreadId)
        return;
    State& s = state();
    {
        // Most frames have nothing waiting; an empty queue is not swapped,
        // as making one allocates.
        std::lock_guard lock(s.mutex);
        if (s.pending.empty())
            return;
    }
    std::deque<Message> pending;
    {
        std::lock_guard lock(s.mutex);
        pending.swap(s.pending);
    }
    for (const Message& m : pending)
        trace(m);
}

std::size_t Log::subscribe(Hook hook)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    const std::size_t id = s.nextId++;
    s.hooks.emplace_back(id, std::move(hook));
    return id;
}

void Log::unsubscribe(std::size_t id)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.hooks, [id](const auto& entry) { return entry.first == id; });
}

void Log::setStderrLevel(LogLevel level)
{
    state().stderrLevel.store(level, std::memory_order_relaxed);
}

LogLevel Log::stderrLevel()
{
    return state().stderrLevel.load(std::memory_order_relaxed);
}

std::string Log::currentStackTrace()
{
    void* frames[32];
    const int count = backtrace(frames, 32);
    // The array and its strings are one malloc'ed block, so a single free releases both. On
    // failure it is null and the text stays empty.
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    std::string text;
    // Frame 0 is this function itself, so at most 31 lines are returned.
    for (int i = 1; i < count && symbols; ++i) {
        text += symbols.get()[i];
        text += '\n';
    }
    return text;
}

} // namespace engine
