#include "support/TestFiles.h"
#include "support/TempFolder.h"

#include "platform/core/Log.h"
#include "platform/core/Trace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::Log;
using engine::LogLevel;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

struct Message {
    LogLevel level;
    std::string text;
    std::string stackTrace;
};

// Subscribes for the length of a test and keeps what the hook saw.
class LogTest : public ::testing::Test {
protected:
    LogTest()
    {
        hook = Log::subscribe([this](LogLevel level, const std::string& text, const std::string& stackTrace) {
            seen.push_back(Message{level, text, stackTrace});
        });
    }
    ~LogTest() override { Log::unsubscribe(hook); }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const Message& m : seen)
            out.push_back(m.text);
        return out;
    }

    std::vector<Message> seen;
    std::size_t hook = 0;
};

// The kind-"log" lines of a trace file, message texts only, in order.
std::vector<std::string> tracedMessages(const std::filesystem::path& file)
{
    std::vector<std::string> messages;
    std::istringstream lines(readFile(file));
    const std::string key = "\"message\":\"";
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(key);
        if (line.find("\"kind\":\"log\"") != std::string::npos && at != std::string::npos)
            messages.push_back(line.substr(at + key.size(), line.rfind('"') - at - key.size()));
    }
    return messages;
}

// Catches a hook or the trace run on the thread that logged (the game's
// hooks touch the scene, and the trace file belongs to the main thread), a
// hook handed another thread's message (the game's analytics hook is for
// the main thread's own), and another thread's messages lost from the trace
// or put out of order.
TEST_F(LogTest, AnotherThreadsMessagesReachTheTraceOnTheMainThreadAndNoHook)
{
    TempFolder temp;
    ASSERT_TRUE(engine::Trace::open((temp / "trace.jsonl").string()));
    std::vector<std::thread::id> hookThreads;
    const std::size_t where = Log::subscribe(
        [&](LogLevel, const std::string&, const std::string&) { hookThreads.push_back(std::this_thread::get_id()); });
    std::thread([] {
        Log::info("one");
        Log::exception("two", "at the worker");
        Log::deliverPending(); // not the main thread: does nothing
    }).join();
    // A message of the main thread first writes what waits before it.
    Log::info("three");
    std::thread([] { Log::error("four"); }).join();
    Log::deliverPending();
    Log::unsubscribe(where);
    engine::Trace::close();

    EXPECT_THAT(tracedMessages(temp / "trace.jsonl"), ElementsAre("one", "two", "three", "four"));
    EXPECT_THAT(texts(), ElementsAre("three"));
    ASSERT_EQ(hookThreads.size(), 1u);
    EXPECT_EQ(hookThreads[0], std::this_thread::get_id());
}

// Catches a log that loses or tears messages when threads log while the
// main thread subscribes, unsubscribes and logs; the ThreadSanitizer build
// runs it to catch the races themselves.
TEST_F(LogTest, ThreadsLoggingAtOnceLoseNothing)
{
    constexpr int threads = 4;
    constexpr int each = 200;
    TempFolder temp;
    ASSERT_TRUE(engine::Trace::open((temp / "trace.jsonl").string()));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < each; ++i)
                Log::info("worker " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (int i = 0; i < each; ++i) {
        const std::size_t extra = Log::subscribe([](LogLevel, const std::string&, const std::string&) {});
        Log::info("main line " + std::to_string(i));
        Log::unsubscribe(extra);
    }
    for (std::thread& w : workers)
        w.join();
    Log::deliverPending();
    engine::Trace::close();

    EXPECT_EQ(seen.size(), static_cast<std::size_t>(each));
    const std::vector<std::string> traced = tracedMessages(temp / "trace.jsonl");
    ASSERT_EQ(traced.size(), static_cast<std::size_t>((threads + 1) * each));
    // Each thread's lines arrive in the order it wrote them.
    std::vector<int> next(threads, 0);
    int mainNext = 0;
    for (const std::string& text : traced) {
        int t = 0, i = 0;
        if (std::sscanf(text.c_str(), "worker %d line %d", &t, &i) == 2) {
            ASSERT_TRUE(t >= 0 && t < threads) << text;
            EXPECT_EQ(i, next[static_cast<std::size_t>(t)]++) << text;
        } else {
            ASSERT_EQ(std::sscanf(text.c_str(), "main line %d", &i), 1) << text;
            EXPECT_EQ(i, mainNext++) << text;
        }
    }
}

