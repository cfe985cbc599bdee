#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error, Exception, Assertion };

const char* logLevelName(LogLevel level);

// The engine's log. Every message goes to stderr as "[level] text", reaches
// every subscribed hook and, when a trace is open, the trace. Exception
// messages carry a stack-trace text. Debug messages (details such as the
// folders in use, and what third-party libraries print) go only to stderr,
// when its level is Debug (--verbose): never to the trace, which stays the
// same on every machine, nor to hooks.
//
// Any thread may log; the hooks and the trace belong to the main thread (the
// thread that started the process). A message from another thread goes to
// stderr at once and to no hook; it waits, in order, for the trace until the
// main thread's next message or deliverPending(), which the engine calls at
// the start of every frame.
class Log {
public:
    using Hook = std::function<void(LogLevel level, const std::string& message, const std::string& stackTrace)>;

    static void debug(std::string_view message);
    static void info(std::string_view message);
    static void warning(std::string_view message);
    static void error(std::string_view message);
    static void exception(std::string_view message, std::string stackTrace = {});
    static void assertion(std::string_view message);
    static void write(LogLevel level, std::string_view message, std::string stackTrace = {});

    // Returns an id for unsubscribe. Hooks may log; nested messages are not
    // re-dispatched to hooks, so a hook cannot recurse forever. A hook sees
    // the main thread's messages, on the main thread; any thread may
    // subscribe and unsubscribe.
    static std::size_t subscribe(Hook hook);
    static void unsubscribe(std::size_t id);

    // On the main thread: writes the messages other threads logged since the
    // last delivery into the trace. Elsewhere it does nothing.
    static void deliverPending();

    // Messages below this level are kept off stderr (hooks still see them).
    // Info by default; --quiet makes it Warning, --verbose Debug.
    static void setStderrLevel(LogLevel level);
    static LogLevel stderrLevel();

    // A readable description of the current call stack.
    static std::string currentStackTrace();
};

} // namespace engine
