#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The run's trace: one JSON object per line, each with "t" (game time),
// "f" (frame number) and "kind". Nothing is written unless a file is open.
// A write that fails is not retried and logs nothing (the log writes here
// too); it is kept for writeError() and close(), and the run's owner
// reports it.
//
//   Trace::record("audio").field("clip", name).field("volume", 0.5).write();
class Trace {
public:
    class Record {
    public:
        explicit Record(std::string_view kind);
        Record& field(std::string_view key, std::string_view value);
        Record& field(std::string_view key, const char* value) { return field(key, std::string_view(value)); }
        Record& field(std::string_view key, const std::string& value) { return field(key, std::string_view(value)); }
        Record& field(std::string_view key, double value);
        Record& field(std::string_view key, float value) { return field(key, static_cast<double>(value)); }
        Record& field(std::string_view key, std::int64_t value);
        Record& field(std::string_view key, int value) { return field(key, static_cast<std::int64_t>(value)); }
        Record& field(std::string_view key, std::uint64_t value);
        Record& field(std::string_view key, bool value);
        // Adds an already formatted JSON value (array or object).
        Record& rawField(std::string_view key, std::string_view json);
        void write();

    private:
        std::string line_;
        bool active_;
    };

    // Opens (truncates) the trace file; false, with the reason in
    // writeError(), if it cannot be opened or is no regular file (a pipe
    // would block the game at its first line). With
    // `flushEachLine` every line is handed to the system as it is written,
    // so a run that aborts or crashes leaves every line before it in the
    // file; without it lines wait in a buffer until close.
    static bool open(const std::string& path, bool flushEachLine = true);
    // Closes the file; false if a line could not be written since open or
    // the close itself failed (see writeError()). True with no file open.
    static bool close();
    static bool isOpen();
    // The first write error since open ("No space left on device"); "" for none.
    static const std::string& writeError();

    // Writes the "quit" line, with "status" when it is not 0, and keeps the
    // status for quitStatus().
    static void writeQuit(int status);
    // The status of the last quit line written since open; nothing if none.
    static std::optional<int> quitStatus();
    static Record record(std::string_view kind) { return Record(kind); }

    static std::string quote(std::string_view text);
    // Numbers are written with fixed precision so runs compare byte for byte.
    static std::string number(double value);
};

} // namespace engine
