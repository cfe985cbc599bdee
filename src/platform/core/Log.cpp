#include "platform/core/Log.h"

#include "platform/core/Trace.h"
#include "platform/core/Utf8Text.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct State {
    std::vector<std::pair<std::size_t, Log::Hook>> hooks;
    std::size_t nextId = 1;
    LogLevel stderrLevel = LogLevel::Info;
    int depth = 0;
};

State& state()
{
    static State s;
    return s;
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
    const std::string text(message);
    if (static_cast<int>(level) >= static_cast<int>(s.stderrLevel))
        // A message may quote a file's bytes; the terminal gets them escaped.
        std::fprintf(stderr, "[%s] %s\n", logLevelName(level), Utf8Text::printable(text).c_str());
    if (level == LogLevel::Debug)
        return;
    Trace::record("log").field("level", logLevelName(level)).field("message", text).write();
    if (s.depth > 0)
        return;
    // Hooks may subscribe or unsubscribe while they run: walk a copy. The
    // depth comes back down even if a hook throws.
    struct Depth {
        int& value;
        explicit Depth(int& v) : value(v) { ++value; }
        ~Depth() { --value; }
    } depth(s.depth);
    const auto hooks = s.hooks;
    for (const auto& [id, hook] : hooks)
        hook(level, text, stackTrace);
}

std::size_t Log::subscribe(Hook hook)
{
    State& s = state();
    const std::size_t id = s.nextId++;
    s.hooks.emplace_back(id, std::move(hook));
    return id;
}

void Log::unsubscribe(std::size_t id)
{
    std::erase_if(state().hooks, [id](const auto& entry) { return entry.first == id; });
}

void Log::setStderrLevel(LogLevel level)
{
    state().stderrLevel = level;
}

LogLevel Log::stderrLevel()
{
    return state().stderrLevel;
}

std::string Log::currentStackTrace()
{
    void* frames[32];
    const int count = backtrace(frames, 32);
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    std::string text;
    for (int i = 1; i < count && symbols; ++i) {
        text += symbols.get()[i];
        text += '\n';
    }
    return text;
}

} // namespace engine
