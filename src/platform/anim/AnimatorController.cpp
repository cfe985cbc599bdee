/*
 * Turns the line notation for clips, tracks, keys and transitions into a controller, and samples
 * tracks at a given time. parse reads the text in one pass, keeping the current clip and track as
 * context for the lines that follow, and checks names only after the last line, so a transition
 * may mention a clip defined further down. The first problem ends the parse with a null result and
 * a text giving its place. loadFile wraps this for files and logs that text; sample is independent
 * of both and needs keys in time order.
 */
#include "platform/anim/AnimatorController.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace engine {
namespace {

std::vector<std::string> words(std::string_view line)
{
    std::vector<std::string> out;
    std::string current;
    for (char c : line) {
        // Treating '\r' as a blank lets files with "\r\n" line ends parse like the others.
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!current.empty())
                out.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is collected.
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

bool number(const std::string& text, float& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The whole word must be used up, so "1.5x" is refused. from_chars ignores the locale but
    // takes no leading '+', so "+1" is refused as well.
    return ec == std::errc() && ptr == end;
}

} // namespace

const AnimatorController::Clip* AnimatorController::clip(std::string_view name) const
{
    // The pointer leads into clips_ and holds only while that vector does not grow. parse refuses
    // a second clip of the same name, so the first match is the only one.
    for (const Clip& c : clips_) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

std::shared_ptr<AnimatorController> AnimatorController::parse(std::string_view text, const std::string& sourceName,
                                                              std::string& error)
{
    auto controller = std::make_shared<AnimatorController>();
    int lineNumber = 0;
    int startLine = 0;
    std::vector<int> transitionLines;
    Clip* clip = nullptr;
    Track* track = nullptr;
    // Captures lineNumber by reference, so the checks after the loop can point an error at an
    // earlier line by setting it first.
    auto fail = [&](const std::string& problem) {
        error = sourceName + ":" + std::to_string(lineNumber) + ": " + problem;
        return nullptr;
    };

    std::size_t start = 0;
    // With "<=" an empty text still gets one pass over an empty line and then fails for having no
    // clip.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\n;", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (auto hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        const std::vector<std::string> w = words(line);
        if (w.empty()) {
            if (end == text.size())
                break;
            continue;
        }
        const std::string& verb = w[0];
        if (verb == "param") {
            if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && w[2] != "true" && w[2] != "false"))
                return fail("expected 'param NAME [true|false]'");
            // Without a third word the parameter starts as false.
            controller->parameters_.push_back({w[1], w.size() == 3 && w[2] == "true"});
        } else if (verb == "clip") {
            if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && w[2] != "loop" && w[2] != "once"))
                return fail("expected 'clip NAME [loop|once]'");
            if (controller->clip(w[1]))
                return fail("clip '" + w[1] + "' is defined twice");
            // A clip plays once unless "loop" is given. Its length starts at 0 and grows with its
            // keys.
            controller->clips_.push_back(Clip{w[1], w.size() == 3 && w[2] == "loop", 0.0f, {}});
            // Growing clips_ may move the clips already in it, so `clip` is taken anew after each
            // push. `track` points into the previous clip and must be dropped, or the next key
            // would land there.
            clip = &controller->clips_.back();
            track = nullptr;
        } else if (verb == "track") {
            if (!clip)
                return fail("'track' outside a clip");
            if (w.size() > 2)
                return fail("expected 'track PATH' (no spaces in the path)");
            // "track" alone and "track ." both give the empty path, which stands for the
            // animator's own object.
            const std::string path = w.size() == 2 && w[1] != "." ? w[1] : "";
            clip->tracks.push_back(Track{path, {}});
            track = &clip->tracks.back();
        } else if (verb == "key") {
            if (!clip)
                return fail("'key' outside a clip");
            // Keys written straight below a clip, with no track line, move the animator's own
            // object.
            if (!track) {
                clip->tracks.push_back(Track{"", {}});
                track = &clip->tracks.back();
            }
            Key key;
            if (w.size() < 2 || !number(w[1], key.time) || key.time < 0.0f)
                return fail("expected 'key SECONDS ...' with a time of 0 or more");
            std::size_t i = 2;
            while (i < w.size()) {
                const std::string& channel = w[i];
                std::optional<glm::vec3>* slot = channel == "pos"     ? &key.position
                                                 : channel == "rot"   ? &key.rotation
                                                 : channel == "scale" ? &key.scale
                                                                      : nullptr;
                if (!slot)
                    return fail("unknown channel '" + channel + "' (pos, rot or scale)");
                glm::vec3 v;
                // A channel takes its name and three numbers. In "key 0.5 pos 0 1 0" there are 6
                // words and i is 2, so index 5 still exists; without the last number it would not,
                // and the line is refused.
                if (i + 3 >= w.size() || !number(w[i + 1], v.x) || !number(w[i + 2], v.y) || !number(w[i + 3], v.z))
                    return fail("'" + channel + "' needs three numbers");
                *slot = v;
                i += 4;
            }
            // sample stops at the first later key and so depends on this order. Equal times are
            // allowed and make a jump. Order is checked within one track only.
            if (!track->keys.empty() && key.time < track->keys.back().time)
                return fail("keys must be in time order");
            track->keys.push_back(key);
            // The longest track sets the length. A key with a time and no channel moves nothing
            // but still counts, so "key 2" holds the clip until second 2.
            clip->length = std::max(clip->length, key.time);
        } else if (verb == "start") {
            if (w.size() != 2)
                return fail("expected 'start CLIP'");
            // Not looked up yet, as the clip may follow later. A second start line replaces the
            // first.
            controller->start_ = w[1];
            startLine = lineNumber;
        } else if (verb == "transition") {
            // transition FROM -> TO [when COND...] [blend SECONDS]
            if (w.size() < 4 || w[2] != "->")
                return fail("expected 'transition FROM -> TO [when CONDITION...] [blend SECONDS]'");
            Transition t;
            // The empty source is how Animator::update recognizes "any", so a clip of that name
            // cannot be given as a source.
            t.from = w[1] == "any" ? "" : w[1];
            t.to = w[3];
            std::size_t i = 4;
            bool inWhen = false;
            while (i < w.size()) {
                if (w[i] == "when") {
                    // From here words are conditions until "blend" ends the list. "when done
                    // !isDrift blend 0.2" sets whenDone, adds isDrift with the value false and
                    // sets the blend to 0.2.
                    inWhen = true;
                    ++i;
                } else if (w[i] == "blend") {
                    if (i + 1 >= w.size() || !number(w[i + 1], t.blend) || t.blend < 0.0f)
                        return fail("'blend' needs seconds of 0 or more");
                    inWhen = false;
                    i += 2;
                } else if (inWhen) {
                    if (w[i] == "done") {
                        t.whenDone = true;
                    } else if (w[i][0] == '!') {
                        if (w[i].size() < 2)
                            return fail("'!' needs a parameter name");
                        t.conditions.push_back({w[i].substr(1), false});
                    } else {
                        t.conditions.push_back({w[i], true});
                    }
                    ++i;
                } else {
                    return fail("unexpected '" + w[i] + "'");
                }
            }
            controller->transitions_.push_back(std::move(t));
            // Kept in step with transitions_, one line number per transition, for the name checks
            // below.
            transitionLines.push_back(lineNumber);
        } else {
            return fail("unknown line '" + verb + "'");
        }
        if (end == text.size())
            break;
    }

    if (controller->clips_.empty()) {
        error = sourceName + ": no clip defined";
        return nullptr;
    }
    // The first clip in the text is the default start. It exists for certain, so startLine, still
    // 0 then, does not show up in an error.
    if (controller->start_.empty())
        controller->start_ = controller->clips_.front().name;
    lineNumber = startLine;
    if (!controller->clip(controller->start_))
        return fail("start clip '" + controller->start_ + "' is not defined");
    for (std::size_t i = 0; i < controller->transitions_.size(); ++i) {
        const Transition& t = controller->transitions_[i];
        lineNumber = transitionLines[i];
        if (!t.from.empty() && !controller->clip(t.from))
            return fail("transition from unknown clip '" + t.from + "'");
        if (!controller->clip(t.to))
            return fail("transition to unknown clip '" + t.to + "'");
        for (const Condition& c : t.conditions) {
            const auto& ps = controller->parameters_;
            // A misspelled parameter would otherwise just read as false at run time and the
            // transition would silently misbehave.
            if (std::none_of(ps.begin(), ps.end(), [&](const Parameter& p) { return p.name == c.parameter; }))
                return fail("transition uses undeclared parameter '" + c.parameter + "'");
        }
    }
    return controller;
}

