/*
 * Plays timed input events into the game from a text that is checked whole before the first one
 * runs. load() reads a regular file within a size cap and passes it to parse(), which builds the
 * event list or, at the first bad line, leaves it empty. Once per frame applyDue() moves a cursor
 * over the events that have come due, and apply() routes each to the touch tracker, the keys, the
 * UI, the screen size or a registered handler. apply() indexes arguments without counting them, so
 * it depends on the checks in parse().
 */
#include "platform/input/InputScript.h"

#include "platform/core/FileKind.h"
#include "platform/core/Screen.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/Trace.h"
#include "platform/input/Input.h"
#include "platform/input/TouchTracker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

namespace engine {
namespace {

std::map<std::string, InputScript::CommandHandler>& handlers()
{
    // Built on the first call, so a handler can be registered even while other globals are still
    // being initialised. Every InputScript shares this one table.
    static std::map<std::string, InputScript::CommandHandler> table;
    return table;
}

// Far beyond any screen, and well inside what a float holds.
constexpr double maxCoordinate = 1e6;

bool parseNumber(const std::string& text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The whole word must be consumed: "1.5x" stops at the x and is refused. "inf", "nan" and an
    // overflowing "1e999" do convert, so the finite check turns them away. `out` is overwritten
    // even on failure.
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out);
}

// A word of the script as a message shows it: quoted, bytes outside
// printable ASCII as \xNN, cut after 40 characters, so that a binary file
// neither floods nor steers the terminal.
std::string shown(const std::string& word)
{
    constexpr std::size_t longest = 40;
    std::string out = "'";
    for (std::size_t i = 0; i < word.size() && i < longest; ++i) {
        // Plain char may be signed; without the cast a byte such as 0xc3 could turn negative and
        // index before the start of `digits`.
        const unsigned char c = static_cast<unsigned char>(word[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            static const char digits[] = "0123456789abcdef";
            out += "\\x";
            // High four bits first, then the low four: 0x1b gives 1 and 11, shown as \x1b.
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    if (word.size() > longest)
        out += "...";
    return out + "'";
}

// Closes the descriptor on every way out of load().
struct Descriptor {
    // Owned here: a copy of this struct would close the same descriptor twice.
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::string InputScript::whyNotARegularFile(const std::string& file)
{
    return FileKind::of(file);
}

void InputScript::setCommandHandler(const std::string& verb, CommandHandler handler)
{
    // Replaces any earlier handler of the verb. parse() refuses verbs it does not list, so a new
    // verb needs a branch there as well as a handler here.
    handlers()[verb] = std::move(handler);
}

bool InputScript::parse(const std::string& text, const std::string& sourceName, std::string& error)
{
    // The old script goes first, so a failed parse leaves nothing to play and finished() is true.
    events_.clear();
    next_ = 0;
    sourceName_ = sourceName;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    double previousTime = 0.0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::vector<std::string> parts;
        // Splitting at whitespace also drops the carriage return of a CRLF line.
        for (std::string word; words >> word;)
            parts.push_back(word);
        // Only a leading '#' makes a comment: in "1.0 up # lift" the last two words count as
        // arguments, and the line is refused.
        if (parts.empty() || parts.front().starts_with('#'))
            continue;
        auto fail = [&](const std::string& problem) {
            error = sourceName + ":" + std::to_string(lineNumber) + ": " + problem;
            events_.clear();
            return false;
        };
        Event event;
        event.line = lineNumber;
        if (!parseNumber(parts[0], event.time) || event.time < 0)
            return fail(shown(parts[0]) + " is not a time in seconds");
        // applyDue() stops at the first event that is not due, so an earlier time further down
        // would be held back. Equal times are allowed and keep file order.
        if (event.time < previousTime)
            return fail("events must be in time order");
        previousTime = event.time;
        if (parts.size() < 2)
            return fail("missing the event after the time");
        event.verb = parts[1];
        event.arguments.assign(parts.begin() + 2, parts.end());
        const std::size_t count = event.arguments.size();
        if (event.verb == "down" || event.verb == "move") {
            // Parsed only to check them; the event keeps the words, and apply() converts them
            // again.
            double x = 0;
            double y = 0;
            if (count != 2 || !parseNumber(event.arguments[0], x) || !parseNumber(event.arguments[1], y))
                return fail(shown(event.verb) + " takes two pixel coordinates, x and y");
            // Touches are float pixels: a coordinate beyond what a float holds would become infinite.
            if (std::abs(x) > maxCoordinate || std::abs(y) > maxCoordinate)
                return fail(shown(event.verb) + " coordinates must lie within " +
                            std::to_string(static_cast<long>(maxCoordinate)) + " pixels of the origin");
        } else if (event.verb == "screen") {
            // Read as doubles so that a fraction is noticed: 270.5 differs from its floor, 270,
            // and is refused.
            double width = 0;
            double height = 0;
            if (count != 2 || !parseNumber(event.arguments[0], width) || !parseNumber(event.arguments[1], height) ||
                width < 1 || height < 1 || width > maxCoordinate || height > maxCoordinate ||
                width != std::floor(width) || height != std::floor(height))
                return fail("'screen' takes a width and a height in whole pixels, from 1 to " +
                            std::to_string(static_cast<long>(maxCoordinate)));
        } else if (event.verb == "up") {
            if (count != 0)
                return fail("'up' takes no arguments");
        } else if (event.verb == "click") {
            // The name is looked up only when the event runs. One with a space in it arrives as
            // two arguments and is refused here.
            if (count != 1)
                return fail("'click' takes the name of one UI object");
        } else if (event.verb == "key") {
            if (count != 2 || (event.arguments[1] != "down" && event.arguments[1] != "up"))
                return fail("'key' takes a key name and down or up");
        } else if (event.verb == "ad") {
            // Checked while parsing, so a misspelt word stops the script before any event has run.
            static const std::set<std::string> adWords = {"fill",        "nofill", "closed", "reward-first",
                                                          "close-first", "click",  "close",  "manual"};
            if (count != 1 || !adWords.contains(event.arguments[0]))
                return fail("'ad' takes fill, nofill or closed, reward-first or close-first, click or close, or "
                            "manual");
        } else {
            return fail("unknown event " + shown(event.verb) + " (down, move, up, click, key, ad, screen)");
        }
        events_.push_back(std::move(event));
    }
    return true;
}

bool InputScript::load(const std::string& file, std::string& error)
{
    // Failures before parse() would otherwise leave the previous script loaded and its cursor
    // where it was.
    auto fail = [&](const std::string& problem) {
        error = file + ": " + problem;
        events_.clear();
        next_ = 0;
        return false;
    };
    // Opened without blocking, so that a named pipe with no writer cannot
    // stall the start; the kind is then checked on the open file itself.
    const Descriptor in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (in.fd < 0)
        return fail(std::string("cannot read the input script: ") + std::strerror(errno));
    struct stat info {};
    if (::fstat(in.fd, &info) != 0)
        return fail(std::string("cannot read the input script: ") + std::strerror(errno));
    if (const std::string kind = FileKind::ofMode(info.st_mode); !kind.empty())
        return fail("the input script is " + kind + ", not a regular file");
    const std::string tooBig = "the input script is larger than " + std::to_string(maxFileBytes >> 20) + " MiB";
    // Refuses by the reported size before reading anything; the loop below checks again, as the
    // size can change.
    if (static_cast<std::uint64_t>(info.st_size) > maxFileBytes)
        return fail(tooBig);
    // Read at most one byte past the cap: a file that grows meanwhile is
    // refused, not read without end.
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in.fd, buffer, sizeof buffer);
        // A signal interrupted the read before it delivered any bytes, so repeating it loses
        // nothing.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(std::string("cannot read the input script: ") + std::strerror(errno));
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > maxFileBytes)
            return fail(tooBig);
    }
    // The path becomes the source name, so parse errors and a failed click both point at the file.
    return parse(text, file, error);
}

void InputScript::apply(const Event& event)
{
    Trace::Record record = Trace::record("input");
    record.field("verb", event.verb);
    for (std::size_t i = 0; i < event.arguments.size(); ++i)
        record.field("arg" + std::to_string(i), event.arguments[i]);
    // Traced before the event acts, so a click that ends the run is on record too.
    record.write();
    TouchTracker& tracker = Input::tracker();
    if (event.verb == "down" || event.verb == "move") {
        const glm::vec2 position(std::strtof(event.arguments[0].c_str(), nullptr),
                                 std::strtof(event.arguments[1].c_str(), nullptr));
        // Scripts drive finger 0 only. In the tracker, a down while it is already held acts as a
        // move, and a move with no finger down does nothing.
        if (event.verb == "down")
            tracker.press(0, position);
        else
            tracker.move(0, position);
    } else if (event.verb == "up") {
        tracker.release(0);
    } else if (event.verb == "click") {
        // A click that finds nothing means the script is wrong (a misspelt
        // name, a screen that is not there): the run ends rather than
        // passing a replay that did not do what it says.
        if (!Input::clickNamed(event.arguments[0])) {
            Log::error(sourceName_ + ":" + std::to_string(event.line) + ": click: no UI object named '" +
                       event.arguments[0] + "' on the top view");
            Platform::quitWithStatus(clickFoundNothingStatus);
        }
    } else if (event.verb == "key") {
        // parse() let only "down" and "up" through, so anything else here is a release.
        Input::setKey(event.arguments[0], event.arguments[1] == "down");
    } else if (event.verb == "screen") {
        // A window sets its own size again in its next frame.
        Screen::setSize(std::stoi(event.arguments[0]), std::stoi(event.arguments[1]));
    } else {
        auto it = handlers().find(event.verb);
        // An empty std::function may have been registered, and calling it would throw. Without a
        // handler the event is only warned about and the run goes on, unlike a failed click.
        if (it != handlers().end() && it->second)
            it->second(event);
        else
            Log::warning("input script line " + std::to_string(event.line) + ": nothing handles '" + event.verb +
                         "' yet");
    }
}

void InputScript::applyDue(double now)
{
    // The small tolerance absorbs rounding in summed times: ten steps of 0.1 add up to
    // 0.9999999999999999, yet an event at 1.0 must still run in that frame. A long frame applies
    // several events at once: at 0.62, those at 0.50 and 0.60 both run.
    while (next_ < events_.size() && events_[next_].time <= now + 1e-9)
        apply(events_[next_++]);
}

} // namespace engine
