#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// One call to an outside service as this build records it: a JSON line
// {"t":...,"f":...,"call":...,"args":{...}} appended to the service's event
// file, and the same call as a trace line of the service's kind. Main
// thread only (the trace is not shared between threads).
class EventRecord {
public:
    EventRecord(std::string kind, std::filesystem::path file, std::string call);

    EventRecord& arg(std::string_view key, std::string_view value);
    EventRecord& arg(std::string_view key, const char* value) { return arg(key, std::string_view(value)); }
    EventRecord& arg(std::string_view key, const std::string& value) { return arg(key, std::string_view(value)); }
    EventRecord& arg(std::string_view key, int value);
    EventRecord& arg(std::string_view key, double value);
    EventRecord& arg(std::string_view key, bool value);
    // A JSON object of text values, in the given order.
    EventRecord& argObject(std::string_view key, const std::vector<std::pair<std::string, std::string>>& values);
    // Written to the event file only, never to the trace.
    EventRecord& fileOnlyArg(std::string_view key, std::string_view value);

    // Appends the line to the file (a file that cannot be written gives one
    // warning per file and run) and writes the trace line.
    //   - A file past maxFileBytes is first moved aside as "<file>.1",
    //     replacing the one before: the records keep the last two files.
    //   - While the file's folder has less than reservedFreeBytes free, the
    //     line is not appended (one warning per file and run): the space is
    //     kept for the save file and the preferences.
    void write();

    static constexpr std::uintmax_t maxFileBytes = 512 * 1024;
    static constexpr std::uintmax_t reservedFreeBytes = 4 * 1024 * 1024;
    // Test seam: the free bytes the folder of every event file reports,
    // instead of the file system's; nothing ends the simulation.
    static void simulateFreeBytes(std::optional<std::uintmax_t> bytes);

private:
    void add(std::string& json, std::string_view key, const std::string& value);

    std::string kind_;
    std::filesystem::path file_;
    std::string call_;
    std::string args_;     // both
    std::string fileArgs_; // event file only
};

} // namespace engine