std::shared_ptr<AnimatorController> AnimatorController::loadFile(const std::filesystem::path& file, const std::string&)
{
    std::string text;
    if (!AtomicFile::read(file, text)) {
        Log::error("cannot read " + file.string());
        return nullptr;
    }
    std::string error;
    auto controller = parse(text, file.string(), error);
    // parse only hands back its error text, so it is logged here, where no caller receives it.
    if (!controller)
        Log::error(error);
    return controller;
}

std::optional<glm::vec3> AnimatorController::sample(const Track& track, Channel channel, float time)
{
    auto valueOf = [channel](const Key& key) -> const std::optional<glm::vec3>& {
        return channel == Channel::Position ? key.position : channel == Channel::Rotation ? key.rotation : key.scale;
    };
    const Key* before = nullptr;
    const Key* after = nullptr;
    for (const Key& key : track.keys) {
        // Keys without this channel are passed over, so each channel runs between its own keys.
        // With positions at 0 and 2 and only a rotation at 1, the position at time 1 is halfway
        // between the two.
        if (!valueOf(key))
            continue;
        // Among keys of equal time the last one wins, so the new value of a jump applies from that
        // very moment.
        if (key.time <= time)
            before = &key;
        else {
            after = &key;
            break;
        }
    }
    if (!before && !after)
        return std::nullopt;
    // Before the first key its value holds, and after the last key that one's does; nothing is
    // extrapolated.
    if (!before)
        return valueOf(*after);
    if (!after || after->time <= before->time)
        return valueOf(*before);
    // The test above leaves a positive divisor. Keys at 1 and 3 sampled at 1.5 give 0.5 / 2 =
    // 0.25.
    const float k = (time - before->time) / (after->time - before->time);
    return glm::mix(*valueOf(*before), *valueOf(*after), k);
}

} // namespace engine
