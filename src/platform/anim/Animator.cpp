/*
 * Drives transforms from a controller that is loaded on first need. Each update picks at most one
 * transition from the bool parameters and the clip's progress, advances the clock, then writes the
 * sampled channels to the objects the tracks name. enter is the single way into a state: it takes
 * the snapshot for blending and resets the clock and the per-track caches that apply relies on.
 * Setting a new path or definition only marks the controller as not loaded, and ensureController
 * does the rest later.
 */
#include "platform/anim/Animator.h"

#include "platform/anim/AnimatorController.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <cstring>

namespace engine {

void Animator::setControllerPath(const std::string& path)
{
    controllerPath_ = path;
    // Lets the next ensureController load again. parameters_ is left alone, so values set earlier
    // carry over to the next controller.
    controllerTried_ = false;
    controller_.reset();
}

void Animator::setDefinition(const std::string& text)
{
    definition_ = text;
    controllerTried_ = false;
    controller_.reset();
}

bool Animator::checkDefinition(const std::string& text, std::string& problem)
{
    if (text.empty())
        return true;
    std::string error;
    // The parsed result is thrown away, only the verdict counts. "clip a;foo" is refused with
    // "definition:2: unknown line 'foo'", since ';' starts a new line.
    if (AnimatorController::parse(text, "definition", error))
        return true;
    problem = error;
    return false;
}

bool Animator::checkControllerPath(const std::string& path, std::string& problem)
{
    if (path.empty())
        return true;
    if (!Resources::isSafePath(path)) {
        problem = "controller path refused, it would leave the resource roots: \"" + path + "\"";
        return false;
    }
    std::string refusal;
    const auto file = Resources::locate(path, AnimatorController::fileExtensions(), &refusal);
    if (!file) {
        // An empty `refusal` means that locate gave no reason of its own, so the message names the
        // file that was looked for.
        problem = refusal.empty() ? "no controller '" + path + "' (looked for " + path + ".anim in the resource roots)"
                                  : refusal;
        return false;
    }
    std::string text;
    if (!AtomicFile::read(*file, text)) {
        problem = "cannot read " + file->string();
        return false;
    }
    std::string error;
    if (AnimatorController::parse(text, file->string(), error))
        return true;
    problem = error;
    return false;
}

void Animator::setController(std::shared_ptr<const AnimatorController> controller)
{
    controller_ = std::move(controller);
    // Keeps ensureController from replacing a controller handed in directly. This holds for null
    // too, which leaves the animator idle.
    controllerTried_ = true;
    // An empty state makes the next update enter the start state. The clip pointer goes as well,
    // because it points into the controller being replaced.
    state_.clear();
    clip_ = nullptr;
    tracks_.clear();
    time_ = 0.0f;
    targets_.clear();
    if (controller_) {
        // try_emplace keeps a value that is already there, from setBool or an earlier controller,
        // and uses the declared one only for new names.
        for (const auto& p : controller_->parameters())
            parameters_.try_emplace(p.name, p.value);
    }
}

void Animator::ensureController()
{
    if (controllerTried_)
        return;
    // Set before loading, so a controller that fails to load is reported once and not on every
    // frame.
    controllerTried_ = true;
    std::shared_ptr<const AnimatorController> loaded;
    if (!definition_.empty()) {
        std::string error;
        loaded = AnimatorController::parse(definition_, "animator on '" + sceneObject().name() + "'", error);
        if (!loaded)
            Log::error(error);
    } else if (!controllerPath_.empty()) {
        loaded = Resources::load<AnimatorController>(controllerPath_);
        if (!loaded)
            Log::error("animator on '" + sceneObject().name() + "': no controller '" + controllerPath_ + "'");
    }
    if (loaded)
        setController(std::move(loaded));
}

void Animator::setBool(std::string_view name, bool value)
{
    ensureController();
    auto it = parameters_.find(name);
    if (it == parameters_.end())
        parameters_.emplace(std::string(name), value);
    else
        it->second = value;
}

bool Animator::getBool(std::string_view name) const
{
    auto it = parameters_.find(name);
    if (it != parameters_.end())
        return it->second;
    if (!controllerTried_) {
        // Not loaded yet: answer with the declared default once it is.
        const_cast<Animator*>(this)->ensureController();
        it = parameters_.find(name);
        return it != parameters_.end() && it->second;
    }
    return false;
}

bool Animator::hasParameter(std::string_view name) const
{
    const_cast<Animator*>(this)->ensureController();
    return parameters_.find(name) != parameters_.end();
}

bool Animator::isStateDone() const
{
    // A looping clip is never done. A "once" clip of length 0 is done as soon as it is entered, as
    // 0 >= 0.
    return clip_ && !clip_->loop && time_ >= clip_->length;
}

SceneObject* Animator::target(const std::string& path)
{
    auto it = targets_.find(path);
    // An entry whose object is gone is looked up afresh. A path that finds nothing is not stored,
    // so a child added later is still picked up.
    if (it != targets_.end() && it->second)
        return it->second.get();
    SceneObject* found = path.empty() ? &sceneObject() : sceneObject().find(path);
    if (!found)
        return nullptr;
    targets_[path] = Ref<SceneObject>(found);
    return found;
}

// Needs controller_ to be set; both callers check it. The snapshot must be taken before apply
// writes the new clip, and it reads the transforms as they stand, so a blend cut short goes on
// from the pose it had reached.
void Animator::enter(const std::string& state, float blend)
{
    blendFrom_.clear();
    blendLength_ = blend;
    blendTime_ = 0.0f;
    if (blend > 0.0f) {
        if (const auto* clip = controller_->clip(state)) {
            for (const auto& track : clip->tracks) {
                if (SceneObject* object = target(track.path)) {
                    const Transform& t = object->transform();
                    blendFrom_[track.path] = Snapshot{t.localPosition(), t.localRotation(), t.localScale()};
                }
            }
        }
    }
    state_ = state;
    clip_ = controller_->clip(state);
    // One entry per track in the same order, since apply uses one index for both. Fresh entries
    // also drop the targets and rotations cached for the previous clip.
    tracks_.assign(clip_ ? clip_->tracks.size() : 0, TrackState{});
    time_ = 0.0f;
}

bool Animator::play(std::string_view state)
{
    ensureController();
    if (!controller_ || !controller_->clip(state))
        return false;
    enter(std::string(state), 0.0f);
    // Shows the pose at time 0 right away instead of at the next update.
    apply();
    return true;
}

void Animator::update(float seconds)
{
    ensureController();
    if (!controller_)
        return;
    if (state_.empty())
        enter(controller_->startState(), 0.0f);

    for (const auto& t : controller_->transitions()) {
        // An empty `from` means any state, and it is skipped when its target is already current;
        // otherwise it would restart that clip on every update. A named source may lead to itself,
        // which does restart the clip.
        if (!t.from.empty() ? t.from != state_ : t.to == state_)
            continue;
        if (t.whenDone && !isStateDone())
            continue;
        // No conditions at all counts as true. A parameter missing from the map counts as false,
        // so "!name" holds for it.
        const bool holds = std::all_of(t.conditions.begin(), t.conditions.end(), [&](const auto& c) {
            auto it = parameters_.find(c.parameter);
            return (it != parameters_.end() && it->second) == c.value;
        });
        if (!holds)
            continue;
        enter(t.to, t.blend);
        break;
    }

    // A negative speed stops the clock rather than running it backwards. A state entered just
    // above gets the whole step, and "done" was judged on the time reached by the previous update.
    const float step = std::max(0.0f, seconds * speed);
    time_ += step;
    // Blends run on the scaled time too: at speed 2 a blend of 0.4 is over after 0.2 seconds.
    blendTime_ += step;
    apply();
}

void Animator::apply()
{
    const AnimatorController::Clip* clip = clip_;
    if (!clip)
        return;
    float t = time_;
    // At time 5 a looping clip of length 2 is sampled at 1, a "once" clip at 2. A loop of length 0
    // takes the other branch, because fmod by 0 gives no number.
    if (clip->loop && clip->length > 0.0f)
        t = std::fmod(time_, clip->length);
    else
        t = std::min(time_, clip->length);
    const bool blending = blendLength_ > 0.0f && blendTime_ < blendLength_;
    // The weight of the new clip: 0.05 into a blend of 0.2 gives 0.25, so a position moves a
    // quarter of the way from the snapshot to the sampled value.
    const float k = blending ? blendTime_ / blendLength_ : 1.0f;
    using Channel = AnimatorController::Channel;
    for (std::size_t i = 0; i < clip->tracks.size(); ++i) {
        const AnimatorController::Track& track = clip->tracks[i];
        TrackState& kept = tracks_[i];
        SceneObject* object = kept.target.get();
        if (!object) {
            object = target(track.path);
            if (!object)
                continue;
            kept.target = Ref<SceneObject>(object);
        }
        Transform& transform = object->transform();
        const auto from = blending ? blendFrom_.find(track.path) : blendFrom_.end();
        // An object not found when the state was entered has no snapshot and takes the clip's
        // values at full weight.
        const bool hasFrom = from != blendFrom_.end();
        if (auto p = AnimatorController::sample(track, Channel::Position, t))
            transform.setLocalPosition(hasFrom ? glm::mix(from->second.position, *p, k) : *p);
        if (auto r = AnimatorController::sample(track, Channel::Rotation, t)) {
            // Bit for bit: -0 and 0 make quaternions that differ in a sign.
            if (!kept.hasRotation || std::memcmp(&kept.euler, &*r, sizeof kept.euler) != 0) {
                kept.euler = *r;
                kept.rotation = Transform::quatFromEuler(*r);
                kept.hasRotation = true;
            }
            const glm::quat q = kept.rotation;
            // Keys are interpolated as Euler angles, but the blend between states turns along the
            // shorter arc between two quaternions.
            transform.setLocalRotation(hasFrom ? glm::slerp(from->second.rotation, q, k) : q);
        }
        if (auto s = AnimatorController::sample(track, Channel::Scale, t))
            transform.setLocalScale(hasFrom ? glm::mix(from->second.scale, *s, k) : *s);
    }
}

void Animator::onFrame()
{
    update(Time::deltaTime());
}

} // namespace engine
