#pragma once
#include "platform/anim/Easing.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UiElement;

// Keyframed changes of a component's elements over time, played by name.
//
// Each track moves one property of one element through its keys: before
// the first key the property is left alone, between keys it follows the
// later key's easing, after the last key it holds. Visibility steps. The
// transition lasts until its last key or label. Labels fire once per play
// when the time reaches them (a label at 0 fires on play); the hook set for
// a label runs then. When the end is reached the completion callback runs
// once. Playing again restarts from 0 and replaces the completion callback
// (the replaced one is not called).
//
// A looping transition starts over each time it reaches its end, until it
// is stopped; it never completes on its own (an attract animation).
//
// The UI root advances playing transitions once per frame, in game time or,
// for an unscaled transition, in real time (so a paused game still closes
// its dialog). It only knows transitions held by a std::shared_ptr (as
// packages build them); any other must be advanced by its owner.
class UiTransition : public std::enable_shared_from_this<UiTransition> {
public:
    enum class Property { Position, Scale, Rotation, Alpha, Visible };
    struct Key {
        float time = 0.0f;
        glm::vec2 value{0.0f}; // x alone for rotation, alpha and visibility (0 or 1)
        Ease ease = Ease::Linear;
    };
    struct Track {
        std::weak_ptr<UiElement> target;
        Property property = Property::Position;
        std::vector<Key> keys; // in time order
    };
    struct Label {
        std::string name;
        float time = 0.0f;
    };
    using Callback = std::function<void()>;

    explicit UiTransition(std::string name);

    const std::string& name() const { return name_; }
    bool unscaled() const { return unscaled_; }
    void setUnscaled(bool unscaled) { unscaled_ = unscaled; }
    bool looping() const { return looping_; }
    void setLooping(bool looping) { looping_ = looping; }
    float duration() const { return duration_; }
    bool playing() const { return playing_; }
    float time() const { return time_; }

    // Starts from 0; `onComplete` runs once the end is reached.
    void play(Callback onComplete = {});
    // Stops playing; with `complete` the end values are applied and the
    // completion callback runs (labels not yet reached are skipped).
    void stop(bool complete = false);
    // Runs `callback` whenever a play reaches `label`; an empty callback
    // removes the hook. False (with a warning) when there is no such label.
    bool setHook(std::string_view label, Callback callback);
    bool hasLabel(std::string_view label) const;

    // The UI root's side: moves the time on by `seconds`.
    void advance(float seconds);

    // The package reader's side.
    void addTrack(Track track);
    void addLabel(Label label);
    const std::vector<Track>& tracks() const { return tracks_; }

private:
    void applyAt(float time);
    void fireLabels(float from, float to, bool includeFrom);
    void finish();

    std::string name_;
    std::vector<Track> tracks_;
    std::vector<Label> labels_;
    std::vector<std::pair<std::string, Callback>> hooks_;
    Callback onComplete_;
    float duration_ = 0.0f;
    float time_ = 0.0f;
    bool playing_ = false;
    bool unscaled_ = false;
    bool looping_ = false;
    unsigned playCount_ = 0;
};

} // namespace engine
