#include "support/TestFiles.h"
#include "support/EngineFixture.h"
#include "support/HookRecorder.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

namespace {

using engine::Trace;

struct NumberCase {
    double value;
    const char* text;
};

// Catches numbers whose text depends on noise below the fourth decimal,
// keeps trailing zeros, prints a negative zero, or is not valid JSON.
TEST(TraceTest, NumbersHaveAStableText)
{
    const NumberCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {2.0, "2"},
        {1.5, "1.5"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {static_cast<double>(0.1f), "0.1"},
        {1.0 / 3.0, "0.3333"},
        {2.0 / 3.0, "0.6667"},
        {123.456789, "123.4568"},
        {100.0, "100"},
        {1e6, "1000000"},
        {-0.00001, "0"},
        {0.00004, "0"},
        {0.00006, "0.0001"},
        {static_cast<double>(1.0f / 60.0f) * 3, "0.05"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Trace::number(c.value), c.text);
    }
}

struct QuoteCase {
    const char* text;
    const char* quoted;
};

// Catches strings that would break a JSON line.
TEST(TraceTest, QuoteEscapesWhatJsonNeeds)
{
    const QuoteCase cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"two\nlines\r\n", R"("two\nlines\r\n")"},
        {"tab\there", R"("tab\there")"},
        {"bell\x07", R"("bell\u0007")"},
        {"pizza \xc3\xa0 la", "\"pizza \xc3\xa0 la\""},
    };
    for (const QuoteCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Trace::quote(c.text), c.quoted);
    }
}

// Catches bytes that are not UTF-8 (from a damaged file quoted in a log
// line) copied into the trace, which makes the whole line invalid JSON.
TEST(TraceTest, QuoteKeepsTheLineUtf8)
{
    const QuoteCase cases[] = {
        {"RED\xff", R"("RED\\xff")"},
        {"cut \xc3", R"("cut \\xc3")"},
        {"overlong \xc0\xaf", R"("overlong \\xc0\\xaf")"},
        {"surrogate \xed\xa0\x80", R"("surrogate \\xed\\xa0\\x80")"},
        {"\xe4\xbd\xa0\xe5\xa5\xbd", "\"\xe4\xbd\xa0\xe5\xa5\xbd\""},
    };
    for (const QuoteCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Trace::quote(c.text), c.quoted);
    }
}

class TraceFileTest : public EngineFixture {
protected:
    ~TraceFileTest() override { Trace::close(); }
    TempFolder temp;
};

// Catches a record without its time, frame and kind first, or with fields
// out of order or badly typed.
TEST_F(TraceFileTest, RecordIsOneJsonLine)
{
    const auto file = temp / "trace.jsonl";
    ASSERT_TRUE(Trace::open(file.string()));
    runFrames(3);
    Trace::record("audio")
        .field("clip", "bgm_home")
        .field("volume", 0.5f)
        .field("loops", 3)
        .field("id", std::uint64_t{18446744073709551615u})
        .field("muted", false)
        .rawField("at", "[1,2]")
        .write();
    Trace::record("quit").write();
    Trace::close();

    EXPECT_EQ(readFile(file), "{\"t\":0.05,\"f\":3,\"kind\":\"audio\",\"clip\":\"bgm_home\",\"volume\":0.5,"
                              "\"loops\":3,\"id\":18446744073709551615,\"muted\":false,\"at\":[1,2]}\n"
                              "{\"t\":0.05,\"f\":3,\"kind\":\"quit\"}\n");
}

// Catches records written while no trace is open, written twice, or written
// into a trace opened after they were made; and an open that keeps old lines.
TEST_F(TraceFileTest, WritesOnlyWhileOpen)
{
    const auto file = temp / "trace.jsonl";
    EXPECT_FALSE(Trace::isOpen());
    Trace::record("before").write();
    Trace::Record early = Trace::record("early");

    ASSERT_TRUE(Trace::open(file.string()));
    early.write();
    Trace::Record once = Trace::record("once");
    once.write();
    once.write();
    Trace::close();
    Trace::record("after").write();
    EXPECT_EQ(readFile(file), "{\"t\":0,\"f\":0,\"kind\":\"once\"}\n");

    ASSERT_TRUE(Trace::open(file.string()));
    Trace::close();
    EXPECT_EQ(readFile(file), "") << "opening truncates";

    EXPECT_FALSE(Trace::open((temp / "no/such/folder/trace.jsonl").string()));
    EXPECT_FALSE(Trace::isOpen());
}

// Catches lines held in a buffer until close: a run that aborts or crashes
// would leave an empty trace.
TEST_F(TraceFileTest, EachLineIsInTheFileAsSoonAsItIsWritten)
{
    const auto file = temp / "trace.jsonl";
    ASSERT_TRUE(Trace::open(file.string()));
    Trace::record("first").write();
    EXPECT_EQ(readFile(file), "{\"t\":0,\"f\":0,\"kind\":\"first\"}\n");
    runFrames(1);
    Trace::record("second").write();
    const std::string both = readFile(file);
    EXPECT_EQ(std::count(both.begin(), both.end(), '\n'), 2) << both;
}

