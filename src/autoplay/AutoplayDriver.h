#pragma once
#include "autoplay/AutoplayPlanner.h"
#include "platform/core/Ref.h"
#include "platform/input/TouchSource.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <random>
#include <vector>

namespace engine {
class BoxCollider;
class Component;
class SceneObject;
class World;
} // namespace engine
class GameManager;
class Level;
class PanDevice;
class Player;

// The built-in player of --autoplay. It plays as a person would, by touch
// alone: it never moves the player or calls the game. Each frame, in the
// loop's input step, it looks at the scene as the last frame left it and
// feeds one finger (fingerId) through the engine's touch tracker:
//
// - until the main screen allows play (Global::mIsCanOperate) and the game
//   manager has a player, nothing;
// - before the run starts, after a short reaction time, a press in the start
//   band (between 1/16 and 5/6 of the screen height), held until the run
//   has started (pressed again after a second if it did not take);
// - while the run goes on, sideways drags: it plans a line down the road
//   (AutoplayPlanner: pizzas, +N gates and speed-ups wanted; road blocks,
//   moving obstacles, -N gates, fists, road-down sections and the borders
//   avoided), takes the line's lateral position a little ahead as its target,
//   and moves the finger by the pixels that turn the player's heading
//   towards it (turn rate = pixels a frame × mChangeScale, at most
//   mMaxRotateSpeed). Near a screen edge it lifts the finger and puts it
//   down again in the middle;
// - paused, fallen, past the end line or after the outcome: the finger is
//   lifted and the driver waits for the next attempt (a new game manager,
//   or a new player after a continue).
//
// Deterministic: the reaction times come from its own generator, seeded
// from the run's seed, and it draws nothing from engine::Random.
class AutoplayDriver final : public engine::TouchSource {
public:
    // Out of the way of the mouse (0) and of a touch screen's low ids.
    static constexpr int fingerId = 20;

    explicit AutoplayDriver(engine::World& world, std::uint32_t seed = 1);

    void feedTouches(engine::TouchTracker& tracker) override;

private:
    enum class Kind { Pizza, Block, Border, Prop, EndLine, Section };
    struct Tracked {
        Kind kind = Kind::Pizza;
        engine::Ref<engine::Component> component;
        engine::Ref<engine::BoxCollider> box;
        engine::Ref<PanDevice> mover; // set when a moving obstacle carries it
        glm::vec2 along{0.0f};        // footprint, refreshed each frame for movers
        glm::vec2 lateral{0.0f};
        glm::vec2 lastMoverPosition{0.0f};
        double lastMoverTime = 0.0;
        bool moverSeen = false;
        float outside = 0.0f; // borders: -1 left of the road, +1 right, 0 across it
    };

    void press(engine::TouchTracker& tracker, glm::vec2 position, const char* why);
    void lift(engine::TouchTracker& tracker, const char* why);
    // Reads the level anew when the attempt (manager, player or level) changed.
    void scanIfChanged(GameManager& manager, Player& player);
    void scan(Player& player);
    void scanObject(const engine::SceneObject& object, const engine::SceneObject& playerObject);
    void track(Kind kind, engine::Component& component, const engine::SceneObject& object);
    bool footprint(const engine::BoxCollider& box, glm::vec2& along, glm::vec2& lateral) const;
    float itemValue(const Tracked& item, const Player& player, int carried) const;
    // The drag, in pixels, that turns the player towards the plan's target.
    float steer(Player& player);
    // Lays what lies ahead of the player onto the planner and plans a line.
    void plan(const Player& player, float along, float lateral, float speed, int slices);

    engine::World& world_;
    std::mt19937 random_;
    AutoplayPlanner planner_;
    std::vector<Tracked> items_;
    // The items that stand still, by stretch of track (bucketLength along
    // it, from bucketsFrom_): each stretch lists, in item order, those whose
    // footprint reaches into it, so a plan looks only at what lies near the
    // rider. The others (on a moving obstacle, or with no footprint) are in
    // everywhere_ and looked at by every plan.
    static constexpr float bucketLength = 16.0f;
    std::vector<std::vector<std::uint32_t>> buckets_;
    std::vector<std::uint32_t> everywhere_;
    std::vector<std::uint32_t> candidates_;
    float bucketsFrom_ = 0.0f;
    void sortIntoBuckets();
    int bucketOf(float along) const;

    // The attempt the items belong to.
    engine::Ref<GameManager> manager_;
    engine::Ref<Player> player_;
    engine::Ref<Level> level_;
    // Track frame: origin at the end line (or where the player stood),
    // forward towards it, lateral to its right.
    glm::vec2 origin_{0.0f};
    glm::vec2 forward_{0.0f, 1.0f};
    glm::vec2 right_{1.0f, 0.0f};
    float roadLeft_ = -4.0f;
    float roadRight_ = 4.0f;
    float endAlong_ = 1e9f;
    float riderHalfWidth_ = 0.4f;
    // Where the player was when the last line was planned, and the frames
    // until the next plan.
    float plannedAlong_ = 0.0f;
    int framesToReplan_ = 0;

    // The finger.
    bool down_ = false;
    bool tapping_ = false;
    glm::vec2 finger_{0.0f};
    double tapAt_ = -1.0;
    double pressedAt_ = 0.0;
};
