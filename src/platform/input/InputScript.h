#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

// Scripted input: one event per line, "<seconds> <verb> <arguments>".
//   0.50 down 270 480      press finger 0 at window pixels from bottom-left
//   0.60 move 300 480      move finger 0
//   1.00 up                release finger 0
//   2.00 click btn_next    press the UI object of that name on the top view;
//                          a name found nowhere ends the run with status 3
//   2.50 key escape down   hold a key (down/up)
//   3.00 ad nofill         how ads go from then on (fill, nofill, closed,
//                          reward-first, close-first), or the player's tap on
//                          the ad showing (click, close)
// Blank lines and lines starting with '#' are ignored. Events run in the
// first frame whose game time has reached them, in file order. See
// docs/input-scripts.md.
class InputScript {
public:
    struct Event {
        double time = 0.0;
        std::string verb;
        std::vector<std::string> arguments;
        int line = 0;
    };
    using CommandHandler = std::function<void(const Event&)>;

    // The exit status of a run whose script clicks a name that nothing on
    // screen has (a data error: the script names the file and line).
    static constexpr int clickFoundNothingStatus = 3;

    // Largest script file load() reads: some hundred thousand events.
    static constexpr std::size_t maxFileBytes = 16u << 20;

    // Parses the text; false with "file:line: problem" in `error`.
    bool parse(const std::string& text, const std::string& sourceName, std::string& error);
    // Reads and parses a regular file of at most maxFileBytes; false with
    // "file: problem" in `error` for anything else (a folder, a pipe or a
    // device is refused without reading from it, so it never blocks).
    bool load(const std::string& file, std::string& error);
    // Why `file` is no script file: "missing", or its kind when it is not a
    // regular file ("a folder", "a named pipe", "a character device", ...).
    // "" for a regular file, or when it cannot be told (load() then says
    // why it cannot read it). Never opens the file, so it never blocks.
    static std::string whyNotARegularFile(const std::string& file);

    // A handler for a verb beyond down/move/up/click/key (for example "ad").
    static void setCommandHandler(const std::string& verb, CommandHandler handler);

    // Applies every event due at game time `now`, in file order.
    void applyDue(double now);
    const std::vector<Event>& events() const { return events_; }
    bool finished() const { return next_ >= events_.size(); }

private:
    void apply(const Event& event);

    std::vector<Event> events_;
    std::size_t next_ = 0;
    std::string sourceName_;
};

} // namespace engine
