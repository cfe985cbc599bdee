#include "standins/EventRecord.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace engine {
namespace {

// Files that already failed this run: one warning each.
std::set<std::filesystem::path>& warned()
{
    static std::set<std::filesystem::path> files;
    return files;
}

} // namespace

EventRecord::EventRecord(std::string kind, std::filesystem::path file, std::string call)
    : kind_(std::move(kind)), file_(std::move(file)), call_(std::move(call))
{}

void EventRecord::add(std::string& json, std::string_view key, const std::string& value)
{
    if (!json.empty())
        json += ',';
    json += Trace::quote(key);
    json += ':';
    json += value;
}

EventRecord& EventRecord::arg(std::string_view key, std::string_view value)
{
    add(args_, key, Trace::quote(value));
    return *this;
}

EventRecord& EventRecord::arg(std::string_view key, int value)
{
    add(args_, key, std::to_string(value));
    return *this;
}

EventRecord& EventRecord::arg(std::string_view key, double value)
{
    add(args_, key, Trace::number(value));
    return *this;
}

EventRecord& EventRecord::arg(std::string_view key, bool value)
{
    add(args_, key, value ? "true" : "false");
    return *this;
}

EventRecord& EventRecord::argObject(std::string_view key,
                                    const std::vector<std::pair<std::string, std::string>>& values)
{
    std::string object;
    for (const auto& [name, value] : values)
        add(object, name, Trace::quote(value));
    add(args_, key, "{" + object + "}");
    return *this;
}

EventRecord& EventRecord::fileOnlyArg(std::string_view key, std::string_view value)
{
    add(fileArgs_, key, Trace::quote(value));
    return *this;
}

void EventRecord::write()
{
    std::string all = args_;
    if (!fileArgs_.empty())
        all += (all.empty() ? "" : ",") + fileArgs_;
    const std::string line = "{\"t\":" + Trace::number(Time::time()) + ",\"f\":" + std::to_string(Time::frameCount()) +
                             ",\"call\":" + Trace::quote(call_) + ",\"args\":{" + all + "}}\n";
    errno = 0;
    std::FILE* out = std::fopen(file_.c_str(), "ab");
    bool ok = out != nullptr;
    if (out) {
        ok = std::fwrite(line.data(), 1, line.size(), out) == line.size();
        ok = std::fclose(out) == 0 && ok;
    }
    if (!ok && warned().insert(file_).second) {
        const int err = errno;
        Log::warning(kind_ + ": cannot write the event file " + file_.string() + ": " +
                     (err ? std::strerror(err) : "write failed"));
    }
    Trace::record(kind_).field("call", call_).rawField("args", "{" + args_ + "}").write();
}

} // namespace engine
