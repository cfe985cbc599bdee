#pragma once
#include "platform/core/Routine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qvo {

// state 1: success, data is the response body as text;
// state 0: failure, data is the error text.
using httpCallBack = std::function<void(int state, std::string data)>;
// state 1: success, data is the response body, msg a text (see each
// routine); state 0: failure, data is absent, msg the error text (or the
// body text, see DownLoadFile).
using httpCallBackWithBuffer =
    std::function<void(int state, std::optional<std::vector<std::uint8_t>> data, std::string msg)>;

// HTTP request routines. Each call only builds a deferred routine; hand it
// to a component (component.startRoutine(HttpUtils::GET(...))), which runs
// it over several frames: the transfer goes on in the background, the
// routine resumes when it is complete, calls back once on the main thread
// and ends. A routine stopped early (its component destroyed) aborts its
// transfer and calls nothing.
//
// Every request ends in exactly one callback call when a callback is given,
// with state 0 on failure. Failures are also logged. Parameter pairs are
// written in the map's order (sorted by key), each key and value
// percent-encoded. An empty map stands for an absent one.
class HttpUtils {
public:
    using Params = std::map<std::string, std::string>;

    // GET of `url`, plus "?" and the pairs when `get` holds any.
    static engine::Routine GET(std::string url, Params get, httpCallBack callback);
    // The same request; the body is reported as bytes with msg "success".
    static engine::Routine GET(std::string url, Params get, httpCallBackWithBuffer callback);
    // POST to url + "?" + pairs of a multipart form with one file field,
    // "gamedata", holding `filebuf` under the name `filename`. Only status
    // 200 is a success: state 1, the body bytes and the body as text.
    static engine::Routine uploadFile(std::string url, Params param, std::vector<std::uint8_t> filebuf,
                                      std::string filename, httpCallBackWithBuffer callback);
    // POST of an empty form to url + "?" + pairs. Success is status 200
    // with a Content-Length header: state 1, the body bytes and "success".
    // A 200 without that header is a failed download whose msg is the body.
    static engine::Routine DownLoadFile(std::string url, Params param, httpCallBackWithBuffer callback);

    // "?" and key=value pairs joined by "&", keys and values
    // percent-encoded; "" for no pairs unless `alwaysMark` asks for the
    // bare "?".
    static std::string queryText(const Params& pairs, bool alwaysMark);
};

} // namespace qvo
