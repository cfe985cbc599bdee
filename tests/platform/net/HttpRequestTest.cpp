#include "platform/net/HttpRequest.h"

#include "platform/net/HttpClient.h"
#include "platform/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using engine::HttpClient;
using engine::HttpRequest;

// Polls like a frame loop would, with an upper bound (about 10 s) so a
// transfer that never ends fails the test instead of hanging it.
bool pollUntilDone(HttpRequest& request, int maxPolls = 2000)
{
    for (int i = 0; i < maxPolls; ++i) {
        if (request.isDone())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class HttpRequestTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = std::make_unique<nettest::LoopbackHttpServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override { ASSERT_TRUE(server->ok()) << "the loopback HTTP server did not start"; }

    static std::unique_ptr<nettest::LoopbackHttpServer> server;
};

std::unique_ptr<nettest::LoopbackHttpServer> HttpRequestTest::server;

// Catches a wrong mapping of responses to status, error text and body: an
// HTTP error taken as success, a body cut short reported as whole, or a
// close-delimited body (no Content-Length) lost.
TEST_F(HttpRequestTest, ResponsesGiveStatusErrorAndBody)
{
    struct Case {
        const char* path;
        long status;
        bool failed;
        const char* error; // exact text when not null
        const char* body;  // exact body when not null
    };
    const Case cases[] = {
        {"/text", 200, false, "", "pizza \xe6\x8a\xab\xe8\x90\xa8 ok"},
        {"/nolength", 200, false, "", "body without a length"},
        {"/missing", 404, true, "HTTP/1.0 404 Not Found", "no such file"},
        {"/missing-nolength", 404, true, "HTTP/1.0 404 Not Found", "gone"},
        {"/brokenlength", 200, true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequest request(HttpRequest::Method::Get, server->url(c.path));
        ASSERT_TRUE(request.send());
        ASSERT_TRUE(pollUntilDone(request));
        EXPECT_EQ(request.statusCode(), c.status);
        EXPECT_EQ(!request.error().empty(), c.failed) << request.error();
        if (c.error) {
            EXPECT_EQ(request.error(), c.error);
        }
        if (c.body) {
            EXPECT_EQ(request.bodyText(), c.body);
        }
    }
}

// Catches binary bodies being cut at a zero byte or re-encoded.
TEST_F(HttpRequestTest, BinaryBodyArrivesByteForByte)
{
    HttpRequest request(HttpRequest::Method::Get, server->url("/bytes"));
    request.send();
    ASSERT_TRUE(pollUntilDone(request));
    ASSERT_EQ(request.body().size(), 1024u);
    for (std::size_t i = 0; i < request.body().size(); ++i)
        ASSERT_EQ(request.body()[i], static_cast<std::uint8_t>(i % 256)) << "at byte " << i;
}

// Catches header lookups that depend on case, and headers that report a
// value the response does not have.
TEST_F(HttpRequestTest, HeadersAreFoundWithoutRegardToCase)
{
    HttpRequest request(HttpRequest::Method::Get, server->url("/echo"));
    request.send();
    ASSERT_TRUE(pollUntilDone(request));
    const std::string length = std::to_string(request.body().size());
    EXPECT_EQ(request.header("Content-Length"), length);
    EXPECT_EQ(request.header("content-length"), length);
    EXPECT_EQ(request.header("CONTENT-LENGTH"), length);
    EXPECT_FALSE(request.header("X-Not-Sent").has_value());

    HttpRequest noLength(HttpRequest::Method::Get, server->url("/nolength"));
    noLength.send();
    ASSERT_TRUE(pollUntilDone(noLength));
    EXPECT_FALSE(noLength.header("Content-Length").has_value());
}

// Catches a POST that sends no form at all, or a broken multipart form:
// the server must see an empty url-encoded form, or the file field with its
// name, file name, type and bytes.
TEST_F(HttpRequestTest, PostSendsEmptyFormOrMultipartFile)
{
    HttpRequest empty(HttpRequest::Method::Post, server->url("/echo"));
    empty.send();
    ASSERT_TRUE(pollUntilDone(empty));
    EXPECT_EQ(empty.bodyText(), "POST /echo");
    EXPECT_EQ(empty.header("X-Request-Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(empty.header("X-Request-Body-Length"), "0");

    HttpRequest upload(HttpRequest::Method::Post, server->url("/upload"));
    upload.addFormFile("gamedata", "save.bin", {'a', 'b', 'c'});
    upload.addFormField("note", "two words");
    upload.send();
    ASSERT_TRUE(pollUntilDone(upload));
    ASSERT_EQ(upload.statusCode(), 200) << upload.error();
    // The server's own MD5 of each part: 900150983CD24FB0D6963F7D28E17F72 is
    // that of "abc", 573EB82C528C319F0097158784FF0AED that of "two words".
    EXPECT_EQ(upload.bodyText(), "target=/upload\n"
                                 "name=gamedata;filename=save.bin;type=application/octet-stream;size=3;"
                                 "md5=900150983CD24FB0D6963F7D28E17F72\n"
                                 "name=note;filename=None;type=text/plain;size=9;md5=573EB82C528C319F0097158784FF0AED");
}

// Catches redirects not followed, or the redirect's own headers mixed into
// the final response's.
TEST_F(HttpRequestTest, RedirectIsFollowedAndOnlyFinalHeadersKept)
{
    const std::string target = HttpClient::percentEncode(server->url("/text"));
    HttpRequest request(HttpRequest::Method::Get, server->url("/redirect?to=" + target));
    request.send();
    ASSERT_TRUE(pollUntilDone(request));
    EXPECT_EQ(request.statusCode(), 200);
    EXPECT_EQ(request.error(), "");
    EXPECT_EQ(request.bodyText(), "pizza \xe6\x8a\xab\xe8\x90\xa8 ok");
    EXPECT_FALSE(request.header("Location").has_value());
}

// Catches a URL or a server's redirect making the client read a local
// file: only http and https may be fetched.
TEST_F(HttpRequestTest, LocalFilesCannotBeFetched)
{
    const std::string file = "file://" + std::string(CRUST_SOURCE_DIR) + "/CMakeLists.txt";
    const std::string urls[] = {file, server->url("/redirect?to=" + HttpClient::percentEncode(file))};
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        HttpRequest request(HttpRequest::Method::Get, url);
        request.send();
        ASSERT_TRUE(pollUntilDone(request));
        EXPECT_NE(request.error(), "");
        EXPECT_EQ(request.bodyText().find("cmake_minimum_required"), std::string::npos);
    }
}

// Catches transport failures reported as success or with no reason.
TEST_F(HttpRequestTest, TransportFailuresCarryAnErrorText)
{
    const std::string urls[] = {
        "http://127.0.0.1:" + std::to_string(nettest::LoopbackHttpServer::closedPort()) + "/text",
        "",
        "not a url at all",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        HttpRequest request(HttpRequest::Method::Get, url);
        request.send();
        ASSERT_TRUE(pollUntilDone(request));
        EXPECT_NE(request.error(), "");
        EXPECT_EQ(request.statusCode(), 0);
    }
}

// Catches a client that waits for the network inside a poll: while the
// server holds its answer, polls return at once and the request stays
// unfinished; the answer then completes it.
TEST_F(HttpRequestTest, PollingNeverWaitsForTheServer)
{
    const std::string key = "polling";
    HttpRequest request(HttpRequest::Method::Get, server->url("/hold?key=" + key));
    request.send();
    for (int i = 0; i < 40; ++i) {
        EXPECT_FALSE(request.isDone());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    server->release(key);
    ASSERT_TRUE(pollUntilDone(request));
    EXPECT_EQ(request.bodyText(), "released");
}

// Catches transfers left running (or touching freed memory) after their
// request is aborted or destroyed, and a request that can be sent twice.
TEST_F(HttpRequestTest, AbortAndDestructionStopTheTransfer)
{
    const std::string key = "abort";
    const std::size_t before = HttpClient::activeCount();
    {
        auto running = std::make_unique<HttpRequest>(HttpRequest::Method::Get, server->url("/hold?key=" + key));
        running->send();
        EXPECT_EQ(HttpClient::activeCount(), before + 1);
        running.reset();
        EXPECT_EQ(HttpClient::activeCount(), before);
    }
    HttpRequest aborted(HttpRequest::Method::Get, server->url("/hold?key=" + key));
    aborted.send();
    aborted.abort();
    EXPECT_TRUE(aborted.isDone());
    EXPECT_EQ(aborted.error(), "request aborted");
    EXPECT_EQ(HttpClient::activeCount(), before);
    EXPECT_FALSE(aborted.send());

    // Other transfers go on unharmed.
    server->release(key);
    HttpRequest after(HttpRequest::Method::Get, server->url("/text"));
    after.send();
    ASSERT_TRUE(pollUntilDone(after));
    EXPECT_EQ(after.statusCode(), 200);
}

} // namespace
