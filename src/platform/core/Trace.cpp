/*
 * Builds JSON lines in memory and appends them to one process-wide output file. A Record settles
 * at construction whether it is active, gathers its fields in a string and hands the whole line
 * over in write(), so a record that is never written leaves nothing in the file. The file, flush
 * mode, first error and quit status sit in one State, which open() resets. Nothing here takes a
 * lock, so callers have to keep to one thread at a time.
 */
#include "platform/core/Trace.h"

#include "platform/core/OutputFile.h"
#include "platform/core/Time.h"
#include "platform/core/Utf8Text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

struct State {
    std::FILE* file = nullptr;
    bool flushEachLine = true;
    std::string writeError;
    std::optional<int> quitStatus;
};

// Built on first use, so code that runs during static initialisation can already ask for it.
State& state()
{
    static State s;
    return s;
}

std::FILE*& traceFile()
{
    return state().file;
}

void noteWriteError(int error)
{
    // A later error does not replace the first one. An errno of 0 gives no reason, hence the fixed
    // text.
    if (state().writeError.empty())
        state().writeError = error != 0 ? std::strerror(error) : "write failed";
}

} // namespace

bool Trace::open(const std::string& path, bool flushEachLine)
{
    // The old file is closed before the state is cleared, since a failing close notes an error
    // that must not count against the new file.
    close();
    State& s = state();
    s.writeError.clear();
    s.quitStatus.reset();
    s.flushEachLine = flushEachLine;
    std::string error;
    s.file = OutputFile::open(path, OutputFile::Mode::Replace, error);
    if (!s.file)
        s.writeError = error;
    return s.file != nullptr;
}

bool Trace::close()
{
    State& s = state();
    if (!s.file)
        return true;
    // Cleared so that a stale errno from an earlier call is not taken for the reason of this
    // failure.
    errno = 0;
    if (std::fclose(s.file) != 0)
        noteWriteError(errno);
    // The stream is gone after fclose even when that failed, so the pointer is dropped in both
    // cases.
    s.file = nullptr;
    return s.writeError.empty();
}

bool Trace::isOpen()
{
    return traceFile() != nullptr;
}

const std::string& Trace::writeError()
{
    return state().writeError;
}

void Trace::writeQuit(int status)
{
    if (!isOpen())
        return;
    Record record("quit");
    if (status != 0)
        record.field("status", status);
    record.write();
    state().quitStatus = status;
}

std::optional<int> Trace::quitStatus()
{
    return state().quitStatus;
}

std::string Trace::quote(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            // JSON lines are UTF-8: a byte that is not is written as the
            // text \xNN, as the log shows it on the terminal.
            const std::size_t length = Utf8Text::characterLength(text, at);
            if (length == 0) {
                // This backslash escapes the one from appendEscaped: byte 0xFF is written as
                // \\xff, which a JSON reader turns back into \xff.
                out += '\\';
                Utf8Text::appendEscaped(out, c);
            } else {
                out.append(text, at, length);
                // The loop's own ++at adds the last byte, so a 3-byte character moves at by 2
                // here.
                at += length - 1;
            }
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

std::string Trace::number(double value)
{
    // JSON has no form for NaN or infinity.
    if (!std::isfinite(value))
        return "null";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    std::string text(buffer);
    // Trim trailing zeros: 1.5000 -> 1.5, 2.0000 -> 2, -0.0000 -> 0.
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    // The decimal point ends the trimming, so 100.0000 becomes 100 and keeps its own zeros.
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    if (text == "-0")
        text = "0";
    return text;
}

Trace::Record::Record(std::string_view kind) : active_(Trace::isOpen())
{
    if (!active_)
        return;
    // The object is left open here; write() adds the closing brace.
    line_ = "{\"t\":" + Trace::number(Time::time()) + ",\"f\":" + std::to_string(Time::frameCount()) +
            ",\"kind\":" + Trace::quote(kind);
}

Trace::Record& Trace::Record::field(std::string_view key, std::string_view value)
{
    if (active_)
        line_ += "," + quote(key) + ":" + quote(value);
    return *this;
}

Trace::Record& Trace::Record::field(std::string_view key, double value)
{
    if (active_)
        line_ += "," + quote(key) + ":" + number(value);
    return *this;
}

Trace::Record& Trace::Record::field(std::string_view key, std::int64_t value)
{
    if (active_)
        line_ += "," + quote(key) + ":" + std::to_string(value);
    return *this;
}

Trace::Record& Trace::Record::field(std::string_view key, std::uint64_t value)
{
    if (active_)
        line_ += "," + quote(key) + ":" + std::to_string(value);
    return *this;
}

Trace::Record& Trace::Record::field(std::string_view key, bool value)
{
    if (active_)
        line_ += "," + quote(key) + ":" + (value ? "true" : "false");
    return *this;
}

Trace::Record& Trace::Record::rawField(std::string_view key, std::string_view json)
{
    // The value goes in unescaped, so the caller has to pass one complete JSON value without a
    // line break.
    if (active_)
        line_ += "," + quote(key) + ":" + std::string(json);
    return *this;
}

void Trace::Record::write()
{
    // The file is tested again because it may have been closed since the record was made.
    if (!active_ || !traceFile())
        return;
    line_ += "}\n";
    // From here on a second write() or a late field() does nothing.
    active_ = false;
    State& s = state();
    errno = 0;
    if (std::fwrite(line_.data(), 1, line_.size(), s.file) != line_.size() ||
        (s.flushEachLine && std::fflush(s.file) != 0))
        noteWriteError(errno);
}

} // namespace engine
