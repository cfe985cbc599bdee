#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

// The best score of each level, kept beside the save file in
// qvo::Global::mWritePath + "bestscores.txt": one line per level,
// "<level index> <score>\n", both plain decimals (at most 9 digits), levels
// in rising order, each once. It is read on first use and written
// atomically whenever a level's best rises.
//
// A missing file means no best yet. A damaged one (not lines of that form,
// longer than kMaxBytes, not a file) gives one warning naming the file and
// the line, is moved aside as "bestscores.txt.damaged" (never replaced),
// and the scores start empty; the save file is not touched. One that is
// there but cannot be read (an I/O error) gives a warning and is left as
// it is: the run keeps its bests in memory and never writes over it.
class BestScores {
public:
    static constexpr std::size_t kMaxBytes = 64 * 1024;
    static constexpr const char* kFileName = "bestscores.txt";

    // 0 when the level has no best yet (or `level` is negative).
    static int best(int level);
    // Keeps `score` when it beats the level's best and writes the file; true
    // then. A score of 0 or less, or a negative level, changes nothing.
    static bool record(int level, int score);

    static std::string filePath();
    // Forgets what was read, so the next use reads the file again (a new
    // data folder in tests).
    static void reset();

    // The scores in `text`, or false with `error` naming the line and the
    // fault. An empty text has no scores.
    static bool parse(std::string_view text, std::map<int, int>& scores, std::string& error);

private:
    static void load();

    static std::map<int, int> scores_;
    static bool loaded_;
    static bool unreadable_;
};
