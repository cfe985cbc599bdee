#include "framework/util/HttpUtils.h"

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/net/HttpClient.h"
#include "platform/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using qvo::HttpUtils;
using Bytes = std::vector<std::uint8_t>;
using LogLine = std::pair<engine::LogLevel, std::string>;

constexpr engine::LogLevel Info = engine::LogLevel::Info;
constexpr engine::LogLevel Error = engine::LogLevel::Error;

// What the callbacks reported.
struct Outcome {
    int calls = 0;
    int state = -1;
    std::optional<Bytes> data;
    std::string msg;

    qvo::httpCallBack text()
    {
        return [this](int s, std::string d) {
            ++calls;
            state = s;
            data = Bytes(d.begin(), d.end());
            msg = std::move(d);
        };
    }
    qvo::httpCallBackWithBuffer buffer()
    {
        return [this](int s, std::optional<Bytes> d, std::string m) {
            ++calls;
            state = s;
            data = std::move(d);
            msg = std::move(m);
        };
    }
};

std::string textOf(const std::optional<Bytes>& bytes)
{
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<no data>";
}

// Runs routines the way the game does: owned by a component of a real
// engine, driven frame by frame. Frames are bounded (about 10 s of real
// time with the short sleep that lets the loopback server answer), so a
// routine that never completes fails instead of hanging.
class Runner {
public:
    Runner()
    {
        object_ = &engine_.world().createObject("http");
        owner_ = object_->addComponent<engine::Component>();
        logId_ = engine::Log::subscribe([this](engine::LogLevel level, const std::string& message, const std::string&) {
            log.emplace_back(level, message);
        });
    }
    ~Runner() { engine::Log::unsubscribe(logId_); }

