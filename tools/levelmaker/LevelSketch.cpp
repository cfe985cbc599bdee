/*
 * Turns a line-based text sketch of a level into the XML of a level template. Loading reads a
 * file's bytes and hands them to parsing, which builds a LevelSketch one line at a time and gives
 * up at the first problem, with a message holding source, line number and cause. The road line
 * must come before whatever is placed on it, and a prop is checked and moved by the narrow and
 * shift lines read before it. Writing the template then does no checks of its own: it counts on
 * ranges, whole numbers and piece boundaries that parsing has enforced.
 */
#include "LevelSketch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Where a piece of the road starts behind the start line.
constexpr float kRoadBehind = -10.0f;
// Road pieces lie on a grid that starts at kRoadBehind and advances by this much. Road lengths and
// the ends of stretches must be multiples of it, so a piece has one width and one offset from end
// to end. The parser's messages spell the 10 out in words, so they have to change with it.
constexpr float kPieceLength = 10.0f;
// The width of the road template at scale 1. Other widths are made by scaling x by width / 6, and
// a road-down, which is not scaled, is accepted only where the road has this width.
constexpr float kTemplateRoadWidth = 6.0f;
// The delivery, laid out to be over quickly (docs/levels.md, "A quick
// finale"): the tables from kFirstTable past the end line, kTableStep apart,
// alternately kTableSide left and right of the guide's line; a table's
// two pizza points lie kPointSide either side of its middle, as the table
// template places them.
constexpr float kFirstTable = 2.0f;
constexpr float kTableStep = 1.4f;
constexpr float kTableSide = 1.15f;
// With kTableSide this puts a table's inner point 1.15 - 0.5 = 0.65 from the guide's line and its
// outer point 1.65 from it. Both must stay below kStopMoveCap and kBeginDropCap, or reachShort()
// would take the root of a negative number.
constexpr float kPointSide = 0.5f;
// The Level's distances from the guide. The guide stops within kStopMoveCap
// of the last point in use, below kBeginDropCap, so the far point of the
// last table has dropped by then; a table rises at kBeginTableUpCap, after
// the courier has passed over it.
constexpr float kStopMoveCap = 4.0f;
constexpr float kBeginDropCap = 5.0f;
constexpr float kBeginTableUpCap = 7.0f;
constexpr float kDirectlyShownSeconds = 0.3f;
// The first drop may come only once the courier's drift has handed the
// stack over, so the guide starts far enough behind the line to come within
// kBeginDropCap of the first table kDropAfterDrift seconds after the drift
// ends (LevelSketch::kCourierDriftTime).
constexpr float kDropAfterDrift = 0.15f;
// Without a 'guide' line: the guide's speed, raised for a long banquet so it
// crosses from the first drop to its stop in kBanquetSeconds, up to
// kFastestGuide.
constexpr float kGuideSpeed = 3.5f;
constexpr float kFastestGuide = 8.0f;
// The default speed applies while the run from first drop to stop is at most 3.5 * 4 = 14 long,
// and kFastestGuide is reached at 8 * 4 = 32. Beyond that the banquet takes longer than this.
constexpr float kBanquetSeconds = 4.0f;
// The courier's drift ends this far past the last table, on the guide's
// line, where the camera behind the guide still sees it.
constexpr float kDriftPastLastTable = 4.8f;
// The square runs on this far past the last table, so the camera looking
// down it sees no edge.
constexpr float kSquarePastLastTable = 80.0f;
// A rebirth point keeps this far from every prop's box, and is tried every
// kRebirthStep along the road.
constexpr float kRebirthClearance = 1.2f;
constexpr float kRebirthStep = 50.0f;

// Gives the index of the first byte of the first malformed sequence, or npos when there is none,
// so the caller can turn it into a line number.
std::size_t utf8InvalidAt(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte give the sequence's length: 0xC3 >> 5 is 0x6, so two
        // bytes. A continuation byte (0x80 to 0xBF) in first place matches no pattern and gives 0,
        // which is refused below.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The size test has to come before the loop, which reads text[i + k] without a check of
        // its own. Two-byte sequences starting with 0xC0 or 0xC1 are refused because they would
        // encode characters that fit in one byte.
        if (length == 0 || i + length > text.size() || (length == 2 && c < 0xC2))
            return i;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return i;
        }
        i += length;
    }
    return std::string::npos;
}

// Writes a number with at most three decimals and no trailing zeros, for both the template and the
// error messages: 3.5 gives "3.500", then "3.5".
std::string num(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(value));
    std::string text = buffer;
    // Stripping zeros stops at the decimal point, so 10 goes from "10.000" to "10." and then "10",
    // keeping the zero that belongs to the whole part.
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    // A small negative value rounds to "-0.000", which the two steps above cut down to "-0".
    return text == "-0" ? "0" : text;
}

std::string vec(float x, float y, float z)
{
    return num(x) + " " + num(y) + " " + num(z);
}

// The x of table t (0 the first): left, right, left, ...
float tableX(int t)
{
    return t % 2 == 0 ? -kTableSide : kTableSide;
}

// How far short of a point `offLine` beside the guide's line the guide is
// when it first comes within `cap` of it.
float reachShort(float cap, float offLine)
{
    // Pythagoras: `cap` is the slanted distance and `offLine` the sideways leg, so the result is
    // the leg along the road. For cap 5 and offLine 0.65 it is sqrt(25 - 0.4225), about 4.958.
    // `cap` must not be smaller than `offLine`.
    return std::sqrt(cap * cap - offLine * offLine);
}

