#pragma once
#include "platform/anim/Easing.h"

#include <cstdint>
#include <functional>

namespace engine {

class Component;

// A handle to a running tween, for chaining its settings right after it
// was made:
//   Tweens::moveTo(transform, target, 0.5f).setEase(Ease::OutBack).onComplete([] { ... });
// A handle to a tween that has finished or was killed does nothing.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::uint32_t id) : id_(id) {}

    Tween& setEase(Ease ease, float overshoot = Easing::defaultOvershoot);
    Tween& setDelay(float seconds);
    // Runs on unscaled time, unaffected by the time scale.
    Tween& setUnscaled(bool unscaled = true);
    // Called once when the tween reaches its end (not when killed).
    Tween& onComplete(std::function<void()> callback);
    // Ties the tween to a component besides its target: it is dropped,
    // without its completion, when that component is destroyed. Give the
    // component whose members the completion uses.
    Tween& setOwner(Component& owner);

    bool isActive() const;
    // Stops it where it is; with complete, jumps to the end and calls back.
    void kill(bool complete = false);
    std::uint32_t id() const { return id_; }

private:
    std::uint32_t id_ = 0;
};

} // namespace engine
