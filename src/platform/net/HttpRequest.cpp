/*
 * Holds the description and the result of one transfer, while HttpClient does the network work and
 * writes the results in directly. A request is used once: sent_ and done_ only ever go from false
 * to true.
 */
#include "platform/net/HttpRequest.h"

#include "platform/net/HttpClient.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

// The size check comes first because std::equal reads as many characters from b as a has.
bool sameNameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

HttpRequest::HttpRequest(Method method, std::string url) : method_(method), url_(std::move(url)) {}

HttpRequest::~HttpRequest()
{
    HttpClient::cancel(*this);
}

void HttpRequest::addFormField(std::string name, std::string value)
{
    form_.push_back(FormPart{std::move(name), std::vector<std::uint8_t>(value.begin(), value.end()), std::nullopt, {}});
}

void HttpRequest::addFormFile(std::string name, std::string fileName, std::vector<std::uint8_t> data,
                              std::string contentType)
{
    form_.push_back(FormPart{std::move(name), std::move(data), std::move(fileName), std::move(contentType)});
}

bool HttpRequest::send()
{
    if (sent_)
        return false;
    // Set even if the start then fails, so a failed request cannot be sent again.
    sent_ = true;
    return HttpClient::start(*this);
}

bool HttpRequest::isDone()
{
    if (sent_ && !done_)
        HttpClient::poll();
    return done_;
}

void HttpRequest::abort()
{
    if (!sent_ || done_)
        return;
    // Detach first, so no later poll can complete the request and replace the abort error.
    HttpClient::cancel(*this);
    finish("request aborted");
}

std::optional<std::string> HttpRequest::header(std::string_view name) const
{
    // Searches from the back so that the last of several equal names wins.
    for (auto it = headers_.rbegin(); it != headers_.rend(); ++it) {
        if (sameNameIgnoringCase(it->first, name))
            return it->second;
    }
    return std::nullopt;
}

void HttpRequest::finish(std::string error)
{
    done_ = true;
    error_ = std::move(error);
}

} // namespace engine