// A plain decimal number: an optional sign, digits, an optional fraction.
bool parseNumber(const std::string& word, float& out)
{
    // The length limit also bounds the value: 24 digits stay below 1e24, well inside a float's
    // range.
    if (word.empty() || word.size() > 24)
        return false;
    std::size_t at = word[0] == '-' || word[0] == '+' ? 1 : 0;
    bool digit = false;
    bool point = false;
    for (; at < word.size(); ++at) {
        if (word[at] >= '0' && word[at] <= '9')
            digit = true;
        else if (word[at] == '.' && !point)
            point = true;
        else
            return false;
    }
    // Refuses a lone sign or point, which pass the loop above. Forms such as "5." and ".5" hold a
    // digit and are accepted.
    if (!digit)
        return false;
    // The loop has let through just a sign, digits and one point, so the exponents, hexadecimal,
    // "inf" and "nan" that strtof also understands cannot get here.
    out = std::strtof(word.c_str(), nullptr);
    return std::isfinite(out);
}

// A box on the ground, given by its middle and half its size along x and z, in the template's
// coordinates. It is used when rebirth points are chosen automatically.
struct Footprint {
    float x, z, halfX, halfZ;
};

// The ground each kind of prop covers, for keeping rebirth points clear.
std::vector<Footprint> footprintsOf(const LevelSketch::Item& item)
{
    const float x = item.x;
    const float z = item.z;
    if (item.kind == "block")
        return {{x, z, 1.2f, 0.3f}};
    if (item.kind == "brake")
        return {{x, z, 1.3f, 5.0f}};
    if (item.kind == "speedup")
        return {{x, z, 1.3f, 3.0f}};
    if (item.kind == "gate")
        return {{x, z, 1.3f, 0.25f}};
    if (item.kind == "fist")
        return {{x, z, 2.2f, 0.7f}};
    if (item.kind == "sweeper") {
        // The slider starts 0.8 right of the rail's middle and slides a leg
        // of `displace` (1.6 unless given) either way; its box is 1.2 wide.
        const float leg = item.values.size() > 1 ? item.values[1] : 1.6f;
        // To the right the slider's box reaches 0.8 + 0.6 + leg from the rail's middle, which is
        // 1.4 + leg, or 3.0 with the usual leg. The same reach is kept on the left, where the
        // slider comes less far.
        return {{x, z, 1.4f + leg, 0.4f}};
    }
    // The falling half is 3 wide and as long as its piece. Its x can be fixed because run()
    // refuses a road-down on a shifted or narrowed piece.
    if (item.kind == "drop")
        return {{item.fromLeft ? -1.5f : 1.5f, z, 1.5f, 5.0f}};
    // Pizzas and rebirth points end up here: they cover no ground, so a rebirth point may be put
    // among pizzas.
    return {};
}

// Gives the middle of the piece that holds z; a z on a boundary belongs to the piece that starts
// there. For z = 23, floor(33 / 10) = 3 and 3 * 10 - 10 + 5 = 25. Such middles are small whole
// numbers, exact in a float, so they can be compared with == and used as map keys.
float pieceCentreOf(float z)
{
    return std::floor((z - kRoadBehind) / kPieceLength) * kPieceLength + kRoadBehind + kPieceLength * 0.5f;
}

// Reads one sketch. It holds references to the caller's source name and error string, so it must
// not outlive them, and it gathers its results in sketch_, so each text needs a new Parser. The
// bool methods return false after fail() has written the message, and callers just pass the false
// on.
class Parser {
public:
    Parser(const std::string& sourceName, std::string& error) : source_(sourceName), error_(error) {}

    // Checks the text as a whole first, then takes it line by line, and last makes the checks that
    // need the complete sketch.
    std::optional<LevelSketch> run(const std::string& text)
    {
        if (text.size() > LevelSketch::kMaxBytes)
            return fail(0, "the file is " + std::to_string(text.size()) + " bytes; a sketch may have at most " +
                               std::to_string(LevelSketch::kMaxBytes));
        if (text.find('\0') != std::string::npos)
            return fail(lineOf(text, text.find('\0')), "a NUL byte: this is not a text file");
        if (const std::size_t bad = utf8InvalidAt(text); bad != std::string::npos)
            return fail(lineOf(text, bad), "bytes that are not UTF-8");
        std::istringstream in(text);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            if (line.size() > LevelSketch::kMaxLineLength)
                return fail(number, "a line of " + std::to_string(line.size()) + " characters; at most " +
                                        std::to_string(LevelSketch::kMaxLineLength));
            // Everything from '#' on is dropped before the words are split, so a level's name
            // cannot hold one either.
            if (const std::size_t hash = line.find('#'); hash != std::string::npos)
                line.erase(hash);
            std::istringstream words(line);
            std::vector<std::string> w;
            // Splitting at white space also drops the '\r' that getline leaves on lines ending in
            // CR LF.
            for (std::string word; words >> word;)
                w.push_back(word);
            if (w.empty())
                continue;
            if (!take(w, line, number))
                return std::nullopt;
        }
        // `number` is the last line read here, or 0 for an empty text.
        if (sketch_.length <= 0.0f)
            return fail(number, "no road line: a sketch needs 'road LENGTH'");
        // This waits for the end of the text because a 'narrow' or 'shift' line may follow the
        // 'drop' it affects. The item's z is already the middle of its piece, so one look at that
        // point settles the whole piece.
        for (const LevelSketch::Item& item : sketch_.items) {
            if (item.kind == "drop" &&
                (sketch_.widthAt(item.z) != kTemplateRoadWidth || sketch_.offsetAt(item.z) != 0.0f))
                return fail(item.line, "a road-down on a narrowed or shifted piece; it is 6 wide, in the middle");
        }
        return sketch_;
    }