// Catches a hook that throws leaving the log convinced it is still inside a
// hook, so that no later message reaches any hook.
TEST_F(LogTest, HookThatThrowsDoesNotSilenceLaterMessages)
{
    bool thrown = false;
    const std::size_t thrower = Log::subscribe([&](LogLevel, const std::string&, const std::string&) {
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("hook failed");
        }
    });
    EXPECT_THROW(Log::info("first"), std::runtime_error);
    Log::unsubscribe(thrower);
    Log::info("second");
    EXPECT_EQ(texts().back(), "second");
}

// Catches a level that does not reach the hook, or reaches it as another.
TEST_F(LogTest, HookSeesEveryLevel)
{
    Log::info("i");
    Log::warning("w");
    Log::error("e");
    Log::exception("x");
    Log::assertion("a");
    Log::write(LogLevel::Warning, "written");

    ASSERT_EQ(seen.size(), 6u);
    const LogLevel levels[] = {LogLevel::Info,      LogLevel::Warning,   LogLevel::Error,
                               LogLevel::Exception, LogLevel::Assertion, LogLevel::Warning};
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].level, levels[i]) << seen[i].text;
    EXPECT_THAT(texts(), ElementsAre("i", "w", "e", "x", "a", "written"));
}

// Catches exception messages without a stack-trace text, other levels
// that carry one, and a given stack trace that is replaced.
TEST_F(LogTest, ExceptionMessagesCarryAStackTrace)
{
    Log::exception("the oven is cold");
    Log::error("plain");
    Log::exception("given", "frame one\nframe two\n");

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[0].stackTrace.empty());
    EXPECT_NE(seen[0].stackTrace.find('\n'), std::string::npos) << "one line per frame";
    EXPECT_TRUE(seen[1].stackTrace.empty());
    EXPECT_EQ(seen[2].stackTrace, "frame one\nframe two\n");
    EXPECT_FALSE(Log::currentStackTrace().empty());
}

// Catches a hook that logs and so recurses forever, or a log that stays
// deaf to hooks afterwards.
TEST_F(LogTest, HookThatLogsDoesNotRecurse)
{
    int calls = 0;
    const std::size_t echo = Log::subscribe([&](LogLevel, const std::string& text, const std::string&) {
        ++calls;
        Log::info("echo of " + text);
    });
    Log::info("first");
    Log::info("second");
    Log::unsubscribe(echo);

    EXPECT_EQ(calls, 2);
    EXPECT_THAT(texts(), ElementsAre("first", "second"));
}

// Catches an unsubscribed hook that still hears messages, and a hook that
// unsubscribes itself and so breaks the walk over the others.
TEST_F(LogTest, UnsubscribeStopsOnlyThatHook)
{
    std::size_t once = 0;
    int onceCalls = 0;
    once = Log::subscribe([&](LogLevel, const std::string&, const std::string&) {
        ++onceCalls;
        Log::unsubscribe(once);
    });
    const std::size_t later = Log::subscribe([](LogLevel, const std::string&, const std::string&) {});
    EXPECT_NE(once, later);

    Log::info("one");
    Log::info("two");
    Log::unsubscribe(later);

    EXPECT_EQ(onceCalls, 1);
    EXPECT_THAT(texts(), ElementsAre("one", "two"));
}

// Catches level names that the trace and stderr would print wrongly.
TEST(LogLevelTest, Names)
{
    EXPECT_STREQ(engine::logLevelName(LogLevel::Debug), "debug");
    EXPECT_STREQ(engine::logLevelName(LogLevel::Info), "info");
    EXPECT_STREQ(engine::logLevelName(LogLevel::Warning), "warning");
    EXPECT_STREQ(engine::logLevelName(LogLevel::Error), "error");
    EXPECT_STREQ(engine::logLevelName(LogLevel::Exception), "exception");
    EXPECT_STREQ(engine::logLevelName(LogLevel::Assertion), "assertion");
}

