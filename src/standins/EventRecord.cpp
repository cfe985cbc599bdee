/*
 * Builds one JSON line from a chain of arg calls and appends it to an event file, then sends the
 * same call to the trace. Arguments gather as ready JSON text in two strings, one for both outputs
 * and one for the file only, and write joins them. Before appending, write checks the free space
 * and moves a full file aside. Failing to write the file does not stop the trace line.
 */
#include "standins/EventRecord.h"

#include "platform/core/Log.h"
#include "platform/core/OutputFile.h"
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

std::optional<std::uintmax_t>& simulatedFreeBytes()
{
    static std::optional<std::uintmax_t> bytes;
    return bytes;
}

// Whether the folder of `file` has room for an event line beyond what the
// save and the preferences may need; a folder that cannot be asked has.
bool roomForEvents(const std::filesystem::path& file)
{
    // A simulated figure replaces the query, so the file system is not asked at all.
    if (simulatedFreeBytes())
        return *simulatedFreeBytes() >= EventRecord::reservedFreeBytes;
    std::error_code ec;
    // A bare file name has no parent path, so the current folder is asked instead.
    const std::filesystem::space_info space =
        std::filesystem::space(file.has_parent_path() ? file.parent_path() : ".", ec);
    return ec || space.available >= EventRecord::reservedFreeBytes;
}

// Moves a full event file aside as "<file>.1", replacing the one before.
void rotateIfFull(const std::filesystem::path& file)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // A missing file sets ec and needs no rotation. The size is checked before the append, so a
    // file of 524287 bytes still takes one more whole line and is moved at the next write.
    if (ec || size < EventRecord::maxFileBytes)
        return;
    std::filesystem::rename(file, file.string() + ".1", ec);
}

} // namespace

void EventRecord::simulateFreeBytes(std::optional<std::uintmax_t> bytes)
{
    simulatedFreeBytes() = bytes;
}

EventRecord::EventRecord(std::string kind, std::filesystem::path file, std::string call)
    : kind_(std::move(kind)), file_(std::move(file)), call_(std::move(call))
{}

// Appends one "key":value pair, with a comma unless it is the first. The value must already be
// JSON: text has to be quoted by the caller, while numbers and true or false go in as they are.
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
    // The comma between the two groups is added only when both have content; otherwise the object
    // would start with a comma and not parse.
    std::string all = args_;
    if (!fileArgs_.empty())
        all += (all.empty() ? "" : ",") + fileArgs_;
    const std::string line = "{\"t\":" + Trace::number(Time::time()) + ",\"f\":" + std::to_string(Time::frameCount()) +
                             ",\"call\":" + Trace::quote(call_) + ",\"args\":{" + all + "}}\n";
    // Cleared so that the message below cannot report an error left by an earlier call.
    errno = 0;
    std::string error;
    std::FILE* out = nullptr;
    if (!roomForEvents(file_)) {
        error = "the data folder is nearly full; the space is kept for the saved progress";
    } else {
        rotateIfFull(file_);
        out = OutputFile::open(file_, OutputFile::Mode::Append, error);
    }
    bool ok = out != nullptr;
    if (out) {
        ok = std::fwrite(line.data(), 1, line.size(), out) == line.size();
        // fclose comes first in the condition so that the file is closed even after a short write.
        // It also flushes the buffer, so a full disk may show only here.
        ok = std::fclose(out) == 0 && ok;
        if (!ok)
            error = errno ? std::strerror(errno) : "write failed";
    }
    // insert reports true only the first time a path is added, which gives the single warning.
    if (!ok && warned().insert(file_).second)
        Log::warning(kind_ + ": cannot write the event file " + file_.string() + ": " + error);
    Trace::record(kind_).field("call", call_).rawField("args", "{" + args_ + "}").write();
}

} // namespace engine