private:
    // Returns nullopt so that run() can return the call directly; the bool methods ignore the
    // result and return false themselves.
    std::nullopt_t fail(int line, const std::string& problem)
    {
        error_ = source_ + ":" + std::to_string(line) + ": " + problem;
        return std::nullopt;
    }
    static int lineOf(const std::string& text, std::size_t at)
    {
        return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    }

    // Reads word `at` as a number from `low` to `high`, both included. `what` names the value in
    // the messages, which take their line from line_, so take() must have set that first. On a
    // range error `out` has already been overwritten, and callers must go by the result.
    bool number(const std::vector<std::string>& w, std::size_t at, const char* what, float low, float high, float& out)
    {
        if (at >= w.size()) {
            fail(line_, "'" + w[0] + "' needs " + what);
            return false;
        }
        if (!parseNumber(w[at], out)) {
            fail(line_, "'" + w[at] + "' is not a number (" + what + ")");
            return false;
        }
        if (out < low || out > high) {
            fail(line_, std::string(what) + " " + w[at] + " is outside " + num(low) + " to " + num(high));
            return false;
        }
        return true;
    }
    bool whole(const std::vector<std::string>& w, std::size_t at, const char* what, float low, float high, float& out)
    {
        if (!number(w, at, what, low, high, out))
            return false;
        if (out != std::floor(out)) {
            fail(line_, std::string(what) + " " + w[at] + " must be a whole number");
            return false;
        }
        return true;
    }
    // The optional numbers from `at` on, each in its range.
    bool optional(const std::vector<std::string>& w, std::size_t at,
                  const std::vector<std::tuple<const char*, float, float>>& ranges, std::vector<float>& out)
    {
        // The word count is checked first because the loop below runs to the end of `w` and
        // indexes `ranges` with the same i. The message counts from after the keyword: for a
        // pizza, at = 3 with two ranges makes 3 - 1 + 2 = 4 values.
        if (w.size() > at + ranges.size()) {
            fail(line_, "'" + w[0] + "' takes at most " + std::to_string(at - 1 + ranges.size()) + " values");
            return false;
        }
        for (std::size_t i = 0; at + i < w.size(); ++i) {
            float value;
            if (!number(w, at + i, std::get<0>(ranges[i]), std::get<1>(ranges[i]), std::get<2>(ranges[i]), value))
                return false;
            // Values are kept by position, so the size of `out` tells which were given, and a
            // later one cannot be given without those before it.
            out.push_back(value);
        }
        return true;
    }

    // Fills in the item's x and z from words 1 and 2. With `lateral` false word 1 is not a lane
    // and is left to the caller, and x stays as it was.
    bool place(const std::vector<std::string>& w, LevelSketch::Item& item, bool lateral = true)
    {
        if (sketch_.length <= 0.0f) {
            fail(line_, "'" + w[0] + "' before the road line: say 'road LENGTH' first");
            return false;
        }
        if (lateral) {
            if (w.size() < 2) {
                fail(line_, "'" + w[0] + "' needs a lane (L, C, R or a number)");
                return false;
            }
            // Lanes and numbers alike are measured from the middle of the road at that spot, not
            // from the level's x = 0.
            const std::map<std::string, float> lanes{{"L", -1.5f}, {"C", 0.0f}, {"R", 1.5f}};
            if (auto lane = lanes.find(w[1]); lane != lanes.end())
                item.x = lane->second;
            else if (!number(w, 1, "the lane", -8.0f, 8.0f, item.x))
                return false;
        }
        // The distance comes before the width check since the road's width and offset depend on
        // it. Stopping 1 short of the end line also keeps z inside a stretch that runs up to the
        // end.
        if (!number(w, 2, "the distance along the road", 0.0f, sketch_.length - 1.0f, item.z))
            return false;
        if (lateral && std::fabs(item.x) > sketch_.widthAt(item.z) * 0.5f) {
            fail(line_,
                 "x " + num(item.x) + " is off the road, which is " + num(sketch_.widthAt(item.z)) + " wide there");
            return false;
        }
        // From here on x is a coordinate in the template: lane R on a piece shifted by 2 becomes
        // 1.5 + 2 = 3.5. The offset is added after the width check, which needs x measured from
        // the road's own middle.
        if (lateral)
            item.x += sketch_.offsetAt(item.z);
        return true;
    }

    // The last step for each kind of prop, reached once its values have passed. The line number is
    // kept with the item because some faults show up later, when line_ has moved on.
    bool add(LevelSketch::Item item)
    {
        if (sketch_.items.size() >= LevelSketch::kMaxItems) {
            fail(line_, "more than " + std::to_string(LevelSketch::kMaxItems) + " things on one road");
            return false;
        }
        item.line = line_;
        sketch_.items.push_back(std::move(item));
        return true;
    }

    // Handles one line by its first word. `w` holds the line's words, of which there is at least
    // one, and `line` the text without its comment. The parameter `number` hides the method of
    // that name, hence the this->number calls below.
    bool take(const std::vector<std::string>& w, const std::string& line, int number)
    {
        line_ = number;
        const std::string& word = w[0];
        LevelSketch::Item item;
        item.kind = word;
        if (word == "name") {
            // The rest of the line, past the word and the blanks around it.
            const char* const blanks = " \t\r\v\f";
            // The name is cut from the line itself instead of being joined from the words, so
            // blanks inside it survive. The inner search finds where 'name' starts, and adding the
            // word's size steps past it.
            const std::size_t from = line.find_first_not_of(blanks, line.find_first_not_of(blanks) + word.size());
            if (from == std::string::npos) {
                fail(line_, "'name' needs the level's name");
                return false;
            }
            const std::string text = line.substr(from, line.find_last_not_of(blanks) + 1 - from);
            // It goes into the template's first comment, which "--" would end.
            if (text.find("--") != std::string::npos) {
                fail(line_, "a name may not hold \"--\"");
                return false;
            }
            sketch_.name = text;
            return true;
        }
        if (word == "road") {
            // Items and stretches are checked against the length when they are read, so the length
            // must not change afterwards.
            if (sketch_.length > 0.0f) {
                fail(line_, "a second road line; a sketch has one road");
                return false;
            }
            float length;
            if (!whole(w, 1, "the road's length", 60.0f, 2000.0f, length))
                return false;
            if (std::fmod(length, kPieceLength) != 0.0f) {
                fail(line_, "the road's length " + w[1] + " must be a multiple of 10 (its pieces are 10 long)");
                return false;
            }
            // The width is read before anything is stored, and without one the sketch keeps the
            // width it has.
            std::vector<float> rest;
            if (!optional(w, 2, {{"the road's width", 3.0f, 16.0f}}, rest))
                return false;
            sketch_.length = length;
            if (!rest.empty())
                sketch_.width = rest[0];
            return true;
        }
        if (word == "narrow" || word == "shift") {
            LevelSketch::Stretch n;
            if (sketch_.length <= 0.0f) {
                fail(line_, "'" + word + "' before the road line: say 'road LENGTH' first");
                return false;
            }
            const bool narrow = word == "narrow";
            // The ranges depend on the word: a width from 3 to 16, or an offset from -5 to 5,
            // where a negative one moves the road left.
            if (!whole(w, 1, "where it starts", 0.0f, sketch_.length, n.from) ||
                !whole(w, 2, "where it ends", 0.0f, sketch_.length, n.to) ||
                !this->number(w, 3, narrow ? "the width" : "the offset", narrow ? 3.0f : -5.0f, narrow ? 16.0f : 5.0f,
                              n.value))
                return false;
            if (w.size() > 4 || n.to <= n.from || std::fmod(n.from, kPieceLength) != 0.0f ||
                std::fmod(n.to, kPieceLength) != 0.0f) {
                fail(line_, "'" + word + " FROM TO " + (narrow ? "WIDTH" : "OFFSET") +
                                "' with FROM below TO, both multiples of 10");
                return false;
            }
            auto& list = narrow ? sketch_.narrowings : sketch_.shifts;
            for (const LevelSketch::Stretch& other : list) {
                // Stretches include their start and not their end, so 20 to 40 and 40 to 60 may
                // meet: 40 < 40 is false. The check covers one list at a time, and a narrowing may
                // lie over a shift.
                if (n.from < other.to && other.from < n.to) {
                    fail(line_, "this stretch overlaps another '" + word + "'");
                    return false;
                }
            }
            list.push_back(n);
            return true;
        }
        if (word == "tables") {
            float count;
            // With too many words, the message about one value replaces whatever whole() wrote.
            // The comma turns the nullopt from fail() into a bool.
            if (!whole(w, 1, "the number of tables", 1.0f, 100.0f, count) || w.size() > 2)
                return w.size() > 2 ? (fail(line_, "'tables' takes one value"), false) : false;
            sketch_.tables = static_cast<int>(count);
            return true;
        }
        if (word == "guide") {
            float speed;
            if (!this->number(w, 1, "the guide's speed", 2.0f, 30.0f, speed) || w.size() > 2)
                return w.size() > 2 ? (fail(line_, "'guide' takes one value"), false) : false;
            sketch_.guideSpeed = speed;
            return true;
        }
        if (word == "pizza") {
            if (!place(w, item) ||
                !optional(w, 3, {{"the count", 1.0f, 50.0f}, {"the spacing", 0.5f, 50.0f}}, item.values))
                return false;
            if (!item.values.empty() && item.values[0] != std::floor(item.values[0])) {
                fail(line_, "the count " + num(item.values[0]) + " must be a whole number");
                return false;
            }
            // The count of 1 and the spacing of 6 are repeated in toTemplate(), and the two places
            // must agree or this check would be made on another row than the one written.
            const int count = item.values.empty() ? 1 : static_cast<int>(item.values[0]);
            const float step = item.values.size() > 1 ? item.values[1] : 6.0f;
            // The last pizza stands count - 1 steps past the first: five pizzas 6 apart from 20
            // end at 20 + 4 * 6 = 44.
            if (item.z + step * static_cast<float>(count - 1) > sketch_.length - 1.0f) {
                fail(line_, "the row of pizzas runs past the end line");
                return false;
            }
            return add(item);
        }
        // The order of the chain matters: place() sets the position, optional() the values, and
        // add() stores the item after both have succeeded.
        if (word == "block")
            return place(w, item) && optional(w, 3, {{"the height of its lower edge", 0.0f, 8.0f}}, item.values) &&
                   add(item);
        if (word == "brake")
            return place(w, item) && optional(w, 3, {{"the speed factor", 0.05f, 1.0f}}, item.values) && add(item);
        if (word == "speedup") {
            if (!place(w, item) ||
                !optional(w, 3, {{"the speed factor", 1.0f, 5.0f}, {"the decay seconds", 0.0f, 10.0f}}, item.values))
                return false;
            if (item.values.size() > 1 && item.values[1] != std::floor(item.values[1])) {
                fail(line_, "the decay seconds must be a whole number");
                return false;
            }
            return add(item);
        }
        if (word == "gate") {
            float n;
            if (!place(w, item) || !whole(w, 3, "the pizzas it adds or takes", -50.0f, 50.0f, n))
                return false;
            // Zero is refused because the sign chooses between the adding and the removing gate
            // later on.
            if (n == 0.0f || w.size() > 4) {
                fail(line_, n == 0.0f ? "a gate of 0 does nothing" : "'gate' takes a lane, a distance and a count");
                return false;
            }
            // A gate's count is required, so pizzasOffered() and toTemplate() can read values[0]
            // without looking at the size.
            item.values.push_back(n);
            return add(item);
        }
        if (word == "fist")
            return place(w, item) && optional(w, 3, {{"the push", 0.0f, 2000.0f}}, item.values) && add(item);
        if (word == "drop") {
            if (w.size() < 2 || (w[1] != "left" && w[1] != "right")) {
                fail(line_, "'drop' needs the half that falls: left or right");
                return false;
            }
            item.fromLeft = w[1] == "left";
            // The side stands where other props have their lane, so place() is told to leave word
            // 1 alone.
            if (!place(w, item, false) || !optional(w, 3, {{"the distance it falls at", 0.5f, 20.0f}}, item.values))
                return false;
            // A road-down replaces a whole piece, so its distance is moved to the middle of the
            // piece it falls in: 23 becomes 25.
            item.z = pieceCentreOf(item.z);
            // toTemplate() finds road-downs by their z, and a second one on the same piece would
            // displace the first there.
            for (const LevelSketch::Item& other : sketch_.items) {
                if (other.kind == "drop" && other.z == item.z) {
                    fail(line_, "a second road-down on the piece at " + num(item.z) + " (line " +
                                    std::to_string(other.line) + ")");
                    return false;
                }
            }
            return add(item);
        }
        if (word == "sweeper") {
            // A copy, so that the motion word can be taken off before the numbers are read. The
            // motion is recognised as the seventh word, after speed, leg and wait, as in 'sweeper
            // C 50 4 1.6 0.5 constant'; earlier in the line it is read as a number and refused.
            std::vector<std::string> numbers(w.begin(), w.end());
            if (numbers.size() == 7) {
                if (numbers[6] != "constant" && numbers[6] != "variable") {
                    fail(line_, "the sweeper's motion '" + numbers[6] + "' is neither constant nor variable");
                    return false;
                }
                item.mode = numbers[6];
                numbers.pop_back();
            }
            return place(numbers, item) &&
                   optional(numbers, 3,
                            {{"the speed", 0.1f, 20.0f}, {"the leg", 0.1f, 10.0f}, {"the wait", 0.0f, 10.0f}},
                            item.values) &&
                   add(item);
        }
        if (word == "rebirth") {
            if (w.size() > 3) {
                fail(line_, "'rebirth' takes a lane and a distance");
                return false;
            }
            return place(w, item) && add(item);
        }
        fail(line_, "unknown word '" + word + "'");
        return false;
    }

    const std::string& source_;
    std::string& error_;
    LevelSketch sketch_;
    int line_ = 0;
};

} // namespace

