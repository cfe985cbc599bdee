/*
 * Turns the argument list into the fields of a CommandLine and supplies the help text. The parser
 * looks each argument up in one of two tables, one for plain flags and one for options that take a
 * value, and the value goes through the small number parsers or is stored as text. Once the whole
 * list is read, rules that span several options are checked, so the order in which options were
 * given does not matter to them. The first problem ends parsing with a message in the error
 * argument, and fields set before it keep their new values.
 */
#include "app/CommandLine.h"

#include "platform/core/Platform.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

namespace {

// Plain decimal: digits with an optional fraction ("2", "2.5", ".5", "2."),
// nothing else: no sign, exponent, hex form or white space.
bool isPlainDecimal(const std::string& text)
{
    // Needed because the loop alone would let "" and "." through: neither contains a forbidden
    // character, but neither has a digit.
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

// Needs no lower bound, since the plain decimal check has already refused a minus sign. A number
// too large for a double becomes infinity and fails the limit. The output is written even when the
// limit is exceeded, so callers pass a local variable.
bool parseSeconds(const std::string& text, double& out)
{
    if (!isPlainDecimal(text))
        return false;
    out = std::strtod(text.c_str(), nullptr);
    return out <= CommandLine::maxSeconds;
}

// Reads a whole number from 0 to 4294967295 and leaves the output untouched on failure. It serves
// both --seed and --level, which adds its own upper limit.
bool parseSeed(const std::string& text, std::uint32_t& out)
{
    // strtoull would skip leading white space and accept a sign, even wrapping "-1" to a huge
    // value, so everything but digits is refused first.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtoull reports overflow through errno but does not clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    // Two limits are at work: 4294967296 converts without error and fails the comparison, while a
    // number too long for unsigned long long sets errno.
    if (errno != 0 || value > 0xffffffffULL)
        return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

} // namespace

std::string CommandLine::helpText()
{
    const std::string maxText = std::to_string(static_cast<int>(maxSeconds));
    return "Usage: crust-courier [options]\n"
           "\n"
           "  --headless              no window, no sound device\n"
           "  --seconds N             stop after N seconds of game time (at most " +
           maxText +
           ")\n"
           "  --input FILE            scripted input (docs/input-scripts.md)\n"
           "  --trace FILE            write what happened as JSON lines (docs/trace.md)\n"
           "  --record FILE           record the play as an input script that replays headless\n"
           "  --autoplay              the built-in driver plays by producing touches; an --input\n"
           "                          script may still add clicks, keys and ad outcomes\n"
           "  --perf                  print frame times, physics steps and draw calls at the end\n"
           "  --screenshot FILE       write the frame at --screenshot-at to a PNG and exit\n"
           "  --screenshot-at S       game time of the screenshot, in seconds (at most " +
           maxText +
           ")\n"
           "  --data-dir DIR          the persistent data folder and the working folder\n"
           "  --resources DIR         an extra resource root layered on top; may be given more\n"
           "                          than once, a later root lying over the earlier ones\n"
           "  --level N               start at the level with id N; the saved progress is\n"
           "                          left untouched for the whole run\n"
           "  --check-levels          check every level of the level table: its rules, then a\n"
           "                          headless ride by the driver (docs/levels.md); exit 1 if\n"
           "                          any level breaks a rule or is not won\n"
           "  --exit-at-outcome       quit 3 s after the level is won or lost\n"
           "  --platform NAME         android, iphone, windows-editor, osx-editor, windows, linux, osx\n"
           "  --language CODE         the device language to report (en, zh_CN, zh_TW, fr, ...)\n"
           "  --seed N                the random seed (default 1)\n"
           "  --scene NAME            the first scene to load\n"
           "  --quiet                 print only warnings and errors\n"
           "  --verbose               print details too, and what the system's libraries say\n"
           "  -v, --version           print the version\n"
           "  --help                  print this help\n"
           "\n"
           "Numbers are plain decimals (2, 2.5); the seed is a whole number below 2^32.\n"
           "Exit status: 0 normal end or quit, 2 bad arguments, 3 a resource or data error\n"
           "(a trace that could not be written included).\n";
}

// Expects the arguments without the program name, because reading starts at index 0 and a program
// name would be an unknown option.
bool CommandLine::parse(const std::vector<std::string>& arguments, std::string& error)
{
    using Taker = std::function<bool(const std::string&)>;
    // Each entry stores its value and returns whether it was acceptable. Repeating an option
    // replaces the earlier value, except for --resources, which appends and so keeps the order
    // given.
    const std::map<std::string, Taker> withValue{
        {"--seconds",
         [&](const std::string& v) {
             // Parsing into a local keeps the field unchanged when the value is refused; the comma
             // expression assigns and then yields true.
             double s;
             return parseSeconds(v, s) && (seconds = s, true);
         }},
        {"--input",
         [&](const std::string& v) {
             inputFile = v;
             return !v.empty();
         }},
        {"--trace",
         [&](const std::string& v) {
             traceFile = v;
             return !v.empty();
         }},
        {"--record",
         [&](const std::string& v) {
             recordFile = v;
             return !v.empty();
         }},
        {"--screenshot",
         [&](const std::string& v) {
             screenshotFile = v;
             return !v.empty();
         }},
        {"--screenshot-at",
         [&](const std::string& v) {
             double s;
             return parseSeconds(v, s) && (screenshotAt = s, true);
         }},
        {"--data-dir",
         [&](const std::string& v) {
             dataDir = v;
             return !v.empty();
         }},
        {"--resources",
         [&](const std::string& v) {
             resourcesDirs.push_back(v);
             return !v.empty();
         }},
        {"--level",
         [&](const std::string& v) {
             std::uint32_t id;
             // The limit is compared while the id is still unsigned, so a value such as 4294967295
             // is refused before the cast could turn it negative.
             return parseSeed(v, id) && id <= static_cast<std::uint32_t>(maxLevelId) &&
                    (level = static_cast<int>(id), true);
         }},
        {"--platform",
         [&](const std::string& v) {
             // The parsed platform is discarded: the call just checks the name, and the text
             // itself is what is kept.
             engine::DevicePlatform p;
             platform = v;
             return engine::Platform::parsePlatform(v, p);
         }},
        {"--language",
         [&](const std::string& v) {
             language = v;
             return !v.empty();
         }},
        {"--seed", [&](const std::string& v) { return parseSeed(v, seed); }},
        {"--scene",
         [&](const std::string& v) {
             scene = v;
             return !v.empty();
         }},
    };
    // Flags can be switched on but not off. Both spellings of an alias point at the same field.
    const std::map<std::string, bool*> flags{
        {"--headless", &headless},
        {"--autoplay", &autoplay},
        {"--perf", &perf},
        {"--version", &showVersion},
        {"-v", &showVersion},
        {"--help", &showHelp},
        {"-h", &showHelp},
        {"--quiet", &quiet},
        {"--verbose", &verbose},
        {"--check-levels", &checkLevels},
        {"--exit-at-outcome", &exitAtOutcome},
    };
    // Help and version do not stop the loop, so a bad argument after --help still makes the parse
    // fail.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> inlineValue;
        // Splits at the first equals sign: "--input=a=b" gives the name "--input" and the value
        // "a=b". An argument with a single dash is left whole, so "-v=1" is an unknown option.
        if (const std::size_t equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            inlineValue = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        // A flag given with a value, such as "--quiet=1", skips this branch, is not found among
        // the value options either, and is reported as unknown.
        if (auto flag = flags.find(name); flag != flags.end() && !inlineValue) {
            *flag->second = true;
            continue;
        }
        auto taker = withValue.find(name);
        if (taker == withValue.end()) {
            error = "unknown option '" + arguments[i] + "'";
            return false;
        }
        if (!inlineValue && i + 1 >= arguments.size()) {
            error = "option " + name + " needs a value";
            return false;
        }
        // Advancing the index here keeps the loop from reading the value as an option. The next
        // argument is taken whatever it looks like, so "--input --perf" names a file "--perf".
        const std::string value = inlineValue ? *inlineValue : arguments[++i];
        if (!taker->second(value)) {
            error = "bad value '" + value + "' for " + name;
            if (name == "--seconds" || name == "--screenshot-at")
                error += " (seconds as a plain decimal, at most " + std::to_string(static_cast<int>(maxSeconds)) + ")";
            else if (name == "--seed")
                error += " (a whole number from 0 to 4294967295)";
            else if (name == "--level")
                error += " (a level id: a whole number from 0 to " + std::to_string(maxLevelId) + ")";
            else if (name == "--platform")
                error += " (one of " + engine::Platform::platformNameList() + ")";
            return false;
        }
    }
    if (!recordFile.empty() && (recordFile == inputFile || recordFile == traceFile)) {
        error = "--record " + recordFile + " would overwrite the " + (recordFile == inputFile ? "--input" : "--trace") +
                " file";
        return false;
    }
    if (quiet && verbose) {
        error = "--quiet and --verbose cannot both be given";
        return false;
    }
    // After this default and the check below, a screenshot file and a screenshot time are either
    // both set or both absent.
    if (!screenshotFile.empty() && !screenshotAt)
        screenshotAt = 0.0;
    if (screenshotAt && screenshotFile.empty()) {
        error = "--screenshot-at needs --screenshot FILE";
        return false;
    }
    // Testing the file name covers --screenshot-at as well, since a time without a file has
    // already been refused above.
    if (checkLevels && (autoplay || !inputFile.empty() || !screenshotFile.empty() || level || seconds)) {
        error = "--check-levels rides every level itself; it takes only --resources, --seed and --data-dir";
        return false;
    }
    if (headless && !screenshotFile.empty()) {
        error = "--screenshot needs a window; drop --headless (xvfb-run gives one without a desktop)";
        return false;
    }
    return true;
}
