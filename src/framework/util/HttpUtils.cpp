/*
 * Runs HTTP exchanges as coroutines that send a request, wait for the transfer and then report
 * through a callback. Both GET forms only adapt their callback type and share fetch; uploadFile
 * and DownLoadFile post on their own and also judge the status code. Callbacks get 1 for success
 * and 0 for failure, and an empty callback is skipped.
 */
#include "framework/util/HttpUtils.h"

#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"

namespace qvo {
namespace {

using engine::HttpRequest;

// Waits, frame by frame, until the request's transfer is over.
engine::WaitUntil completionOf(HttpRequest& request)
{
    // The lambda holds a reference, so the request must stay alive during the wait; callers keep
    // it as a local in their coroutine frame.
    return engine::WaitUntil{[&request] { return request.isDone(); }};
}

bool hasContentLength(const HttpRequest& request)
{
    // An absent header and an empty one count the same; the number itself is not read.
    const auto length = request.header("Content-Length");
    return length && !length->empty();
}

// The GET behind both callback forms: sends, waits for the transfer, logs a
// failure, then hands the finished request to `report` exactly once.
engine::Routine fetch(std::string url, std::function<void(const HttpRequest&)> report)
{
    // url and report are by-value parameters, so the coroutine frame owns them across the wait
    // even after GET has returned.
    HttpRequest request(HttpRequest::Method::Get, std::move(url));
    request.send();
    co_await completionOf(request);
    if (!request.error().empty())
        engine::Log::error("httpError :" + request.error());
    report(request);
}

} // namespace

std::string HttpUtils::queryText(const Params& pairs, bool alwaysMark)
{
    // The POST methods pass true, so their url ends in a bare "?" when there are no parameters; a
    // GET url then stays unchanged.
    if (pairs.empty())
        return alwaysMark ? "?" : "";
    std::string query = "?";
    bool first = true;
    for (const auto& [key, value] : pairs) {
        if (!first)
            query += '&';
        first = false;
        // Pairs a=1 and b=2 give "?a=1&b=2". Encoding key and value separately keeps an & or =
        // inside them from splitting the query.
        query += engine::HttpClient::percentEncode(key);
        query += '=';
        query += engine::HttpClient::percentEncode(value);
    }
    return query;
}

engine::Routine HttpUtils::GET(std::string url, Params get, httpCallBack callback)
{
    return fetch(url + queryText(get, false), [callback = std::move(callback)](const HttpRequest& request) {
        if (!callback)
            return;
        if (!request.error().empty())
            callback(0, request.error());
        else
            callback(1, request.bodyText());
    });
}

engine::Routine HttpUtils::GET(std::string url, Params get, httpCallBackWithBuffer callback)
{
    return fetch(url + queryText(get, false), [callback = std::move(callback)](const HttpRequest& request) {
        if (!callback)
            return;
        if (!request.error().empty())
            callback(0, std::nullopt, request.error());
        else
            callback(1, request.body(), "success");
    });
}

engine::Routine HttpUtils::uploadFile(std::string url, Params param, std::vector<std::uint8_t> filebuf,
                                      std::string filename, httpCallBackWithBuffer callback)
{
    HttpRequest request(HttpRequest::Method::Post, url + queryText(param, true));
    request.addFormFile("gamedata", std::move(filename), std::move(filebuf));
    request.send();
    co_await completionOf(request);
    // A 200 whose transfer then failed did not deliver the whole answer.
    if (request.statusCode() == 200 && request.error().empty()) {
        if (callback)
            callback(1, request.body(), request.bodyText());
    } else {
        if (!request.error().empty())
            engine::Log::info(request.error());
        // With a status other than 200 and no transfer error, the message is empty.
        if (callback)
            callback(0, std::nullopt, request.error());
    }
}

engine::Routine HttpUtils::DownLoadFile(std::string url, Params param, httpCallBackWithBuffer callback)
{
    HttpRequest request(HttpRequest::Method::Post, url + queryText(param, true));
    request.send();
    co_await completionOf(request);
    // Without Content-Length the download counts as failed even with status 200; the answer's text
    // is then passed on as the message.
    if (!hasContentLength(request)) {
        engine::Log::error("down load failed");
        if (!request.error().empty())
            engine::Log::info(request.error());
        if (request.statusCode() == 200) {
            engine::Log::info(request.bodyText());
            if (callback)
                callback(0, std::nullopt, request.bodyText());
        } else if (callback) {
            callback(0, std::nullopt, request.error());
        }
        co_return;
    }
    if (!request.error().empty())
        engine::Log::info(request.error());
    // A body cut short (the transfer failed after a 200) is no download.
    if (request.statusCode() == 200 && request.error().empty()) {
        if (callback)
            callback(1, request.body(), "success");
    } else if (callback) {
        callback(0, std::nullopt, request.error());
    }
}

} // namespace qvo