// Returns the sketch, or nullopt with `error` filled in; `error` is left alone on success.
// `sourceName` serves just as the start of the messages.
std::optional<LevelSketch> LevelSketch::parse(const std::string& text, const std::string& sourceName,
                                              std::string& error)
{
    return Parser(sourceName, error).run(text);
}

std::optional<LevelSketch> LevelSketch::load(const std::string& path, std::string& error)
{
    // Binary mode keeps the bytes as they are in the file, so the size limit counts the real
    // bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    // The last block is usually short, which makes read() fail with some bytes delivered; gcount()
    // lets those through before the loop ends.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Reading stops at most one buffer past the limit, so a huge file is not drawn into
        // memory.
        if (text.size() > kMaxBytes)
            break; // parse() names the size
    }
    // Reaching the end of the file sets the fail bit but not the bad bit, which tells a real read
    // error from a normal end.
    if (in.bad()) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    return parse(text, path, error);
}

// A boundary belongs to the stretch that starts there. Since stretches of one kind cannot overlap,
// their order in the list does not matter. At z equal to the road's length no stretch applies,
// which is why callers ask at length - 1 for the width at the end line.
float LevelSketch::widthAt(float z) const
{
    for (const Stretch& n : narrowings) {
        if (z >= n.from && z < n.to)
            return n.value;
    }
    return width;
}

