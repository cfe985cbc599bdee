/*
 * Loads eight "key = value" settings from a small text file and publishes them in one process-wide
 * State that the getters read by index. load() finds the file and hands it to loadFile(), which
 * has parse() fill a local array and moves that into the State once every key has passed. Refusals
 * go through fail(), which empties the State, so a failed reload keeps nothing from an earlier
 * good one. The getters return references into the State, so a later load or reset changes what a
 * held reference shows.
 */
#include "platform/sdk/BuildSettings.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8Text.h"
#include "platform/resources/Resources.h"

#include <array>
#include <cctype>
#include <functional>
#include <optional>

namespace engine {
namespace {

// The checks in this file compare with `>`, so a file of exactly 65536 bytes passes them.
constexpr std::size_t maxFileBytes = 64 * 1024;
// Wider than any key's own limit (the longest is 32). A new key that allows more than 64 bytes
// needs this raised too.
constexpr std::size_t maxValueBytes = 64;

// Empty text passes, since no character fails, so the validators below also check the size. The
// loop goes through unsigned char because the <cctype> functions are undefined for negative values
// other than EOF.
bool allOf(std::string_view text, int (*pred)(int))
{
    for (unsigned char c : text) {
        if (!pred(c))
            return false;
    }
    return true;
}

// Capitals are refused: "1a2b3c4d5" fits the ads key, "1A2B3C4D5" does not.
int isLowerHex(int c)
{
    return std::isdigit(c) || (c >= 'a' && c <= 'f');
}
int isUpperHex(int c)
{
    return std::isdigit(c) || (c >= 'A' && c <= 'F');
}
int isLowerAlnum(int c)
{
    return std::isdigit(c) || (c >= 'a' && c <= 'z');
}
int isChannelChar(int c)
{
    return std::isalnum(c) || c == '-' || c == '_' || c == '.';
}

// One row of the settings table. `shape` is the only hint a failed check gives, because the value
// is not quoted, so keep it in step with `valid`.
struct Key {
    const char* name;
    const char* shape; // how the value must look, for the error line
    std::function<bool(std::string_view)> valid;
};

// The row order is a contract: a row's position is its index in parse()'s arrays, in State::values
// and in the literal numbers that the getters and redact() pass to value(). Moving or inserting a
// row means changing those numbers as well.
const std::array<Key, 8>& keys()
{
    static const std::array<Key, 8> k{{
        {"ads.appKey", "9 lowercase hexadecimal characters",
         [](std::string_view v) { return v.size() == 9 && allOf(v, isLowerHex); }},
        {"analytics.appId", "32 uppercase hexadecimal characters",
         [](std::string_view v) { return v.size() == 32 && allOf(v, isUpperHex); }},
        {"analytics.channel", "1 to 32 letters, digits, '-', '_' or '.'",
         [](std::string_view v) { return !v.empty() && v.size() <= 32 && allOf(v, isChannelChar); }},
        {"attribution.purchasePassed", "6 lowercase letters or digits",
         [](std::string_view v) { return v.size() == 6 && allOf(v, isLowerAlnum); }},
        {"attribution.purchaseFailed", "6 lowercase letters or digits",
         [](std::string_view v) { return v.size() == 6 && allOf(v, isLowerAlnum); }},
        {"attribution.purchaseUnknown", "6 lowercase letters or digits",
         [](std::string_view v) { return v.size() == 6 && allOf(v, isLowerAlnum); }},
        {"attribution.purchaseNotVerified", "6 lowercase letters or digits",
         [](std::string_view v) { return v.size() == 6 && allOf(v, isLowerAlnum); }},
        {"billing.developerPayload", "1 to 9 decimal digits",
         [](std::string_view v) {
             // Nine digits at most keep the number at or below 999999999, which fits a signed
             // 32-bit integer.
             return !v.empty() && v.size() <= 9 && allOf(v, [](int c) { return std::isdigit(c) ? 1 : 0; });
         }},
    }};
    return k;
}

struct State {
    bool loaded = false;
    std::array<std::string, 8> values;
};

// Built on first use, so it does not depend on the order in which files initialise their statics.
State& state()
{
    static State s;
    return s;
}

// The index is not checked; callers pass 0 to 7. Before a successful load the result is an empty
// string.
const std::string& value(std::size_t index)
{
    return state().values[index];
}

// Returns a view into the caller's text. '\r' is dropped at the end only, which lets files with
// CRLF line ends parse.
std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Parses the whole text; on the first problem gives "line N: problem" or
// "problem" in `problem` and leaves `out` unspecified.
bool parse(std::string_view text, std::array<std::string, 8>& out, std::string& problem)
{
    if (text.empty()) {
        problem = "is empty";
        return false;
    }
    if (text.size() > maxFileBytes) {
        problem = "is larger than " + std::to_string(maxFileBytes / 1024) + " KiB";
        return false;
    }
    std::array<bool, 8> seen{};
    std::size_t lineNumber = 0;
    std::size_t at = 0;
    // For "a\nb" the first pass ends at 1 and moves `at` to 2; the second finds no newline, clamps
    // the end to 3 and moves `at` to 4, which stops the loop. With a trailing newline, `<=` gives
    // one more empty line, which is skipped.
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // fail() recognises a line number by this leading digit.
        const std::string where = std::to_string(lineNumber) + ": ";
        // Runs before comments are skipped, so bad bytes inside a comment refuse the file too.
        if (!Utf8Text::isValid(line) || line.find('\0') != std::string_view::npos) {
            problem = where + "is not UTF-8 text";
            return false;
        }
        line = trim(line);
        // '#' marks a comment only at the start of a line; after a value it counts as part of the
        // value.
        if (line.empty() || line.front() == '#')
            continue;
        // The first '=' splits the line. A second one stays in the value, where no validator
        // accepts it.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            problem = where + "expected \"key = value\"";
            return false;
        }
        const std::string_view name = trim(line.substr(0, eq));
        const std::string_view v = trim(line.substr(eq + 1));
        std::optional<std::size_t> index;
        for (std::size_t i = 0; i < keys().size(); ++i) {
            if (name == keys()[i].name)
                index = i;
        }
        if (!index) {
            // The name is never quoted back either: a swapped line
            // ("7e4a2b9d3 = ads.appKey") or a mistyped name holds a key.
            problem = where + "the name before '=' is none of the settings' names";
            return false;
        }
        if (seen[*index]) {
            problem = where + "\"" + keys()[*index].name + "\" is given twice";
            return false;
        }
        // The value is never quoted back: it may be a key.
        if (v.size() > maxValueBytes || !keys()[*index].valid(v)) {
            problem = where + "the value of \"" + keys()[*index].name + "\" must be " + keys()[*index].shape;
            return false;
        }
        seen[*index] = true;
        out[*index] = std::string(v);
    }
    // Every key is required; the first one missing in table order is named.
    for (std::size_t i = 0; i < keys().size(); ++i) {
        if (!seen[i]) {
            problem = std::string("\"") + keys()[i].name + "\" is missing";
            return false;
        }
    }
    return true;
}

