#pragma once
#include "platform/resources/Asset.h"

#include <glm/glm.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The states, clips and transitions an Animator plays, read from the text
// notation of docs/engine.md ("Animator"): an ".anim" resource, or the same
// text inline in a template with ';' between lines.
//
//   param isDrift                      # a bool parameter, false at first
//   clip idle loop                     # a state and its clip: loop or once
//     track Body                       # child path ("." or no track: the animator's object)
//       key 0    pos 0 0 0  rot 0 0 0  scale 1 1 1
//       key 0.5  pos 0 0.2 0
//   clip drift once
//     key 0.3 rot 0 0 -25
//   start idle                         # default: the first clip
//   transition idle -> drift when isDrift blend 0.15
//   transition drift -> idle when !isDrift
//   transition any -> dead when isDead
//   transition land -> rest when done  # a once clip has played to its end
class AnimatorController : public Asset {
public:
    struct Key {
        float time = 0.0f;
        std::optional<glm::vec3> position;
        std::optional<glm::vec3> rotation; // local Euler degrees
        std::optional<glm::vec3> scale;
    };
    struct Track {
        std::string path;      // "" = the animator's own object
        std::vector<Key> keys; // by time
    };
    struct Clip {
        std::string name;
        bool loop = false;
        float length = 0.0f;
        std::vector<Track> tracks;
    };
    struct Condition {
        std::string parameter;
        bool value = true;
    };
    struct Transition {
        std::string from; // "" = any state other than `to`
        std::string to;
        std::vector<Condition> conditions;
        bool whenDone = false;
        float blend = 0.0f;
    };
    struct Parameter {
        std::string name;
        bool value = false;
    };

    const std::vector<Parameter>& parameters() const { return parameters_; }
    const std::vector<Clip>& clips() const { return clips_; }
    const std::vector<Transition>& transitions() const { return transitions_; }
    const std::string& startState() const { return start_; }
    const Clip* clip(std::string_view name) const;

    // nullptr with "source:line: problem" in `error` for text that does not parse.
    static std::shared_ptr<AnimatorController> parse(std::string_view text, const std::string& sourceName,
                                                     std::string& error);

    static std::vector<std::string> fileExtensions() { return {".anim"}; }
    static std::shared_ptr<AnimatorController> loadFile(const std::filesystem::path& file,
                                                        const std::string& resourcePath);

    // Linear interpolation of one channel of a track at `time`; the first or
    // last key's value outside the keys; nothing when no key sets it.
    enum class Channel { Position, Rotation, Scale };
    static std::optional<glm::vec3> sample(const Track& track, Channel channel, float time);

private:
    std::vector<Parameter> parameters_;
    std::vector<Clip> clips_;
    std::vector<Transition> transitions_;
    std::string start_;
};

} // namespace engine
