#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// One HTTP transfer. Describe it, send() it, then ask isDone() once per
// frame (a WaitUntil predicate is the usual place): each call moves every
// running transfer on as far as it can go without waiting, so a transfer
// never holds up a frame. The results below are valid once isDone() is true.
//
// Only http and https URLs are fetched, also after a redirect; any other
// scheme (file, ftp, ...) ends the transfer with an error, so neither a URL
// nor a server can make a transfer read or write a local file.
//
// The request must stay where it is while it runs (it cannot be copied or
// moved); destroying it aborts a running transfer without a result.
class HttpRequest {
public:
    enum class Method { Get, Post };

    // One part of a POST's multipart form.
    struct FormPart {
        std::string name;
        std::vector<std::uint8_t> data;
        // Set for a file field: the file name the server is told, and the
        // part's content type. The data is always taken from memory.
        std::optional<std::string> fileName;
        std::string contentType;
    };

    HttpRequest(Method method, std::string url);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // A POST with parts sends them as multipart/form-data; a POST without
    // any sends an empty application/x-www-form-urlencoded form.
    void addFormField(std::string name, std::string value);
    void addFormFile(std::string name, std::string fileName, std::vector<std::uint8_t> data,
                     std::string contentType = "application/octet-stream");

    // Limits, in seconds; 0 means none. Defaults: 15 s to connect, and a
    // transfer that moves no byte for 30 s is given up. There is no limit
    // on the whole transfer unless one is set here.
    void setConnectTimeout(float seconds) { connectTimeout_ = seconds; }
    void setTotalTimeout(float seconds) { totalTimeout_ = seconds; }
    void setStallTimeout(float seconds) { stallTimeout_ = seconds; }

    // Starts the transfer. False if it was sent before, or if it could not
    // be started; the request is then done, with error() saying why.
    bool send();
    // Polls the running transfers; true once this one has finished or failed.
    bool isDone();
    // Stops a running transfer; the request becomes done with the error
    // "request aborted".
    void abort();

    // The transport error text (connection refused, time-out, bad URL, ...)
    // or, for an HTTP status of 400 and above, the response's status line
    // ("HTTP/1.1 404 Not Found"); "" when the request succeeded.
    const std::string& error() const { return error_; }
    // The final response's status code; 0 when no response arrived.
    long statusCode() const { return statusCode_; }
    const std::vector<std::uint8_t>& body() const { return body_; }
    std::string bodyText() const { return std::string(body_.begin(), body_.end()); }
    // The final response's headers, in arrival order (after redirects, only
    // those of the last response).
    const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
    // The value of the last header named `name` (compared without case);
    // nothing when the response has no such header.
    std::optional<std::string> header(std::string_view name) const;

private:
    friend class HttpClient;

    void finish(std::string error);

    Method method_;
    std::string url_;
    std::vector<FormPart> form_;
    float connectTimeout_ = 15.0f;
    float totalTimeout_ = 0.0f;
    float stallTimeout_ = 30.0f;

    bool sent_ = false;
    bool done_ = false;
    std::string error_;
    long statusCode_ = 0;
    std::string statusLine_;
    std::vector<std::uint8_t> body_;
    std::vector<std::pair<std::string, std::string>> headers_;

    // Owned by HttpClient while the transfer runs: the transfer handle, its
    // form, its extra request headers and its error buffer.
    void* transfer_ = nullptr;
    void* mime_ = nullptr;
    void* requestHeaders_ = nullptr;
    std::array<char, 256> errorBuffer_{};
};

} // namespace engine