// Catches a trace that silently loses its lines (a full disk) and reports
// success, and a write error that outlives the next open.
TEST_F(TraceFileTest, AFailedWriteIsKeptAndReportedByClose)
{
    for (const bool flushEachLine : {true, false}) {
        SCOPED_TRACE(flushEachLine ? "flushed per line" : "buffered");
        const FileSizeLimit full(0);
        ASSERT_TRUE(Trace::open((temp / "full.jsonl").string(), flushEachLine));
        EXPECT_TRUE(Trace::writeError().empty());
        Trace::record("lost").write();
        EXPECT_FALSE(Trace::close());
        EXPECT_NE(Trace::writeError(), "");
    }
    ASSERT_TRUE(Trace::open((temp / "trace.jsonl").string()));
    EXPECT_TRUE(Trace::writeError().empty());
    Trace::record("kept").write();
    EXPECT_TRUE(Trace::close());
    EXPECT_TRUE(Trace::close()) << "closing with no file open is no failure";
}

// Catches a trace opened on a named pipe (the game blocked for ever at its
// first line) or on a device: refused at once, with the reason.
TEST_F(TraceFileTest, OnlyARegularFileIsOpened)
{
    const auto pipe = temp / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const char* path : {pipe.c_str(), "/dev/null", temp.path().c_str()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Trace::open(path));
        EXPECT_FALSE(Trace::isOpen());
        EXPECT_NE(Trace::writeError().find(", not a regular file"), std::string::npos) << Trace::writeError();
    }
    EXPECT_NE(Trace::writeError().find("a folder"), std::string::npos) << Trace::writeError();
}

// Catches a quit line with a zero status, a status not kept for the run's
// owner, or a kept status that survives into the next trace.
TEST_F(TraceFileTest, QuitLinesKeepTheirStatus)
{
    const auto file = temp / "trace.jsonl";
    EXPECT_EQ(Trace::quitStatus(), std::nullopt);
    Trace::writeQuit(3);
    EXPECT_EQ(Trace::quitStatus(), std::nullopt) << "nothing written with no trace open";
    ASSERT_TRUE(Trace::open(file.string()));
    Trace::writeQuit(0);
    EXPECT_EQ(Trace::quitStatus(), 0);
    Trace::writeQuit(3);
    EXPECT_EQ(Trace::quitStatus(), 3);
    ASSERT_TRUE(Trace::close());
    EXPECT_EQ(readFile(file), "{\"t\":0,\"f\":0,\"kind\":\"quit\"}\n"
                              "{\"t\":0,\"f\":0,\"kind\":\"quit\",\"status\":3}\n");
    ASSERT_TRUE(Trace::open(file.string()));
    EXPECT_EQ(Trace::quitStatus(), std::nullopt);
}

// Catches a scene line written before the scene is built: a scene that
// fails to load would still be named in the trace as loaded.
TEST_F(TraceFileTest, TheSceneLineFollowsASuccessfulLoadOnly)
{
    const auto file = temp / "trace.jsonl";
    ASSERT_TRUE(Trace::open(file.string()));
    engine.setSceneBuilder([](const std::string& name) {
        Trace::record("building").field("name", name).write();
        return name != "Broken";
    });
    EXPECT_FALSE(engine.loadSceneNow("Broken"));
    EXPECT_TRUE(engine.loadSceneNow("Game"));
    ASSERT_TRUE(Trace::close());
    EXPECT_EQ(readFile(file), "{\"t\":0,\"f\":0,\"kind\":\"building\",\"name\":\"Broken\"}\n"
                              "{\"t\":0,\"f\":0,\"kind\":\"building\",\"name\":\"Game\"}\n"
                              "{\"t\":0,\"f\":0,\"kind\":\"scene\",\"name\":\"Game\"}\n");
}

// Writes the trace of a short scripted run: an object that moves a little
// every frame and notes where it is.
std::string traceOfARun(const std::filesystem::path& file)
{
    engine::Engine engine;
    HookRecorder& mover = *engine.world().createObject("mover").addComponent<HookRecorder>();
    mover.on("frame", [](HookRecorder& self) {
        self.transform().translate({0.1f * engine::Time::deltaTime(), 0, 1.0f / 3.0f});
        Trace::record("pose")
            .field("x", self.transform().position().x)
            .field("z", self.transform().position().z)
            .write();
    });
    Trace::open(file.string());
    for (int i = 0; i < 120; ++i)
        engine.runFrame(1.0f / 60.0f);
    Trace::close();
    return readFile(file);
}

// Catches a trace that differs between two runs of the same input.
TEST(TraceRunTest, SameRunGivesTheSameBytes)
{
    TempFolder temp;
    const std::string first = traceOfARun(temp / "first.jsonl");
    const std::string second = traceOfARun(temp / "second.jsonl");
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 120);
    EXPECT_EQ(first, second);
}

} // namespace
