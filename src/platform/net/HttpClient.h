#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class HttpRequest;

// The process-wide HTTP transfer engine behind HttpRequest: one set of
// non-blocking transfers, moved on by poll(). Main thread only; nothing
// here waits for the network.
class HttpClient {
public:
    // Starts the request's transfer. False when it cannot be started; the
    // request is then done with the reason as its error.
    static bool start(HttpRequest& request);
    // Moves every running transfer on as far as it can go without waiting
    // and completes those that have finished. Cheap when nothing runs.
    static void poll();
    // Drops the request's transfer, if it runs, without completing it.
    static void cancel(HttpRequest& request);
    static std::size_t activeCount();

    // `text` percent-encoded for use as a URL query key or value: letters,
    // digits and "-._~" stay, every other byte becomes "%XX" (upper case).
    static std::string percentEncode(std::string_view text);

private:
    // Transfer callbacks; `request` is the HttpRequest being received.
    static std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* request);
    static std::size_t receiveHeader(char* data, std::size_t size, std::size_t count, void* request);
    static bool configure(HttpRequest& request, void* transfer);
    static void complete(HttpRequest& request, int transferResult);
    static void release(HttpRequest& request);
};

} // namespace engine