    void start(engine::Routine routine) { owner_->startRoutine(std::move(routine)); }
    void frame()
    {
        engine_.runFrame(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    // Frames until the callback came or no routine runs, then a few more to
    // show that nothing else arrives.
    void runUntilDone(const Outcome& outcome, int maxFrames = 3000)
    {
        for (int i = 0; i < maxFrames && outcome.calls == 0 && running() > 0; ++i)
            frame();
        for (int i = 0; i < 5; ++i)
            frame();
    }
    std::size_t running() { return engine_.world().routines().runningCount(); }
    void destroyOwner() { engine_.world().destroy(*object_); }

    std::vector<LogLine> log;

private:
    engine::Engine engine_;
    engine::SceneObject* object_ = nullptr;
    engine::Component* owner_ = nullptr;
    std::size_t logId_ = 0;
};

class HttpUtilsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = std::make_unique<nettest::LoopbackHttpServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override { ASSERT_TRUE(server->ok()) << "the loopback HTTP server did not start"; }

    static std::unique_ptr<nettest::LoopbackHttpServer> server;
};

std::unique_ptr<nettest::LoopbackHttpServer> HttpUtilsTest::server;

// Catches wrong request URLs: a "?" added to a GET without pairs, pairs out
// of map order or not percent-encoded, and the bare "?" that upload and
// download always add. The server echoes the request target it got.
TEST_F(HttpUtilsTest, RequestTargets)
{
    struct Case {
        const char* name;
        std::function<engine::Routine(Outcome&)> routine;
        const char* echoed;
    };
    const Case cases[] = {
        {"GET without pairs", [](Outcome& o) { return HttpUtils::GET(server->url("/echo"), {}, o.text()); },
         "GET /echo"},
        {"GET with two pairs",
         [](Outcome& o) {
             return HttpUtils::GET(server->url("/echo"), {{"a", "1"}, {"b", "2"}}, o.text());
         },
         "GET /echo?a=1&b=2"},
        {"GET in map order",
         [](Outcome& o) {
             return HttpUtils::GET(server->url("/echo"), {{"b", "2"}, {"a", "1"}}, o.text());
         },
         "GET /echo?a=1&b=2"},
        {"GET encoded",
         [](Outcome& o) {
             return HttpUtils::GET(server->url("/echo"), {{"k y", "v&=/\xc3\xa9"}, {"#", "?"}}, o.buffer());
         },
         "GET /echo?%23=%3F&k%20y=v%26%3D%2F%C3%A9"},
        {"download without pairs",
         [](Outcome& o) { return HttpUtils::DownLoadFile(server->url("/echo"), {}, o.buffer()); }, "POST /echo?"},
        {"download with a pair",
         [](Outcome& o) {
             return HttpUtils::DownLoadFile(server->url("/echo"), {{"id", "7 8"}}, o.buffer());
         },
         "POST /echo?id=7%208"},
        {"upload without pairs",
         [](Outcome& o) {
             return HttpUtils::uploadFile(server->url("/echo"), {}, {1, 2}, "f", o.buffer());
         },
         "POST /echo?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runner runner;
        Outcome outcome;
        runner.start(c.routine(outcome));
        runner.runUntilDone(outcome);
        ASSERT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.state, 1) << outcome.msg;
        EXPECT_EQ(textOf(outcome.data), c.echoed);
    }
}

// Catches GET outcomes with the wrong state, data or message, failures not
// logged as "httpError :" + error, and successes that log anything.
TEST_F(HttpUtilsTest, GetReportsOutcomes)
{
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(nettest::LoopbackHttpServer::closedPort()) + "/text";
    const std::string localFile = "file://" + std::string(CRUST_SOURCE_DIR) + "/CMakeLists.txt";
    struct Case {
        std::string url;
        int state;
        const char* error; // exact error text when not null
    };
    const Case cases[] = {
        {server->url("/text"), 1, nullptr},
        {server->url("/missing"), 0, "HTTP/1.0 404 Not Found"},
        {refused, 0, nullptr},
        {localFile, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        for (const bool asBytes : {false, true}) {
            SCOPED_TRACE(asBytes ? "bytes" : "text");
            Runner runner;
            Outcome outcome;
            runner.start(asBytes ? HttpUtils::GET(c.url, {}, outcome.buffer())
                                 : HttpUtils::GET(c.url, {}, outcome.text()));
            runner.runUntilDone(outcome);
            ASSERT_EQ(outcome.calls, 1);
            EXPECT_EQ(outcome.state, c.state);
            if (c.state == 1) {
                EXPECT_EQ(textOf(outcome.data), "pizza \xe6\x8a\xab\xe8\x90\xa8 ok");
                EXPECT_EQ(outcome.msg, asBytes ? "success" : textOf(outcome.data));
                EXPECT_TRUE(runner.log.empty());
                continue;
            }
            // The text form reports the error as its data; the byte form has no data.
            const std::string error = asBytes ? outcome.msg : textOf(outcome.data);
            EXPECT_NE(error, "");
            if (c.error) {
                EXPECT_EQ(error, c.error);
            }
            EXPECT_EQ(outcome.data.has_value(), !asBytes);
            EXPECT_EQ(runner.log, (std::vector<LogLine>{{Error, "httpError :" + error}}));
        }
    }
}

// Catches binary bodies damaged on the way to the byte callback.
TEST_F(HttpUtilsTest, GetBytesKeepsEveryByte)
{
    Runner runner;
    Outcome outcome;
    runner.start(HttpUtils::GET(server->url("/bytes"), {}, outcome.buffer()));
    runner.runUntilDone(outcome);
    ASSERT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.data.has_value());
    ASSERT_EQ(outcome.data->size(), 1024u);
    for (std::size_t i = 0; i < outcome.data->size(); ++i)
        ASSERT_EQ((*outcome.data)[i], static_cast<std::uint8_t>(i % 256)) << "at byte " << i;
}

// Catches an upload that sends the file under another field or file name,
// loses bytes, or reports a failed upload (an HTTP error, an answer cut
// short) as done.
TEST_F(HttpUtilsTest, UploadSendsTheFileFieldAndReportsOutcomes)
{
    Bytes file;
    for (int i = 0; i < 3000; ++i)
        file.push_back(static_cast<std::uint8_t>(i * 7));
    {
        Runner runner;
        Outcome outcome;
        runner.start(HttpUtils::uploadFile(server->url("/upload"), {{"user", "a b"}}, file, "gamedata.assets",
                                           outcome.buffer()));
        runner.runUntilDone(outcome);
        ASSERT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.state, 1) << outcome.msg;
        const std::string body = textOf(outcome.data);
        EXPECT_EQ(outcome.msg, body);
        // The server's description: the target, then one line per form part.
        const std::string prefix =
            "target=/upload?user=a%20b\n"
            "name=gamedata;filename=gamedata.assets;type=application/octet-stream;size=3000;md5=";
        EXPECT_EQ(body.substr(0, prefix.size()), prefix);
        EXPECT_EQ(body.size(), prefix.size() + 32) << "exactly one form part";
        EXPECT_TRUE(runner.log.empty());
    }
    {
        Runner runner;
        Outcome outcome;
        runner.start(HttpUtils::uploadFile(server->url("/missing"), {}, file, "gamedata.assets", outcome.buffer()));
        runner.runUntilDone(outcome);
        ASSERT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.state, 0);
        EXPECT_FALSE(outcome.data.has_value());
        EXPECT_EQ(outcome.msg, "HTTP/1.0 404 Not Found");
        EXPECT_EQ(runner.log, (std::vector<LogLine>{{Info, "HTTP/1.0 404 Not Found"}}));
    }
    {
        // A 200 whose answer is cut short is a failed upload, not a success.
        Runner runner;
        Outcome outcome;
        runner.start(
            HttpUtils::uploadFile(server->url("/brokenlength"), {}, file, "gamedata.assets", outcome.buffer()));
        runner.runUntilDone(outcome);
        ASSERT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.state, 0);
        EXPECT_FALSE(outcome.data.has_value());
        EXPECT_NE(outcome.msg, "");
        EXPECT_EQ(runner.log, (std::vector<LogLine>{{Info, outcome.msg}}));
    }
}