// The x of the road's middle at z, found in the same way as the width, and 0 outside the shifts.
float LevelSketch::offsetAt(float z) const
{
    for (const Stretch& n : shifts) {
        if (z >= n.from && z < n.to)
            return n.value;
    }
    return 0.0f;
}

// Adds up the pizzas lying on the road and those from adding gates. Losses are not subtracted, so
// a removing gate does not shrink the banquet made from this total.
int LevelSketch::pizzasOffered() const
{
    int total = 0;
    for (const Item& item : items) {
        if (item.kind == "pizza")
            total += item.values.empty() ? 1 : static_cast<int>(item.values[0]);
        else if (item.kind == "gate" && item.values[0] > 0)
            total += static_cast<int>(item.values[0]);
    }
    return total;
}

// Writes the whole template as text. The finale's positions are worked out first because the
// ground, the trees and the square all reach to its far end, and the Level component at the top
// already needs the speed.
std::string LevelSketch::toTemplate(const std::string& sourceName) const
{
    std::ostringstream out;
    // Two pizzas go on a table, rounded up: 7 pizzas need (7 + 1) / 2 = 4 tables. With no pizzas
    // at all there is still one table.
    const int tableCount = tables ? *tables : std::max(1, (pizzasOffered() + 1) / 2);
    // The square and the finale go on along the middle of the road where it
    // meets the end line, so the camera behind the guide looks through the
    // line's arch.
    const float finaleX = offsetAt(length - 1.0f);
    const float firstTable = length + kFirstTable;
    // For a road of 100 with 4 tables the first stands at 102 and the last at 102 + 3 * 1.4 =
    // 106.2.
    const float lastTable = firstTable + kTableStep * static_cast<float>(tableCount - 1);
    const float squareEnd = lastTable + kSquarePastLastTable;
    // The first drop is the first table's inner point's; a full tower stops
    // the guide short of the last table's second point.
    const float firstDrop = firstTable - reachShort(kBeginDropCap, kTableSide - kPointSide);
    // The second point is the one at +kPointSide, so it lies 1.65 off the line for a last table on
    // the right and 0.65 for one on the left. In the example of 4 tables the guide stops at 106.2
    // - 3.644, about 102.56.
    const float stop = lastTable - reachShort(kStopMoveCap, std::fabs(tableX(tableCount - 1) + kPointSide));
    // A speed from the sketch is used as it is, without the clamp. With 20 tables on a road of 100
    // the run from first drop to stop is about 27.9, and a quarter of that gives a speed near 7.
    const float speed =
        guideSpeed ? *guideSpeed : std::clamp((stop - firstDrop) / kBanquetSeconds, kGuideSpeed, kFastestGuide);
    // The distance back grows with the speed, so the time before the first drop is the same
    // however fast the guide is.
    const float guideStart = firstDrop - speed * (LevelSketch::kCourierDriftTime + kDropAfterDrift);

    // A file name may hold "--", which would end the comment early.
    std::string source = sourceName;
    // Each pass takes one '-' away, so the loop ends: "----" becomes "-_--" and then "-_-_".
    for (std::size_t at; (at = source.find("--")) != std::string::npos;)
        source.replace(at, 2, "-_");
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        << "<!-- " << (name.empty() ? "A level" : name) << ". Made by crust-levelmaker from " << source
        << ":\n     edit that file and make this one again (docs/levels.md, \"Level sketches\"). -->\n"
        << "<template>\n  <object name=\"level\">\n";
    out << "    <component type=\"Level\" mResultTableLs=\"";
    // These paths must match the object names written in the finale at the end, where the tables
    // are numbered from 1 as well.
    for (int t = 1; t <= tableCount; ++t)
        out << (t > 1 ? "; " : "") << "level/finale/tables/table" << t;
    out << "\"\n               mEndFollowPoint=\"level/finale/follow\" mMoveDir=\"0 0 1\" mSpeed=\"" << num(speed)
        << "\" mDriftEndTf=\"level/finale/driftEnd\"\n"
        << "               mStopMoveCap=\"" << num(kStopMoveCap) << "\" mBeginDropCap=\"" << num(kBeginDropCap)
        << "\" mBeginTableUpCap=\"" << num(kBeginTableUpCap) << "\"\n"
        << "               mDirectorShowPizzaCount=\"2\" mDirectorShowPizzaTime=\"" << num(kDirectlyShownSeconds)
        << "\" mReBirthParent=\"level/rebirth\"/>\n\n";

    // The valley and its trees, the same for the same road.
    out << "    <object name=\"ground\" position=\"" << vec(0, -14, (squareEnd + kRoadBehind) * 0.5f) << "\" scale=\""
        << vec(500, 1, squareEnd + 400) << "\">\n"
        << "      <component type=\"MeshRenderer\" mesh=\"plane\" color=\"0.55 0.76 0.45 1\"/>\n    </object>\n";
    out << "    <object name=\"trees\">\n";
    // The seed comes from the road's length alone, and unsigned arithmetic wraps in a defined way,
    // so the sequence repeats from run to run.
    unsigned seed = static_cast<unsigned>(length) * 2654435761u;
    // Gives a number from 0 to 1, both included. It uses the middle bits of the seed because the
    // lowest bits of such a generator repeat after a short cycle.
    const auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    int tree = 0;
    for (float z = 5.0f; z < squareEnd; z += 22.0f) {
        for (const float side : {-1.0f, 1.0f}) {
            // Trees stand 10 to 25 from the middle on both sides. Each takes three draws, for x,
            // size and z, and adding or reordering draws would move the trees that follow.
            const float x = side * (10.0f + random() * 15.0f);
            const float s = 0.8f + random() * 0.6f;
            out << "      <instance template=\"Prefabs/track/tree\" name=\"tree" << ++tree << "\" position=\""
                << vec(x, -14, z + random() * 8.0f) << "\" scale=\"" << vec(s, s, s) << "\"/>\n";
        }
    }
    out << "    </object>\n\n";

    // The road, piece by piece, a road-down in place of its piece.
    std::map<float, const Item*> drops;
    for (const Item& item : items) {
        if (item.kind == "drop")
            drops[item.z] = &item;
    }
    out << "    <object name=\"track\">\n";
    int piece = 0;
    // Runs over the middles of the pieces: -5, 5, 15 and so on, up to 95 for a road of 100. These
    // are the values pieceCentreOf() gives, so the lookup by exact float finds its road-down.
    for (float z = kRoadBehind + kPieceLength * 0.5f; z < length; z += kPieceLength) {
        ++piece;
        if (auto drop = drops.find(z); drop != drops.end()) {
            const Item& d = *drop->second;
            out << "      <instance template=\"Prefabs/prop/roadDown\" name=\"roadDown" << piece << "\" position=\""
                << vec(0, 0, z) << "\"" << (d.fromLeft ? " rotation=\"0 180 0\"" : "");
            // Without a value no override is written and the prefab's own setting holds. The other
            // props with optional values follow the same rule.
            if (d.values.empty()) {
                out << "/>\n";
            } else {
                out << ">\n        <override component=\"RoadDown\" mWillDownDistance=\"" << num(d.values[0])
                    << "\"/>\n      </instance>\n";
            }
            continue;
        }
        // A width of 3 gives an x scale of 0.5.
        const float w = widthAt(z);
        out << "      <instance template=\"Prefabs/track/road\" name=\"road" << piece << "\" position=\""
            << vec(offsetAt(z), 0, z) << "\""
            << (w != kTemplateRoadWidth ? " scale=\"" + vec(w / kTemplateRoadWidth, 1, 1) + "\"" : "") << "/>\n";
    }
    int plaza = 0;
    // The first square piece begins at the end line, and the loop's limit lets the last one reach
    // at least to squareEnd.
    for (float z = length + 5.0f; z < squareEnd + 5.0f; z += kPieceLength)
        out << "      <instance template=\"Prefabs/track/plaza\" name=\"plaza" << ++plaza << "\" position=\""
            << vec(finaleX, 0, z) << "\"/>\n";
    // Borders: a pair along each stretch of one width and place, and where
    // the road changes, a short one across the part of either stretch that
    // the other does not continue, so no edge is left open.
    int border = 0;
    // Where the current run of equal pieces began.
    float runFrom = kRoadBehind;
    const auto edges = [this](float z) {
        const float half = widthAt(z) * 0.5f;
        return std::pair<float, float>(offsetAt(z) - half, offsetAt(z) + half);
    };
    for (float z = kRoadBehind; z < length; z += kPieceLength) {
        const float next = z + kPieceLength;
        // While the next piece has the same edges the run just grows, so a straight road gets one
        // long border on each side. The edges are compared exactly, which works because equal
        // widths and offsets give equal results.
        if (next < length && edges(next + 1.0f) == edges(z + 1.0f))
            continue;
        const auto [left, right] = edges(z + 1.0f);
        ++border;
        // Borders are 1 thick, so their middle lies 0.5 outside the road's edge. A stretch 4 wide
        // from 40 to 60 gets its left border at x -2.5, z 50, with a length of 20.
        out << "      <instance template=\"Prefabs/track/border\" name=\"borderLeft" << border << "\" position=\""
            << vec(left - 0.5f, 0.5f, (runFrom + next) * 0.5f) << "\" scale=\"" << vec(1, 3, next - runFrom)
            << "\"/>\n";
        out << "      <instance template=\"Prefabs/track/border\" name=\"borderRight" << border << "\" position=\""
            << vec(right + 0.5f, 0.5f, (runFrom + next) * 0.5f) << "\" scale=\"" << vec(1, 3, next - runFrom)
            << "\"/>\n";
        if (next < length) {
            const auto [nextLeft, nextRight] = edges(next + 1.0f);
            if (nextLeft != left) {
                // The extra 1 covers the thickness of the outer side border, closing the corner.
                // Where the left edge goes from -3 to -2 the step runs from -4 to -2: middle -3,
                // width 2.
                const float from = std::min(left, nextLeft) - 1.0f;
                const float to = std::max(left, nextLeft);
                out << "      <instance template=\"Prefabs/track/border\" name=\"borderStepLeft" << border
                    << "\" position=\"" << vec((from + to) * 0.5f, 0.5f, next) << "\" scale=\"" << vec(to - from, 3, 1)
                    << "\"/>\n";
            }
            if (nextRight != right) {
                const float from = std::min(right, nextRight);
                const float to = std::max(right, nextRight) + 1.0f;
                out << "      <instance template=\"Prefabs/track/border\" name=\"borderStepRight" << border
                    << "\" position=\"" << vec((from + to) * 0.5f, 0.5f, next) << "\" scale=\"" << vec(to - from, 3, 1)
                    << "\"/>\n";
            }
        }
        // The next run starts here, whether or not a step was needed on both sides.
        runFrom = next;
    }
    out << "      <instance template=\"Prefabs/track/border\" name=\"borderBack\" position=\""
        << vec(offsetAt(0), 0.5f, kRoadBehind - 0.5f) << "\" scale=\"" << vec(widthAt(0) + 2.0f, 3, 1) << "\"/>\n";
    // Asked 1 before the end line, because at the length itself widthAt() falls back to the road's
    // general width.
    const float endWidth = widthAt(length - 1.0f);
    out << "      <instance template=\"Prefabs/track/endLine\" name=\"endLine\" position=\""
        << vec(offsetAt(length - 1.0f), 0, length) << "\""
        << (endWidth != kTemplateRoadWidth ? " scale=\"" + vec(endWidth / kTemplateRoadWidth, 1, 1) + "\"" : "")
        << "/>\n    </object>\n\n";

    // Pizzas float at the height of the courier's body.
    out << "    <object name=\"pizzas\">\n";
    int pizza = 0;
    for (const Item& item : items) {
        if (item.kind != "pizza")
            continue;
        const int count = item.values.empty() ? 1 : static_cast<int>(item.values[0]);
        const float step = item.values.size() > 1 ? item.values[1] : 6.0f;
        for (int i = 0; i < count; ++i)
            out << "      <instance template=\"Prefabs/prop/pisa\" name=\"pizza" << ++pizza << "\" position=\""
                << vec(item.x, 0.75f, item.z + step * static_cast<float>(i)) << "\"/>\n";
    }
    out << "    </object>\n\n    <object name=\"props\">\n";
    // Numbers each kind on its own, giving names such as block1, block2 and gate1.
    std::map<std::string, int> counts;
    for (const Item& item : items) {
        const std::string& k = item.kind;
        if (k == "pizza" || k == "drop" || k == "rebirth")
            continue;
        const std::string label = k + std::to_string(++counts[k]);
        const auto& v = item.values;
        if (k == "block") {
            // A lower edge above 0 makes the block a bar at that height; with 0 or no value it is
            // a block on the ground.
            const bool raised = !v.empty() && v[0] > 0.0f;
            out << "      <instance template=\"Prefabs/prop/" << (raised ? "roadBar" : "roadBlock") << "\" name=\""
                << label << "\" position=\"" << vec(item.x, raised ? v[0] : 0.0f, item.z) << "\"/>\n";
        } else if (k == "brake") {
            out << "      <instance template=\"Prefabs/prop/brakeRoad\" name=\"" << label << "\" position=\""
                << vec(item.x, 0, item.z) << "\"";
            out << (v.empty() ? "/>\n"
                              : ">\n        <override component=\"BrakeRoad\" mPercent=\"" + num(v[0]) +
                                    "\"/>\n      </instance>\n");
        } else if (k == "speedup") {
            out << "      <instance template=\"Prefabs/prop/speedUpRoad\" name=\"" << label << "\" position=\""
                << vec(item.x, 0, item.z) << "\"";
            if (v.empty()) {
                out << "/>\n";
            } else {
                out << ">\n        <override component=\"SpeedUpRoad\" mMultiple=\"" << num(v[0]) << "\"";
                if (v.size() > 1)
                    out << " mMultipleDampTime=\"" << num(v[1]) << "\"";
                out << "/>\n      </instance>\n";
            }
        } else if (k == "gate") {
            const int n = static_cast<int>(v[0]);
            // to_string() writes the minus sign itself, so only the plus is added: "+5" but "-3".
            const std::string sign = (n > 0 ? "+" : "") + std::to_string(n);
            out << "      <instance template=\"Prefabs/prop/" << (n > 0 ? "gateAdd" : "gateRemove") << "\" name=\""
                << label << "\" position=\"" << vec(item.x, 0, item.z) << "\">\n"
                << "        <override component=\"ChangePizzaNumber\" mChangeNumber=\"" << n << "\"/>\n"
                << "        <override path=\"sign/label\" component=\"CanvasText\" text=\"" << sign << "\"/>\n"
                << "      </instance>\n";
        } else if (k == "fist") {
            // It punches from the nearer edge of the road, across its lane.
            const bool fromRight = item.x > offsetAt(item.z);
            // The item's x already holds the road's offset, hence the comparison with offsetAt()
            // above. A fist right in the middle counts as coming from the left. In lane R with a
            // push of 500 it is turned round and its force is "-500 120 0".
            const float push = v.empty() ? 300.0f : v[0];
            out << "      <instance template=\"Prefabs/prop/flyFist\" name=\"" << label << "\" position=\""
                << vec(item.x, 0, item.z) << "\"" << (fromRight ? " rotation=\"0 180 0\"" : "") << ">\n"
                << "        <override component=\"FlyFist\" mForceDir=\"" << vec(fromRight ? -push : push, 120, 0)
                << "\"/>\n      </instance>\n";
        } else if (k == "sweeper") {
            out << "      <instance template=\"Prefabs/prop/sweeper\" name=\"" << label << "\" position=\""
                << vec(item.x, 0, item.z) << "\"";
            // The override is opened when there is something to put in it, and it then names just
            // the values that were given.
            if (v.empty() && item.mode.empty()) {
                out << "/>\n";
            } else {
                out << ">\n        <override path=\"slider\" component=\"PanDevice\"";
                if (!v.empty())
                    out << " speed=\"" << num(v[0]) << "\"";
                if (v.size() > 1)
                    out << " displace=\"" << num(v[1]) << "\"";
                if (v.size() > 2)
                    out << " mHoldTime=\"" << num(v[2]) << "\"";
                if (!item.mode.empty())
                    out << " moveType=\"" << (item.mode == "constant" ? 1 : 0) << "\"";
                out << "/>\n      </instance>\n";
            }
        }
    }
    out << "    </object>\n\n";

    // Rebirth points: those the sketch gives, or one at the start and then
    // one every kRebirthStep in the first lane clear of every prop.
    out << "    <object name=\"rebirth\">\n";
    std::vector<std::pair<float, float>> points;
    for (const Item& item : items) {
        if (item.kind == "rebirth")
            points.emplace_back(item.x, item.z);
    }
    // One 'rebirth' line is enough to switch the automatic points off, and points from the sketch
    // are written without the clearance test below.
    if (points.empty()) {
        std::vector<Footprint> covered;
        for (const Item& item : items) {
            for (const Footprint& f : footprintsOf(item))
                covered.push_back(f);
        }
        const auto clear = [&](float x, float z) {
            // The two 0.5 cancel out, leaving |x - middle| + 1.2 <= half the width. On a road 6
            // wide the side lanes pass (2.7 against 3), on one 5 wide they do not, and the middle
            // fits even at the least width of 3. Pieces with a road-down and places within 2 of a
            // change in the road's edges are refused as well.
            if (std::fabs(x - offsetAt(z)) + 0.5f + kRebirthClearance > widthAt(z) * 0.5f + 0.5f ||
                drops.count(pieceCentreOf(z)) || edges(z - 2.0f) != edges(z) || edges(z + 2.0f) != edges(z))
                return false;
            // Two boxes are apart as soon as they are apart along one axis, so being clear in x or
            // in z is enough.
            return std::all_of(covered.begin(), covered.end(), [&](const Footprint& f) {
                return std::fabs(x - f.x) > f.halfX + kRebirthClearance ||
                       std::fabs(z - f.z) > f.halfZ + kRebirthClearance;
            });
        };
        // From each step on, up to ten places 2 apart are tried, the middle lane first; if none is
        // clear, that point is left out. With a brake in lane C at 50 on a plain road, 50 to 56
        // are within 5 + 1.2 of it and the side lanes within 1.3 + 1.2, so the point lands at 58.
        for (float z = 0.0f; z < length - 10.0f; z += kRebirthStep) {
            bool placed = false;
            for (float tryZ = z; tryZ < z + 20.0f && !placed; tryZ += 2.0f) {
                for (const float lane : {0.0f, -1.5f, 1.5f}) {
                    const float x = lane + offsetAt(tryZ);
                    if (clear(x, tryZ)) {
                        points.emplace_back(x, tryZ);
                        placed = true;
                        break;
                    }
                }
            }
        }
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        out << "      <object name=\"point" << i << "\" position=\"" << vec(points[i].first, 0, points[i].second)
            << "\"/>\n";
    out << "    </object>\n\n";

    // The delivery: the courier drifts to driftEnd, just past the last
    // table; "follow" (the camera's guide) travels along +z from behind the
    // end line, raising the tables as it passes.
    out << "    <object name=\"finale\">\n"
        << "      <object name=\"follow\" position=\"" << vec(finaleX, 0, guideStart) << "\"/>\n"
        << "      <object name=\"driftEnd\" position=\"" << vec(finaleX, 0, lastTable + kDriftPastLastTable) << "\"/>\n"
        << "      <object name=\"tables\">\n";
    // t counts from 0 for the position and side, while the name uses t + 1 to match the Level's
    // list. The tables start 5 below the road and come up during the finale.
    for (int t = 0; t < tableCount; ++t)
        out << "        <instance template=\"Prefabs/table/resultTable\" name=\"table" << t + 1 << "\" position=\""
            << vec(finaleX + tableX(t), -5, firstTable + kTableStep * static_cast<float>(t)) << "\"/>\n";
    out << "      </object>\n    </object>\n  </object>\n</template>\n";
    return out.str();
}
