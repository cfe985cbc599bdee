/*
 * Moves UI elements through keyframes and runs hooks at labelled times. play() resets the clock
 * and advance() moves it; both let applyAt() write the values before fireLabels() runs the hooks,
 * so a hook sees elements already at the new time. A hook may itself call play() or stop(), so
 * playing_ and playCount_ are checked again after hooks have run. Completion, natural or through
 * stop(true), goes through finish().
 */
#include "platform/ui/UiTransition.h"

#include "platform/core/Log.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiRoot.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace engine {

namespace {

// An exception from a hook or completion callback ends here as a log entry, so it can't cut short
// the method that called it.
void runGuarded(const UiTransition::Callback& callback, const std::string& what)
{
    if (!callback)
        return;
    try {
        callback();
    } catch (const std::exception& e) {
        Log::exception(what + ": " + e.what(), Log::currentStackTrace());
    } catch (...) {
        Log::exception(what + " threw", Log::currentStackTrace());
    }
}

} // namespace

UiTransition::UiTransition(std::string name) : name_(std::move(name)) {}

void UiTransition::addTrack(Track track)
{
    // applyAt() searches the keys by time, so they must be sorted. Keys of equal time keep the
    // order given, and the last of them wins from that time on.
    std::stable_sort(track.keys.begin(), track.keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    if (!track.keys.empty())
        duration_ = std::max(duration_, track.keys.back().time);
    tracks_.push_back(std::move(track));
}

void UiTransition::addLabel(Label label)
{
    duration_ = std::max(duration_, label.time);
    labels_.push_back(std::move(label));
    std::stable_sort(labels_.begin(), labels_.end(), [](const Label& a, const Label& b) { return a.time < b.time; });
}

bool UiTransition::hasLabel(std::string_view label) const
{
    return std::any_of(labels_.begin(), labels_.end(), [&](const Label& l) { return l.name == label; });
}

bool UiTransition::setHook(std::string_view label, Callback callback)
{
    if (!hasLabel(label)) {
        Log::warning("UI transition '" + name_ + "' has no label '" + std::string(label) + "'");
        return false;
    }
    // Dropping the old hook first keeps at most one per label name, so fireLabels() can stop at
    // its first match.
    std::erase_if(hooks_, [&](const auto& h) { return h.first == label; });
    if (callback)
        hooks_.emplace_back(std::string(label), std::move(callback));
    return true;
}

void UiTransition::play(Callback onComplete)
{
    onComplete_ = std::move(onComplete);
    time_ = 0.0f;
    playing_ = true;
    // If a hook calls play() again, playCount_ moves on and the comparison below fails, leaving
    // completion to the newer play.
    const unsigned thisPlay = ++playCount_;
    if (auto self = weak_from_this().lock())
        UiRoot::notePlaying(self);
    applyAt(0.0f);
    fireLabels(0.0f, 0.0f, true);
    // A hook may have played or stopped this transition again.
    if (playing_ && thisPlay == playCount_ && duration_ <= 0.0f)
        finish();
}

void UiTransition::stop(bool complete)
{
    if (!playing_)
        return;
    if (!complete) {
        playing_ = false;
        onComplete_ = nullptr;
        return;
    }
    time_ = duration_;
    applyAt(duration_);
    finish();
}

void UiTransition::advance(float seconds)
{
    // Written as a negation so that NaN is turned away along with negative steps.
    if (!playing_ || !(seconds >= 0.0f))
        return;
    const unsigned thisPlay = playCount_;
    // With duration 2, time 1.8 and a step of 0.5, labels in (1.8, 2] fire first, then time
    // becomes fmod(0.3, 2) = 0.3 and labels up to 0.3 fire. Whole rounds skipped by a very long
    // step fire no labels.
    if (looping_ && duration_ > 0.0f && time_ + seconds >= duration_) {
        // Play out this round, then start the next from where the time has got to.
        const float from = time_;
        applyAt(duration_);
        fireLabels(from, duration_, false);
        if (!playing_ || thisPlay != playCount_)
            return;
        time_ = std::fmod(time_ + seconds - duration_, duration_);
        applyAt(time_);
        fireLabels(0.0f, time_, true);
        return;
    }
    const float from = time_;
    time_ = std::min(duration_, time_ + seconds);
    applyAt(time_);
    fireLabels(from, time_, false);
    if (playing_ && thisPlay == playCount_ && time_ >= duration_)
        finish();
}

void UiTransition::finish()
{
    playing_ = false;
    // Moved out before it runs, with playing_ already false, so the callback may call play() with
    // a new completion callback without losing it.
    Callback done = std::move(onComplete_);
    onComplete_ = nullptr;
    runGuarded(done, "UI transition '" + name_ + "' completion");
}

void UiTransition::fireLabels(float from, float to, bool includeFrom)
{
    const unsigned thisPlay = playCount_;
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        const Label& label = labels_[i];
        // Leaving out `from` keeps a label on which one step ended from firing again in the next.
        // play() and a new round include it, so a label at 0 fires.
        const bool reached = includeFrom ? label.time <= to : (label.time > from && label.time <= to);
        if (!reached)
            continue;
        for (std::size_t h = 0; h < hooks_.size(); ++h) {
            if (hooks_[h].first != label.name)
                continue;
            const Callback hook = hooks_[h].second; // a copy: the hook may replace itself
            runGuarded(hook, "UI transition '" + name_ + "' label '" + label.name + "'");
            break;
        }
        if (!playing_ || thisPlay != playCount_)
            return; // stopped or restarted by the hook
    }
}

void UiTransition::applyAt(float time)
{
    for (const Track& track : tracks_) {
        // Past this check the first key is at or before `time`, so `next - 1` below is valid.
        if (track.keys.empty() || time < track.keys.front().time)
            continue;
        auto target = track.target.lock();
        if (!target)
            continue;
        auto next = std::upper_bound(track.keys.begin(), track.keys.end(), time,
                                     [](float t, const Key& k) { return t < k.time; });
        glm::vec2 value;
        if (next == track.keys.end()) {
            value = track.keys.back().value;
        } else {
            const Key& b = *next;
            const Key& a = *(next - 1);
            const float span = b.time - a.time;
            // For keys at 1 and 3 and time 1.5, t is 0.5 / 2 = 0.25 before easing.
            const float t = span > 0.0f ? (time - a.time) / span : 1.0f;
            value =
                track.property == Property::Visible ? a.value : glm::mix(a.value, b.value, Easing::evaluate(b.ease, t));
        }
        switch (track.property) {
        case Property::Position: target->setPosition(value); break;
        case Property::Scale: target->setScale(value); break;
        case Property::Rotation: target->setRotation(value.x); break;
        case Property::Alpha: target->setAlpha(value.x); break;
        case Property::Visible: target->setVisible(value.x > 0.5f); break;
        }
    }
}

} // namespace engine