// Catches the download rules going wrong: a 404 with Content-Length must
// fail with the error text, a 200 without Content-Length must fail with the
// body text and log "down load failed" and the body, and a body cut short
// must not count as a download.
TEST_F(HttpUtilsTest, DownloadNeedsStatus200AndContentLength)
{
    struct Case {
        const char* path;
        int state;
        const char* msg; // exact when not null
        std::vector<LogLine> log;
    };
    const Case cases[] = {
        {"/bytes", 1, "success", {}},
        {"/missing", 0, "HTTP/1.0 404 Not Found", {{Info, "HTTP/1.0 404 Not Found"}}},
        {"/nolength", 0, "body without a length", {{Error, "down load failed"}, {Info, "body without a length"}}},
        {"/missing-nolength",
         0,
         "HTTP/1.0 404 Not Found",
         {{Error, "down load failed"}, {Info, "HTTP/1.0 404 Not Found"}}},
        {"/brokenlength", 0, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Runner runner;
        Outcome outcome;
        runner.start(HttpUtils::DownLoadFile(server->url(c.path), {}, outcome.buffer()));
        runner.runUntilDone(outcome);
        ASSERT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.state, c.state);
        EXPECT_EQ(outcome.data.has_value(), c.state == 1);
        if (c.state == 1) {
            EXPECT_EQ(outcome.data->size(), 1024u);
        }
        if (c.msg) {
            EXPECT_EQ(outcome.msg, c.msg);
            EXPECT_EQ(runner.log, c.log);
        } else {
            // Cut short: the transport error is the message and is logged.
            EXPECT_NE(outcome.msg, "");
            EXPECT_EQ(runner.log, (std::vector<LogLine>{{Info, outcome.msg}}));
        }
    }
}

// Catches a routine that blocks the frame while the server is slow: frames
// go on and the callback waits until the answer is there.
TEST_F(HttpUtilsTest, FramesGoOnWhileTheServerIsSlow)
{
    Runner runner;
    Outcome outcome;
    runner.start(HttpUtils::GET(server->url("/hold?key=frames"), {}, outcome.text()));
    for (int i = 0; i < 30; ++i)
        runner.frame();
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(runner.running(), 1u);
    server->release("frames");
    runner.runUntilDone(outcome);
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.msg, "released");
    EXPECT_EQ(runner.running(), 0u);
}

// Catches a transfer that outlives its routine, or a callback into an owner
// that is gone.
TEST_F(HttpUtilsTest, DestroyedOwnerStopsTheTransferWithoutCallback)
{
    const std::size_t before = engine::HttpClient::activeCount();
    Runner runner;
    Outcome outcome;
    runner.start(HttpUtils::DownLoadFile(server->url("/hold"), {{"key", "gone"}}, outcome.buffer()));
    runner.frame();
    EXPECT_EQ(engine::HttpClient::activeCount(), before + 1);
    runner.destroyOwner();
    for (int i = 0; i < 5; ++i)
        runner.frame();
    EXPECT_EQ(engine::HttpClient::activeCount(), before);
    server->release("gone");
    for (int i = 0; i < 20; ++i)
        runner.frame();
    EXPECT_EQ(outcome.calls, 0);
}

// Catches routines that need a callback: without one, each still runs its
// request to the end and finishes.
TEST_F(HttpUtilsTest, RoutinesRunWithoutCallbacks)
{
    const std::function<engine::Routine()> routines[] = {
        [] { return HttpUtils::GET(server->url("/text"), {}, qvo::httpCallBack{}); },
        [] { return HttpUtils::GET(server->url("/missing"), {}, qvo::httpCallBackWithBuffer{}); },
        [] { return HttpUtils::uploadFile(server->url("/upload"), {}, {1}, "f", {}); },
        [] { return HttpUtils::DownLoadFile(server->url("/nolength"), {}, {}); },
    };
    for (const auto& routine : routines) {
        Runner runner;
        const Outcome never;
        runner.start(routine());
        runner.runUntilDone(never);
        EXPECT_EQ(runner.running(), 0u);
    }
    EXPECT_EQ(engine::HttpClient::activeCount(), 0u);
}

} // namespace
