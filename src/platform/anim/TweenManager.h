#pragma once
#include "platform/anim/Easing.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/HandleTable.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Colourable;

// Runs every tween once per frame (the loop's animation step). A tween whose
// target object or component has been destroyed is dropped silently, without
// its completion. The start value is read when the tween starts, that is
// after its delay. An exception escaping a setter or a completion is logged
// (see CallGuard) and the other tweens go on.
class TweenManager : public EngineSystem {
public:
    enum class Property { Position, LocalPosition, PositionAxis, LocalPositionAxis, Scale, Alpha, Float };

    struct Request {
        Property property = Property::Position;
        Handle target; // the object (transform tweens) or component (alpha, float owner)
        Colourable* colourable = nullptr;
        int axis = 0; // for the axis tweens: 0 x, 1 y, 2 z
        glm::vec3 to{0.0f};
        float from = 0.0f; // float tweens start from here
        float duration = 0.0f;
        std::function<void(float)> setter; // float tweens
    };

    TweenManager();
    ~TweenManager() override;
    // The newest manager still alive, whatever order managers die in;
    // nullptr when none is.
    static TweenManager* current();

    std::uint32_t start(Request request);
    void animate(float deltaTime, float unscaledDeltaTime) override;
    void sceneUnloaded() override;

    void setEase(std::uint32_t id, Ease ease, float overshoot);
    void setDelay(std::uint32_t id, float seconds);
    void setUnscaled(std::uint32_t id, bool unscaled);
    void setOnComplete(std::uint32_t id, std::function<void()> callback);
    void setOwner(std::uint32_t id, Handle owner);
    bool isActive(std::uint32_t id) const;
    void kill(std::uint32_t id, bool complete);
    // Kills every tween on this object or component; returns how many.
    int killTweensOf(Handle target);
    std::size_t activeCount() const;

private:
    struct Running {
        std::uint32_t id = 0;
        Request request;
        Ease ease = Ease::OutQuad;
        float overshoot = Easing::defaultOvershoot;
        float delay = 0.0f;
        float elapsed = 0.0f;
        bool unscaled = false;
        bool started = false;
        bool alive = true;
        glm::vec3 startValue{0.0f};
        Handle owner;
        std::function<void()> onComplete;
    };
    Running* find(std::uint32_t id);
    const Running* find(std::uint32_t id) const;
    bool targetAlive(const Running& tween) const;
    glm::vec3 read(const Running& tween) const;
    void write(Running& tween, float progress);
    void finish(std::size_t index);

    std::vector<Running> running_;
    std::uint32_t nextId_ = 1;
    bool updating_ = false;
};

} // namespace engine
