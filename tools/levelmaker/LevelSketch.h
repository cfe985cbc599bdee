#pragma once
#include <optional>
#include <string>
#include <vector>

// A level written as a short list of lines (docs/levels.md, "Level
// sketches"), and the level template it stands for. One straight road from
// the start (z 0, a little road behind it) to the end line, its borders,
// the delivery square with its tables, the scenery, the rebirth points and
// the Level component are all made from the sketch; the designer writes
// only the road's length and width and what lies on it:
//
//   name  Brake roads
//   road  360            # the end line at z 360; 6 wide unless a width follows
//   pizza C 20 3 6       # three pizzas in the centre lane from z 20, 6 apart
//   brake R 60 0.5
//   fist  C 120
//
// parse() refuses, with "file:line: problem" and nothing kept: a file that
// is not UTF-8 or holds a NUL byte, one larger than kMaxBytes, a line longer
// than kMaxLineLength, more than kMaxItems items, an unknown word, a missing
// or malformed number, a value out of its range, anything placed off the
// road or past the end line, a road-down on a narrowed piece or two on one,
// and a file without a road line.
class LevelSketch {
public:
    static constexpr std::size_t kMaxBytes = 256 * 1024;
    static constexpr std::size_t kMaxLineLength = 400;
    static constexpr std::size_t kMaxItems = 2000;
    // The player template's mDriftTime, which the finale's layout is timed
    // by (a test keeps the two the same).
    static constexpr float kCourierDriftTime = 1.2f;

    struct Item {
        std::string kind; // pizza, block, brake, speedup, gate, fist, drop, sweeper, rebirth
        float x = 0.0f;
        float z = 0.0f;
        std::vector<float> values; // the optional numbers after the position, in order
        bool fromLeft = true;      // drop: which half falls (left or right)
        std::string mode;          // sweeper: "constant" or "variable"
        int line = 0;
    };
    // A stretch of road pieces [from, to) made narrower, or moved sideways.
    struct Stretch {
        float from = 0.0f;
        float to = 0.0f;
        float value = 0.0f; // the width (narrow) or the sideways offset (shift)
    };

    std::string name;
    float length = 0.0f; // the end line's z
    float width = 6.0f;  // the road's width outside narrowed stretches
    std::vector<Stretch> narrowings;
    std::vector<Stretch> shifts;
    std::optional<int> tables;       // delivery tables; nothing: two points for every pizza the track can give
    std::optional<float> guideSpeed; // nothing: the maker's, quicker for a long banquet
    std::vector<Item> items;

    // `sourceName` names the file in messages.
    static std::optional<LevelSketch> parse(const std::string& text, const std::string& sourceName, std::string& error);
    // Reads and parses a file; a file that cannot be read is an error naming it.
    static std::optional<LevelSketch> load(const std::string& path, std::string& error);

    // The level template, as text. `sourceName` goes into its first comment.
    std::string toTemplate(const std::string& sourceName) const;

    // The road's width, and its middle's x, at z. Lanes (L, C, R) and the
    // x of everything placed are taken from the road's middle where it lies.
    float widthAt(float z) const;
    float offsetAt(float z) const;
    // Pizzas on the track plus those the adding gates give.
    int pizzasOffered() const;
};