// Catches messages missing from stderr or printed without their level, and
// a stderr level that does not hold back the lower ones.
TEST(LogOutputTest, StderrShowsTheLevelAndHonoursTheThreshold)
{
    TempFolder temp;
    const std::filesystem::path captured = temp / "stderr.txt";
    std::fflush(stderr);
    const int saved = ::dup(2);
    std::FILE* file = std::fopen(captured.c_str(), "w");
    ASSERT_NE(file, nullptr);
    ::dup2(::fileno(file), 2);

    Log::setStderrLevel(LogLevel::Warning);
    Log::info("quiet info");
    Log::warning("loud warning");
    Log::error("loud error");
    Log::setStderrLevel(LogLevel::Exception);
    Log::error("held back");

    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(file);

    const std::string text = readFile(captured);
    EXPECT_THAT(text, HasSubstr("[warning] loud warning\n"));
    EXPECT_THAT(text, HasSubstr("[error] loud error\n"));
    EXPECT_THAT(text, Not(HasSubstr("quiet info")));
    EXPECT_THAT(text, Not(HasSubstr("held back")));
}

// Catches debug lines (folders of this machine, third-party chatter) on a
// terminal that did not ask for them, or in the trace or the hooks, where
// they would make a trace differ between machines.
TEST_F(LogTest, DebugLinesReachOnlyAVerboseTerminal)
{
    TempFolder temp;
    const std::filesystem::path captured = temp / "stderr.txt";
    ASSERT_TRUE(engine::Trace::open((temp / "t.jsonl").string()));
    std::fflush(stderr);
    const int saved = ::dup(2);
    std::FILE* file = std::fopen(captured.c_str(), "w");
    ASSERT_NE(file, nullptr);
    ::dup2(::fileno(file), 2);

    const LogLevel before = Log::stderrLevel();
    Log::setStderrLevel(LogLevel::Info);
    Log::debug("held back");
    Log::setStderrLevel(LogLevel::Debug);
    Log::debug("shown");
    Log::setStderrLevel(before);

    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(file);
    engine::Trace::close();

    const std::string text = readFile(captured);
    EXPECT_THAT(text, HasSubstr("[debug] shown\n"));
    EXPECT_THAT(text, Not(HasSubstr("held back")));
    EXPECT_TRUE(seen.empty());
    EXPECT_THAT(readFile(temp / "t.jsonl"), Not(HasSubstr("debug")));
}

// Catches a file's raw bytes, quoted in a message, reaching the terminal as
// they are: escape sequences that recolour or clear it, and bytes that are
// not UTF-8. Letters of any script stay readable; hooks still get the text.
TEST(LogOutputTest, StderrShowsControlAndNonUtf8BytesEscaped)
{
    TempFolder temp;
    const std::filesystem::path captured = temp / "stderr.txt";
    std::vector<std::string> hooked;
    const std::size_t hook =
        Log::subscribe([&](LogLevel, const std::string& text, const std::string&) { hooked.push_back(text); });
    std::fflush(stderr);
    const int saved = ::dup(2);
    std::FILE* file = std::fopen(captured.c_str(), "w");
    ASSERT_NE(file, nullptr);
    ::dup2(::fileno(file), 2);

    Log::setStderrLevel(LogLevel::Error);
    Log::error("bad 'No\x1b[32mSuch\xff' in caf\xc3\xa9.scene\r");
    Log::setStderrLevel(LogLevel::Exception);

    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(file);
    Log::unsubscribe(hook);

    EXPECT_EQ(readFile(captured), "[error] bad 'No\\x1b[32mSuch\\xff' in caf\xc3\xa9.scene\\x0d\n");
    EXPECT_THAT(hooked, ElementsAre("bad 'No\x1b[32mSuch\xff' in caf\xc3\xa9.scene\r"));
}

// Catches log lines missing from an open trace.
TEST(LogOutputTest, MessagesGoIntoTheTrace)
{
    TempFolder temp;
    ASSERT_TRUE(engine::Trace::open((temp / "trace.jsonl").string()));
    Log::warning("crust \"burnt\"");
    engine::Trace::close();

    EXPECT_THAT(readFile(temp / "trace.jsonl"),
                HasSubstr(R"("kind":"log","level":"warning","message":"crust \"burnt\""})"));
}

} // namespace
