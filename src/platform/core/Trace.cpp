#include "platform/core/Trace.h"

#include "platform/core/Time.h"

#include <cmath>
#include <cstdio>

namespace engine {
namespace {

std::FILE*& traceFile()
{
    static std::FILE* file = nullptr;
    return file;
}

} // namespace

bool Trace::open(const std::string& path)
{
    close();
    traceFile() = std::fopen(path.c_str(), "wb");
    return traceFile() != nullptr;
}

void Trace::close()
{
    if (traceFile()) {
        std::fclose(traceFile());
        traceFile() = nullptr;
    }
}

bool Trace::isOpen()
{
    return traceFile() != nullptr;
}

std::string Trace::quote(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (unsigned char c : text) {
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
    if (!std::isfinite(value))
        return "null";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    std::string text(buffer);
    // Trim trailing zeros: 1.5000 -> 1.5, 2.0000 -> 2, -0.0000 -> 0.
    while (!text.empty() && text.back() == '0')
        text.pop_back();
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
    if (active_)
        line_ += "," + quote(key) + ":" + std::string(json);
    return *this;
}

void Trace::Record::write()
{
    if (!active_ || !traceFile())
        return;
    line_ += "}\n";
    std::fwrite(line_.data(), 1, line_.size(), traceFile());
    active_ = false;
}

} // namespace engine