// One error line, "<file>:<line>: <problem>" or "<file>: <problem>".
bool fail(const std::string& file, const std::string& problem)
{
    state() = State{};
    const bool hasLine = !problem.empty() && std::isdigit(static_cast<unsigned char>(problem[0]));
    Log::error(file + (hasLine ? ":" : ": ") + problem + "; ads, analytics and attribution are off");
    return false;
}

} // namespace

bool BuildSettings::load()
{
    std::string refusal;
    const auto file = Resources::locate(resourcePath, {".settings"}, &refusal);
    if (!file)
        return fail(std::string(resourcePath) + ".settings",
                    refusal.empty() ? "does not exist in any resource root" : refusal);
    return loadFile(*file);
}

bool BuildSettings::loadFile(const std::filesystem::path& file)
{
    const std::string name = file.string();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return fail(name, "does not exist");
    if (!std::filesystem::is_regular_file(file, ec))
        return fail(name, "is not a regular file");
    // A size that cannot be determined is no refusal here: the read below gets the same limit, and
    // parse() checks the length again.
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > maxFileBytes)
        return fail(name, "is larger than " + std::to_string(maxFileBytes / 1024) + " KiB");
    std::string bytes;
    std::string error;
    if (AtomicFile::read(file, bytes, error, maxFileBytes) != AtomicFile::ReadStatus::Read)
        return fail(name, "cannot be read (" + error + ")");
    // Filled apart from the State, because parse() may stop with some entries already written.
    std::array<std::string, 8> values;
    std::string problem;
    if (!parse(bytes, values, problem))
        return fail(name, problem);
    State& s = state();
    s.values = std::move(values);
    s.loaded = true;
    return true;
}

void BuildSettings::reset()
{
    state() = State{};
}

bool BuildSettings::loaded()
{
    return state().loaded;
}
const std::string& BuildSettings::adAppKey()
{
    return value(0);
}
const std::string& BuildSettings::analyticsAppId()
{
    return value(1);
}
const std::string& BuildSettings::analyticsChannel()
{
    return value(2);
}
const std::string& BuildSettings::tokenPurchasePassed()
{
    return value(3);
}
const std::string& BuildSettings::tokenPurchaseFailed()
{
    return value(4);
}
const std::string& BuildSettings::tokenPurchaseUnknown()
{
    return value(5);
}
const std::string& BuildSettings::tokenPurchaseNotVerified()
{
    return value(6);
}
const std::string& BuildSettings::developerPayload()
{
    return value(7);
}

std::string BuildSettings::redact(std::string text)
{
    for (std::size_t i : {std::size_t{0}, std::size_t{1}}) {
        const std::string& secret = value(i);
        // An empty string is found at every position, so without this skip the loop below would
        // insert masks without end when nothing is loaded.
        if (secret.empty())
            continue;
        const std::string mask = std::string("<") + keys()[i].name + ">";
        // The search resumes after the inserted mask, so the mask's own text is never searched.
        for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + mask.size()))
            text.replace(at, secret.size(), mask);
    }
    return text;
}

} // namespace engine
