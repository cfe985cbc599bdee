/*
 * Keeps each level's best score in one process-wide map that mirrors a small text file. Both the
 * lookup and the update load the file first, so callers need no set-up call. An improved score
 * changes the map and then rewrites the whole file from it. The loaded flag limits reading to once
 * per reset, and the unreadable flag turns later updates into memory-only ones.
 */
#include "data/BestScores.h"

#include "framework/Global.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"

#include <cstdint>

std::map<int, int> BestScores::scores_;
bool BestScores::loaded_ = false;
bool BestScores::unreadable_ = false;

namespace {

// Nine digits reach at most 999999999, which fits an int, so the narrowing cast in number() loses
// nothing.
constexpr std::size_t kMaxDigits = 9;

// A run of 1 to 9 decimal digits at `at`, advancing it; false otherwise.
bool number(std::string_view line, std::size_t& at, int& value)
{
    const std::size_t start = at;
    std::int64_t v = 0;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
        // Tested before a digit is taken: a tenth digit fails the whole number instead of being
        // cut off, and `value` keeps what it had.
        if (at - start >= kMaxDigits)
            return false;
        v = v * 10 + (line[at] - '0');
        ++at;
    }
    value = static_cast<int>(v);
    return at > start;
}

} // namespace

std::string BestScores::filePath()
{
    return qvo::Global::mWritePath + kFileName;
}

void BestScores::reset()
{
    scores_.clear();
    loaded_ = false;
    unreadable_ = false;
}

bool BestScores::parse(std::string_view text, std::map<int, int>& scores, std::string& error)
{
    // Filled apart from `scores`, so a fault on a later line leaves the caller's map as it was.
    std::map<int, int> read;
    int lineNumber = 0;
    // Starts below level 0, so that 0 is accepted as the first level.
    int lastLevel = -1;
    std::size_t from = 0;
    while (from < text.size()) {
        ++lineNumber;
        const std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) {
            error = "line " + std::to_string(lineNumber) + ": the last line has no line end (the file is cut short)";
            return false;
        }
        const std::string_view line = text.substr(from, end - from);
        from = end + 1;
        std::size_t at = 0;
        int level = 0;
        int score = 0;
        // The order matters: the length test guards line[at], and ++at steps over the one space.
        // For "3 120", `at` goes 0, 1, 2, 5 and ends at the size; a second space or a trailing
        // carriage return fails.
        if (!number(line, at, level) || at >= line.size() || line[at] != ' ' || !number(line, ++at, score) ||
            at != line.size()) {
            error = "line " + std::to_string(lineNumber) + ": not \"<level> <score>\" in plain decimals";
            return false;
        }
        if (level <= lastLevel) {
            error = "line " + std::to_string(lineNumber) + ": level " + std::to_string(level) +
                    " is out of order or repeated";
            return false;
        }
        lastLevel = level;
        read[level] = score;
    }
    scores = std::move(read);
    return true;
}

void BestScores::load()
{
    if (loaded_)
        return;
    // Set before the read, so a failed load is not tried, or warned about, again on each lookup.
    loaded_ = true;
    scores_.clear();
    const std::string path = filePath();
    std::string bytes;
    std::string error;
    const auto status = engine::AtomicFile::read(path, bytes, error, kMaxBytes);
    if (status == engine::AtomicFile::ReadStatus::Missing)
        return;
    // Too big or no file at all is damage; anything else is the reading.
    const bool damaged = error.find("it may have") != std::string::npos || error.find("not a") != std::string::npos;
    // The choice rests on the wording of the read error: text matching either phrase goes on to be
    // moved aside.
    if (status == engine::AtomicFile::ReadStatus::Failed && !damaged) {
        // There but not read (an I/O error): not taken for damaged, and
        // left as it is for the rest of the run.
        unreadable_ = true;
        engine::Log::warning("best scores " + path + " could not be read (" + error +
                             "); starting without them, the file is left as it is");
        return;
    }
    // After a failed read parse() is skipped, so `error` still holds the read's message for the
    // warning below.
    if (status == engine::AtomicFile::ReadStatus::Read && parse(bytes, scores_, error))
        return;
    scores_.clear();
    std::string asideError;
    const auto aside = engine::AtomicFile::keepAside(path, asideError);
    engine::Log::warning("best scores " + path + " are damaged (" + error + "); starting without them, " +
                         (aside ? "the file is kept as " + aside->string() : "the file stays: " + asideError));
}

int BestScores::best(int level)
{
    load();
    const auto found = scores_.find(level);
    return found == scores_.end() ? 0 : found->second;
}

bool BestScores::record(int level, int score)
{
    load();
    if (level < 0 || score <= 0 || score <= best(level))
        return false;
    // The map changes before the write, so a best whose write fails still counts in this run and
    // goes out with the next one.
    scores_[level] = score;
    if (unreadable_)
        return true; // kept for this run; the file that could not be read is not replaced
    // The map iterates by rising level, the order parse() insists on: {0: 50, 2: 120} becomes "0
    // 50\n2 120\n".
    std::string text;
    for (const auto& [l, s] : scores_)
        text += std::to_string(l) + " " + std::to_string(s) + "\n";
    std::string error;
    const bool written = engine::AtomicFile::write(filePath(), text, error);
    // The file's name alone: the trace of a run does not depend on where
    // its data folder is.
    engine::Trace::record("best")
        .field("file", kFileName)
        .field("level", static_cast<std::int64_t>(level))
        .field("best", static_cast<std::int64_t>(score))
        .field("ok", written)
        .write();
    if (!written)
        engine::Log::warning("best scores " + filePath() + " were not written: " + error);
    return true;
}
