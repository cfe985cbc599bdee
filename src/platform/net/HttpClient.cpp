/*
 * Runs HTTP transfers on libcurl's multi interface without blocking the caller. A shared State
 * holds one multi handle and the list of requests in progress; start() configures an easy handle,
 * adds it to both and polls once. Each later poll() lets libcurl move data, during which the
 * receive callbacks fill the request's body and headers, and then hands finished transfers to
 * complete(), which records status and error, frees the handles and marks the request done.
 * libcurl keeps raw pointers to the request meanwhile, so it must stay at its address until
 * cancel() or complete() has detached it.
 */
#include "platform/net/HttpClient.h"

#include "platform/core/Platform.h"
#include "platform/net/HttpRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

static_assert(CURL_ERROR_SIZE <= 256, "HttpRequest's error buffer is too small for this libcurl");

struct State {
    CURLM* multi = nullptr;
    std::vector<HttpRequest*> running;
    bool ready = false;
};

// Created on first use and never torn down, so a request destroyed during
// process exit still finds it.
State& state()
{
    // The initialiser runs once, so a failed start-up leaves ready false for the rest of the
    // process and every later start() reports it.
    static State* s = [] {
        auto* created = new State;
        created->ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (created->ready)
            created->multi = curl_multi_init();
        created->ready = created->ready && created->multi;
        return created;
    }();
    return *s;
}

// Rounds to the nearest millisecond, so 0.0126 s gives 13; zero and negative limits give 0.
long milliseconds(float seconds)
{
    return seconds > 0.0f ? static_cast<long>(seconds * 1000.0f + 0.5f) : 0L;
}

// The result is a view into text and lives no longer than that buffer; text made of blanks alone
// gives an empty view.
std::string_view trimmed(std::string_view text)
{
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

} // namespace

std::size_t HttpClient::receiveBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& request = *static_cast<HttpRequest*>(user);
    const std::size_t bytes = size * count;
    request.body_.insert(request.body_.end(), data, data + bytes);
    // Returning fewer bytes than were offered would make libcurl abort the transfer.
    return bytes;
}

std::size_t HttpClient::receiveHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& request = *static_cast<HttpRequest*>(user);
    const std::size_t bytes = size * count;
    const std::string_view line(data, bytes);
    if (line.starts_with("HTTP/")) {
        // A new response (after a redirect or an interim 100): only the
        // last one's headers describe the body.
        request.headers_.clear();
        request.statusLine_ = std::string(trimmed(line));
        return bytes;
    }
    // Splitting at the first colon keeps later ones in the value: "Host: a:80" gives "Host" and
    // "a:80". The blank line that ends the headers has no colon and is skipped.
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0)
        request.headers_.emplace_back(std::string(trimmed(line.substr(0, colon))),
                                      std::string(trimmed(line.substr(colon + 1))));
    return bytes;
}

bool HttpClient::configure(HttpRequest& request, void* transfer)
{
    CURL* easy = static_cast<CURL*>(transfer);
    bool ok = true;
    // After the first refused option the rest are skipped, so ok ends up true only if each one was
    // accepted.
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };

    set(CURLOPT_URL, request.url_.c_str());
    set(CURLOPT_PRIVATE, static_cast<void*>(&request));
    set(CURLOPT_ERRORBUFFER, request.errorBuffer_.data());
    set(CURLOPT_WRITEFUNCTION, &HttpClient::receiveBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&request));
    set(CURLOPT_HEADERFUNCTION, &HttpClient::receiveHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&request));
    set(CURLOPT_NOSIGNAL, 1L);
    // Only the web: a URL or a redirect naming file:, ftp: or anything else
    // is refused, so no transfer touches a local file.
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, 8L);
    set(CURLOPT_CONNECTTIMEOUT_MS, milliseconds(request.connectTimeout_));
    set(CURLOPT_TIMEOUT_MS, milliseconds(request.totalTimeout_));
    // The stall limit is in whole seconds, rounded down: 30 s gives 30000 / 1000 = 30. A limit of
    // 0.4 s would come out as 0, which switches the check off in libcurl, so it is raised to 1.
    if (request.stallTimeout_ > 0.0f) {
        set(CURLOPT_LOW_SPEED_LIMIT, 1L);
        set(CURLOPT_LOW_SPEED_TIME, std::max(1L, milliseconds(request.stallTimeout_) / 1000L));
    }
    const std::string agent = "crust-courier/" + Platform::version();
    set(CURLOPT_USERAGENT, agent.c_str());

    // No "Expect: 100-continue" round trip before a form is sent.
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    // libcurl does not take ownership of this list or of the form below. Both are stored in the
    // request as soon as they exist, so release() frees them even when a later step fails.
    request.requestHeaders_ = headers;
    set(CURLOPT_HTTPHEADER, headers);

    if (request.method_ == HttpRequest::Method::Post) {
        if (request.form_.empty()) {
            set(CURLOPT_POST, 1L);
            set(CURLOPT_POSTFIELDSIZE, 0L);
            set(CURLOPT_POSTFIELDS, "");
        } else {
            curl_mime* mime = curl_mime_init(easy);
            request.mime_ = mime;
            ok = ok && mime;
            for (const HttpRequest::FormPart& part : request.form_) {
                if (!ok)
                    break;
                curl_mimepart* field = curl_mime_addpart(mime);
                ok = field && curl_mime_name(field, part.name.c_str()) == CURLE_OK &&
                     curl_mime_data(field, reinterpret_cast<const char*>(part.data.data()), part.data.size()) ==
                         CURLE_OK;
                if (ok && part.fileName)
                    ok = curl_mime_filename(field, part.fileName->c_str()) == CURLE_OK;
                if (ok && !part.contentType.empty())
                    ok = curl_mime_type(field, part.contentType.c_str()) == CURLE_OK;
            }
            set(CURLOPT_MIMEPOST, mime);
        }
    } else {
        set(CURLOPT_HTTPGET, 1L);
    }
    return ok;
}

