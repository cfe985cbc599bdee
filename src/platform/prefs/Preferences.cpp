/*
 * Keeps typed values in one process-wide map that is filled from an XML file on first use. Reads
 * and writes reach the map through loaded(), so the file is read before anything can be looked up
 * or changed. Changes only mark the store dirty, and flush() turns the whole map back into XML.
 * How the load went is remembered, because it decides whether flush() may replace the file.
 */
#include "platform/prefs/Preferences.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/FieldValue.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/Trace.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <variant>
#include <vector>

namespace engine {
namespace {

using Value = std::variant<float, int, std::string>;

// The default values describe a store not yet loaded; reload() relies on this to start over.
struct Store {
    bool loaded = false;
    bool dirty = false;
    bool refusalLogged = false;
    Preferences::FileState state = Preferences::FileState::Missing;
    std::filesystem::path file;
    std::map<std::string, Value, std::less<>> values;
};

Store& store()
{
    static Store s;
    return s;
}

std::string formatFloat(float value)
{
    // Nine significant digits are enough for a float to read back as the same value, so saving and
    // loading do not drift. The longest results, such as -1.17549435e-38, fit the buffer easily.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return buffer;
}

// Fills `values` from the document; "" on success, else what is wrong.
std::string parse(const std::string& bytes, std::map<std::string, Value, std::less<>>& values)
{
    // Entries go into the map as they are read, so a failure at the third entry leaves the first
    // two behind; the caller has to clear them. If a key appears twice, the later entry wins.
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size());
    if (!parsed)
        return parsed.description();
    const pugi::xml_node root = document.child("preferences");
    if (!root)
        return "unexpected content";
    for (const pugi::xml_node entry : root.children()) {
        // An empty key is a key like any other (flush writes it); only a
        // missing one means the file is not ours.
        const pugi::xml_attribute keyAttribute = entry.attribute("key");
        const std::string key = keyAttribute.as_string();
        const std::string type = entry.name();
        if (!keyAttribute || (type != "float" && type != "int" && type != "string"))
            return "unexpected content";
        // A missing value attribute reads as empty text, so a string entry without one is kept as
        // an empty string.
        const char* text = entry.attribute("value").as_string();
        if (type == "string") {
            values[key] = std::string(text);
            continue;
        }
        // A number that does not read back as one means the file was spoiled.
        std::vector<std::string> unusedPaths;
        std::string problem;
        const auto number =
            parseFieldText(type == "float" ? FieldKind::Float : FieldKind::Int, text, unusedPaths, problem);
        if (!number)
            return "unexpected content";
        if (type == "float")
            values[key] = std::get<float>(*number);
        else
            values[key] = std::get<int>(*number);
    }
    return {};
}

void load(Store& s)
{
    // Set before reading, so a missing or unreadable file is not tried again, with another
    // warning, on every access.
    s.loaded = true;
    s.file = Platform::persistentDataPath() / "prefs.xml";
    s.values.clear();
    std::string bytes;
    std::string error;
    switch (AtomicFile::read(s.file, bytes, error, Preferences::maxFileBytes)) {
    // Nothing is there to lose, so a later flush() may create the file.
    case AtomicFile::ReadStatus::Missing: s.state = Preferences::FileState::Missing; return;
    case AtomicFile::ReadStatus::Failed:
        s.state = Preferences::FileState::LeftInPlace;
        Log::warning("preferences file " + s.file.string() + " cannot be read (" + error +
                     "); using defaults for this run and leaving the file as it is");
        return;
    case AtomicFile::ReadStatus::Read: break;
    }
    const std::string problem = parse(bytes, s.values);
    if (problem.empty()) {
        s.state = Preferences::FileState::Read;
        return;
    }
    // Drops what parse() stored before it met the fault, so defaults are not mixed with half of a
    // damaged file.
    s.values.clear();
    std::string moveError;
    if (const auto aside = AtomicFile::keepAside(s.file, moveError)) {
        // The damaged file is out of the way, so flush() may write a new one. The store is not
        // dirty yet: without a change first, no file is written.
        s.state = Preferences::FileState::Reset;
        Log::warning("preferences file " + s.file.string() + " is damaged (" + problem +
                     "); starting from defaults, the old file is kept as " + aside->string());
    } else {
        s.state = Preferences::FileState::LeftInPlace;
        Log::warning("preferences file " + s.file.string() + " is damaged (" + problem + ") and " + moveError +
                     "; using defaults for this run and leaving the file as it is");
    }
}

Store& loaded()
{
    Store& s = store();
    if (!s.loaded)
        load(s);
    return s;
}

// T has to be one of the types Value holds. Nothing is converted: a key stored as the int 3 gives
// getFloat() its default, not 3.0, although hasKey() is true for it.
template <class T>
T get(std::string_view key, T defaultValue)
{
    Store& s = loaded();
    auto it = s.values.find(key);
    if (it == s.values.end())
        return defaultValue;
    if (const T* value = std::get_if<T>(&it->second))
        return *value;
    return defaultValue;
}

// Replaces whatever the key held, even a value of another type. The shown text is used only for
// the trace.
void set(std::string_view key, Value value, const std::string& shown)
{
    // The file is XML: a zero byte cannot be written, and cutting the text
    // there would store another key or value than the one asked for.
    const std::string* text = std::get_if<std::string>(&value);
    if (key.find('\0') != std::string_view::npos || (text && text->find('\0') != std::string::npos)) {
        // The key is logged up to its first zero byte; if only the text holds one, find() returns
        // npos and the whole key is logged.
        Log::warning("preference '" + std::string(key.substr(0, key.find('\0'))) +
                     "' not set: its key or text holds a zero byte, which the preferences file cannot keep");
        return;
    }
    Store& s = loaded();
    s.values[std::string(key)] = std::move(value);
    // Set even when the new value equals the old one, so the next flush() writes the file again.
    s.dirty = true;
    Trace::record("pref").field("key", key).field("value", shown).write();
}

} // namespace

