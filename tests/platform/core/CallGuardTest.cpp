#include "platform/core/CallGuard.h"

#include "support/LogCapture.h"

#include "platform/core/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using engine::CallGuard;
using engine::LogLevel;
using ::testing::ElementsAre;

struct Soggy {};

// Catches an exception that escapes the guard, a failure reported as a
// success, a message at another level than exception, or one that does not
// say what ran and what was thrown (also for exceptions outside
// std::exception).
TEST(CallGuard, AnEscapingExceptionIsLoggedWithWhatRanAndWhatWasThrown)
{
    struct Case {
        void (*work)();
        const char* message;
    };
    const Case cases[] = {
        {[] { throw std::out_of_range("slice 9"); }, "click handler of 'btn_next' threw std::out_of_range: slice 9"},
        {[] { throw Soggy{}; }, "click handler of 'btn_next' threw (anonymous namespace)::Soggy"},
        {[] { throw 42; }, "click handler of 'btn_next' threw int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        LogCapture log;
        int described = 0;
        bool ok = true;
        EXPECT_NO_THROW(ok = CallGuard::run(c.work, [&] {
                            ++described;
                            return std::string("click handler of 'btn_next'");
                        }));
        EXPECT_FALSE(ok);
        EXPECT_EQ(described, 1);
        EXPECT_THAT(log.of(LogLevel::Exception), ElementsAre(c.message));
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

// Catches work that is not run, a success reported as a failure, or a
// description built (and logged) when nothing went wrong.
TEST(CallGuard, WorkThatReturnsIsReportedAsDoneWithoutALog)
{
    LogCapture log;
    int runs = 0;
    EXPECT_TRUE(CallGuard::run([&] { ++runs; }, []() -> std::string { throw std::logic_error("described"); }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(log.lines().empty());
}

// Catches a log hook that throws while the exception is logged taking the
// program down (the guard's callers cannot take a second exception).
TEST(CallGuard, AFailingLogHookDoesNotEscape)
{
    const std::size_t hook = engine::Log::subscribe(
        [](LogLevel, const std::string&, const std::string&) { throw std::runtime_error("analytics down"); });
    bool ok = true;
    EXPECT_NO_THROW(ok = CallGuard::run([] { throw std::runtime_error("x"); }, [] { return std::string("hook"); }));
    engine::Log::unsubscribe(hook);
    EXPECT_FALSE(ok);
}

} // namespace