bool HttpClient::start(HttpRequest& request)
{
    State& s = state();
    if (!s.ready) {
        request.finish("the HTTP transfer engine could not be started");
        return false;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        request.finish("cannot create an HTTP transfer");
        return false;
    }
    // Stored before configure() so that release() can free the handle if an option is refused.
    request.transfer_ = easy;
    if (!configure(request, easy)) {
        // release() is enough here and below: the handle has not joined the multi handle, nor the
        // request the running list, which is what cancel() would undo.
        release(request);
        request.finish("cannot set up the HTTP transfer");
        return false;
    }
    const CURLMcode added = curl_multi_add_handle(s.multi, easy);
    if (added != CURLM_OK) {
        release(request);
        request.finish(curl_multi_strerror(added));
        return false;
    }
    // Must come before poll(), which returns at once while the list is empty.
    s.running.push_back(&request);
    // Get the connection going now rather than a frame later.
    poll();
    // The poll above may already have completed the request, so true means started, not still
    // running or successful.
    return true;
}

void HttpClient::poll()
{
    State& s = state();
    if (!s.ready || s.running.empty())
        return;
    int running = 0;
    const CURLMcode performed = curl_multi_perform(s.multi, &running);
    if (performed != CURLM_OK) {
        // The transfer engine itself failed: no transfer would ever end, so
        // end them all now, each with the reason.
        const std::vector<HttpRequest*> failed = s.running;
        for (HttpRequest* request : failed) {
            cancel(*request);
            request->finish(curl_multi_strerror(performed));
        }
        return;
    }
    int queued = 0;
    // Drains the messages of all finished transfers, not just the one whose owner is asking. The
    // result is passed on by value, since complete() removes the handle and the message does not
    // outlive that.
    while (CURLMsg* message = curl_multi_info_read(s.multi, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        void* owner = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        if (owner)
            complete(*static_cast<HttpRequest*>(owner), static_cast<int>(message->data.result));
    }
}

void HttpClient::complete(HttpRequest& request, int transferResult)
{
    CURL* easy = static_cast<CURL*>(request.transfer_);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    request.statusCode_ = status;

    std::string error;
    const auto result = static_cast<CURLcode>(transferResult);
    // A transport failure takes precedence over the status, and libcurl's detailed text over its
    // generic one. A 404 is a successful transfer to libcurl, so it becomes an error only through
    // the status check; its body and headers stay available.
    if (result != CURLE_OK) {
        error = request.errorBuffer_[0] != '\0' ? std::string(request.errorBuffer_.data())
                                                : std::string(curl_easy_strerror(result));
    } else if (status >= 400) {
        error = !request.statusLine_.empty() ? request.statusLine_ : "HTTP " + std::to_string(status);
    }
    // Frees the handle, so this has to follow the status query above.
    cancel(request);
    request.finish(std::move(error));
}

void HttpClient::cancel(HttpRequest& request)
{
    // Does nothing for a request that was never started or has already ended, so the destructor
    // can call this in any state. The request is not marked done here; callers that want a result
    // call finish() afterwards.
    if (!request.transfer_)
        return;
    State& s = state();
    curl_multi_remove_handle(s.multi, static_cast<CURL*>(request.transfer_));
    std::erase(s.running, &request);
    release(request);
}

void HttpClient::release(HttpRequest& request)
{
    // The easy handle goes first because it still refers to the form and the header list. Clearing
    // the pointers afterwards makes a second call harmless.
    if (request.transfer_)
        curl_easy_cleanup(static_cast<CURL*>(request.transfer_));
    if (request.mime_)
        curl_mime_free(static_cast<curl_mime*>(request.mime_));
    if (request.requestHeaders_)
        curl_slist_free_all(static_cast<curl_slist*>(request.requestHeaders_));
    request.transfer_ = nullptr;
    request.mime_ = nullptr;
    request.requestHeaders_ = nullptr;
}

std::size_t HttpClient::activeCount()
{
    return state().running.size();
}

std::string HttpClient::percentEncode(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and
        // index outside digits. A space, 0x20, gives digits 2 and 0, so "%20".
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 0x0F];
        }
    }
    return out;
}

} // namespace engine