float Preferences::getFloat(std::string_view key, float defaultValue)
{
    return get<float>(key, defaultValue);
}
int Preferences::getInt(std::string_view key, int defaultValue)
{
    return get<int>(key, defaultValue);
}

std::string Preferences::getString(std::string_view key, std::string_view defaultValue)
{
    return get<std::string>(key, std::string(defaultValue));
}

bool Preferences::hasKey(std::string_view key)
{
    return loaded().values.contains(key);
}

void Preferences::setFloat(std::string_view key, float value)
{
    if (!std::isfinite(value)) {
        Log::warning("preference '" + std::string(key) + "' not set: its value is not a finite number");
        return;
    }
    set(key, value, formatFloat(value));
}
void Preferences::setInt(std::string_view key, int value)
{
    set(key, value, std::to_string(value));
}
void Preferences::setString(std::string_view key, std::string_view value)
{
    set(key, std::string(value), std::string(value));
}

void Preferences::deleteKey(std::string_view key)
{
    Store& s = loaded();
    auto it = s.values.find(key);
    // Deleting an absent key leaves the store as it was and causes no write.
    if (it == s.values.end())
        return;
    s.values.erase(it);
    s.dirty = true;
    Trace::record("pref").field("key", key).field("deleted", true).write();
}

void Preferences::deleteAll()
{
    Store& s = loaded();
    s.values.clear();
    // Marked dirty even if the map was already empty; the next successful flush() writes a root
    // with no entries.
    s.dirty = true;
}

bool Preferences::flush()
{
    Store& s = loaded();
    // Tested before the file state, so with nothing to save the result is true even when the file
    // is LeftInPlace.
    if (!s.dirty)
        return true;
    if (s.state == FileState::LeftInPlace) {
        if (!s.refusalLogged)
            Log::warning("preferences not saved: " + s.file.string() +
                         " could not be read or moved aside at start and is not replaced in this run");
        s.refusalLogged = true;
        return false;
    }
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("preferences");
    // The element name carries the type, which is how parse() tells the int 1 from the float 1.
    // The map is sorted, so entries come out in key order whatever order they were set in.
    for (const auto& [key, value] : s.values) {
        pugi::xml_node entry;
        if (const float* f = std::get_if<float>(&value)) {
            entry = root.append_child("float");
            entry.append_attribute("key") = key.c_str();
            entry.append_attribute("value") = formatFloat(*f).c_str();
        } else if (const int* i = std::get_if<int>(&value)) {
            entry = root.append_child("int");
            entry.append_attribute("key") = key.c_str();
            entry.append_attribute("value") = *i;
        } else {
            entry = root.append_child("string");
            entry.append_attribute("key") = key.c_str();
            entry.append_attribute("value") = std::get<std::string>(value).c_str();
        }
    }
    std::ostringstream text;
    document.save(text, "  ");
    std::string error;
    // On failure the store stays dirty, so a later flush() tries again with the same values.
    if (!AtomicFile::write(s.file, text.str(), error)) {
        Log::warning("preferences not saved: " + error);
        return false;
    }
    s.dirty = false;
    return true;
}

void Preferences::reload()
{
    // Changes not yet flushed are lost. The refusal flag and file state go too, so the next load
    // judges the file afresh.
    store() = Store{};
}

Preferences::FileState Preferences::fileState()
{
    // Tells how the load went; a successful flush() does not change it, so a file that was Missing
    // is still reported so after being written.
    return loaded().state;
}

std::filesystem::path Preferences::filePath()
{
    // The path is set during loading, so asking for it can read the file.
    return loaded().file;
}

} // namespace engine
