#include "autoplay/AutoplayDriver.h"

#include "framework/Global.h"
#include "game/BorderTrigger.h"
#include "game/ChangePizzaNumber.h"
#include "game/EndLineTrigger.h"
#include "game/GameManager.h"
#include "game/Level.h"
#include "game/PanDevice.h"
#include "game/PickedPizza.h"
#include "game/Player.h"
#include "game/PropTrigger.h"
#include "game/RoadBlockTrigger.h"
#include "game/RoadDown.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"
#include "platform/core/World.h"
#include "platform/input/TouchTracker.h"
#include "platform/physics/BoxCollider.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

namespace {

constexpr float sliceLength = 1.0f;
// Seconds of road the plan looks ahead. The target is taken from its first
// slice: a rider turns fast enough to follow the line closely, and a target
// farther on would cut the corners round what the line avoids.
constexpr float planSeconds = 2.0f;
// The sharpest heading, from the road's direction, the driver asks for.
constexpr float maxHeadingDegrees = 55.0f;
// Frames between two plans; in between the player follows the last line.
constexpr int replanFrames = 3;
// Share of the heading error closed by one physics step's turn.
constexpr float steerGain = 0.8f;
// Room kept between the rider and what it avoids, and how deep it aims
// into what it wants, world units.
constexpr float clearance = 0.25f;
constexpr float reachIn = 0.15f;
// Fraction of the screen width kept free at either side of the finger.
constexpr float edgeMargin = 0.08f;
// Height of the finger on the screen: inside the start band (1/16 to 5/6).
constexpr float fingerHeight = 0.4f;

constexpr float pizzaValue = 10.0f;

float degrees(float radians)
{
    return radians * 57.2957795f;
}

float wrapDegrees(float a)
{
    while (a > 180.0f)
        a -= 360.0f;
    while (a < -180.0f)
        a += 360.0f;
    return a;
}

glm::vec2 flat(const glm::vec3& v)
{
    return {v.x, v.z};
}

} // namespace

AutoplayDriver::AutoplayDriver(engine::World& world, std::uint32_t seed) : world_(world), random_(seed)
{
    items_.reserve(256);
}

void AutoplayDriver::press(engine::TouchTracker& tracker, glm::vec2 position, const char* why)
{
    finger_ = position;
    down_ = true;
    pressedAt_ = engine::Time::time();
    tracker.press(fingerId, position);
    engine::Trace::record("autoplay")
        .field("op", "down")
        .field("x", position.x)
        .field("y", position.y)
        .field("why", why)
        .write();
}

void AutoplayDriver::lift(engine::TouchTracker& tracker, const char* why)
{
    if (!down_)
        return;
    down_ = false;
    tapping_ = false;
    tracker.release(fingerId);
    engine::Trace::record("autoplay").field("op", "up").field("why", why).write();
}

void AutoplayDriver::feedTouches(engine::TouchTracker& tracker)
{
    const double now = engine::Time::time();
    const glm::vec2 screen(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
    const glm::vec2 home(screen.x * 0.5f, screen.y * fingerHeight);

    GameManager* manager = GameManager::Instance();
    Player* player = manager ? manager->mPlayer.get() : nullptr;
    if (!qvo::Global::mIsCanOperate || !manager || !player) {
        lift(tracker, "waiting for play");
        tapAt_ = -1.0;
        return;
    }
    if (!manager->IsGameStart()) {
        // The start tap. The finger stays down once it took, and steers.
        if (down_ && !tapping_)
            lift(tracker, "new attempt");
        if (tapping_) {
            if (now - pressedAt_ >= 1.0) {
                lift(tracker, "tap not taken");
                tapAt_ = -1.0;
            }
            return;
        }
        if (tapAt_ < 0.0)
            tapAt_ = now + 0.35 + 0.3 * (static_cast<double>(random_() >> 8) / 16777216.0);
        if (now + 1e-9 >= tapAt_) {
            press(tracker, home, "start tap");
            tapping_ = true;
        }
        return;
    }
    tapping_ = false;
    if (manager->IsStopGame() || manager->IsGameEnd() || player->IsDead() || player->IsReachEndPoint()) {
        lift(tracker, manager->IsStopGame() ? "paused" : "run over");
        tapAt_ = -1.0;
        return;
    }

    scanIfChanged(*manager, *player);
    const float drag = steer(*player);
    if (!down_) {
        press(tracker, home, "steer");
        return;
    }
    if (drag == 0.0f)
        return;
    const float x = finger_.x + drag;
    if (x < screen.x * edgeMargin || x > screen.x * (1.0f - edgeMargin)) {
        // Out of room: lift now, put the finger down in the middle next frame.
        lift(tracker, "edge of the screen");
        return;
    }
    finger_.x = x;
    tracker.move(fingerId, finger_);
}

void AutoplayDriver::scanIfChanged(GameManager& manager, Player& player)
{
    const engine::Ref<GameManager> m(&manager);
    const engine::Ref<Player> p(&player);
    const engine::Ref<Level> l(manager.mLevel.get());
    if (m == manager_ && p == player_ && l == level_)
        return;
    manager_ = m;
    player_ = p;
    level_ = l;
    scan(player);
}

void AutoplayDriver::track(Kind kind, engine::Component& component, const engine::SceneObject& object)
{
    Tracked item;
    item.kind = kind;
    item.component = &component;
    item.box = object.getComponent<engine::BoxCollider>();
    if (!item.box)
        return;
    item.mover = object.getComponentInParent<PanDevice>();
    items_.push_back(item);
}

void AutoplayDriver::scanObject(const engine::SceneObject& object, const engine::SceneObject& playerObject)
{
    if (&object == &playerObject || object.isDestroying())
        return;
    for (const auto& owned : object.components()) {
        engine::Component* component = owned.get();
        if (component->isRemoved())
            continue;
        if (dynamic_cast<PickedPizza*>(component))
            track(Kind::Pizza, *component, object);
        else if (dynamic_cast<RoadBlockTrigger*>(component))
            track(Kind::Block, *component, object);
        else if (dynamic_cast<BorderTrigger*>(component))
            track(Kind::Border, *component, object);
        else if (dynamic_cast<EndLineTrigger*>(component))
            track(Kind::EndLine, *component, object);
        else if (auto* prop = dynamic_cast<PropTrigger*>(component)) {
            track(Kind::Prop, *component, object);
            // The section that falls is as bad as the hole it leaves.
            if (auto* roadDown = dynamic_cast<RoadDown*>(prop); roadDown && roadDown->mDownTf)
                track(Kind::Section, *component, *roadDown->mDownTf.get());
        }
    }
    for (const auto& child : object.children())
        scanObject(*child, playerObject);
}

bool AutoplayDriver::footprint(const engine::BoxCollider& box, glm::vec2& along, glm::vec2& lateral) const
{
    const glm::mat4 toWorld = box.sceneObject().transform().localToWorldMatrix();
    const engine::LocalBox local = box.localBox();
    const glm::vec3 half = local.size * 0.5f;
    along = glm::vec2(1e30f, -1e30f);
    lateral = glm::vec2(1e30f, -1e30f);
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
        const glm::vec3 world = glm::vec3(toWorld * glm::vec4(local.center + half * sign, 1.0f));
        const glm::vec2 offset = flat(world) - origin_;
        const float a = glm::dot(offset, forward_);
        const float l = glm::dot(offset, right_);
        along = glm::vec2(std::min(along.x, a), std::max(along.y, a));
        lateral = glm::vec2(std::min(lateral.x, l), std::max(lateral.y, l));
    }
    return std::isfinite(along.x) && std::isfinite(lateral.x);
}

void AutoplayDriver::scan(Player& player)
{
    items_.clear();
    framesToReplan_ = 0;
    const engine::SceneObject& playerObject = player.sceneObject();
    for (const auto& root : world_.roots())
        scanObject(*root, playerObject);

    // The track frame: towards the end line from where the player stands.
    const glm::vec2 playerAt = flat(player.transform().position());
    glm::vec2 heading = flat(player.transform().forward());
    heading = glm::length(heading) > 1e-4f ? glm::normalize(heading) : glm::vec2(0.0f, 1.0f);
    origin_ = playerAt;
    forward_ = heading;
    for (const Tracked& item : items_) {
        if (item.kind != Kind::EndLine)
            continue;
        const glm::vec3 centre = item.box->sceneObject().transform().transformPoint(item.box->center());
        const glm::vec2 toEnd = flat(centre) - playerAt;
        if (glm::length(toEnd) > 1.0f) {
            origin_ = flat(centre);
            forward_ = glm::normalize(toEnd);
        }
        break;
    }
    right_ = glm::vec2(forward_.y, -forward_.x);

    const glm::vec2 offset = playerAt - origin_;
    const float playerLateral = glm::dot(offset, right_);
    endAlong_ = 1e9f;
    float left = 1e30f;
    float right = -1e30f;
    float spanLeft = playerLateral;
    float spanRight = playerLateral;
    for (Tracked& item : items_) {
        footprint(*item.box, item.along, item.lateral);
        item.moverSeen = false;
        if (item.kind == Kind::EndLine)
            endAlong_ = std::min(endAlong_, item.along.x);
        if (item.kind == Kind::Border) {
            // Sorted below, once every border's footprint is known.
        } else if (item.kind != Kind::EndLine) {
            spanLeft = std::min(spanLeft, item.lateral.x);
            spanRight = std::max(spanRight, item.lateral.y);
        }
    }
    // A border across the road (behind the start, say) is only itself; one
    // beside the road closes off everything beyond it. Which side it closes
    // is told by the other borders along the same stretch: it lies left of
    // the road when its middle is left of theirs on average, each weighed by
    // the length it runs beside it; one alone is told by where the rider
    // starts. (A road that steps aside may have its left border right of
    // where the rider starts.)
    for (Tracked& item : items_) {
        if (item.kind != Kind::Border)
            continue;
        const float middle = (item.lateral.x + item.lateral.y) * 0.5f;
        if (item.lateral.x <= playerLateral && playerLateral <= item.lateral.y) {
            item.outside = 0.0f;
            continue;
        }
        // Each border counts by how far it runs beside this one; one that
        // only touches its end (the stretch before a step) not at all.
        float sum = 0.0f;
        float weight = 0.0f;
        for (const Tracked& other : items_) {
            if (other.kind != Kind::Border || &other == &item)
                continue;
            const float beside = std::min(other.along.y, item.along.y) - std::max(other.along.x, item.along.x);
            if (beside <= 0.0f)
                continue;
            sum += beside * (other.lateral.x + other.lateral.y) * 0.5f;
            weight += beside;
        }
        const float reference = weight > 0.0f ? sum / weight : playerLateral;
        item.outside = middle < reference ? -1.0f : 1.0f;
        if (item.outside < 0.0f)
            left = std::min(left, item.lateral.y);
        else
            right = std::max(right, item.lateral.x);
    }
    // Without borders on a side the road is taken to reach a little past
    // the farthest thing on it.
    roadLeft_ = left < 1e29f ? left : spanLeft - 1.0f;
    roadRight_ = right > -1e29f ? right : spanRight + 1.0f;

    // The rider's half width: its own colliders (the body and the edge-check
    // point) seen from its middle.
    riderHalfWidth_ = 0.25f;
    for (const engine::BoxCollider* box : playerObject.getComponentsInChildren<engine::BoxCollider>(true)) {
        glm::vec2 a, l;
        if (footprint(*box, a, l))
            riderHalfWidth_ = std::max({riderHalfWidth_, l.y - playerLateral, playerLateral - l.x});
    }
    riderHalfWidth_ = std::min(riderHalfWidth_, 2.0f);
    sortIntoBuckets();
}

int AutoplayDriver::bucketOf(float along) const
{
    const float at = std::floor((along - bucketsFrom_) / bucketLength);
    return static_cast<int>(std::clamp(at, 0.0f, static_cast<float>(buckets_.size()) - 1.0f));
}

void AutoplayDriver::sortIntoBuckets()
{
    for (auto& bucket : buckets_)
        bucket.clear();
    everywhere_.clear();
    // The stretches cover the footprints of the items that stand still; a
    // level longer than that many stretches shares the last one.
    constexpr std::size_t mostBuckets = 4096;
    float from = 1e30f;
    float to = -1e30f;
    const auto still = [](const Tracked& item) {
        return !item.mover && std::isfinite(item.along.x) && std::isfinite(item.along.y) &&
               item.along.x <= item.along.y;
    };
    for (const Tracked& item : items_) {
        if (still(item)) {
            from = std::min(from, item.along.x);
            to = std::max(to, item.along.y);
        }
    }
    bucketsFrom_ = from < to || from == to ? from : 0.0f;
    const float stretches = from <= to ? std::floor((to - from) / bucketLength) + 1.0f : 1.0f;
    buckets_.resize(static_cast<std::size_t>(std::clamp(stretches, 1.0f, static_cast<float>(mostBuckets))));
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Tracked& item = items_[i];
        if (!still(item)) {
            everywhere_.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        const int last = bucketOf(item.along.y);
        for (int b = bucketOf(item.along.x); b <= last; ++b)
            buckets_[static_cast<std::size_t>(b)].push_back(static_cast<std::uint32_t>(i));
    }
}

float AutoplayDriver::itemValue(const Tracked& item, const Player& player, int carried) const
{
    switch (item.kind) {
    case Kind::Pizza: {
        auto* pizza = static_cast<PickedPizza*>(item.component.get());
        if (pizza->mPizza)
            return 0.0f; // carried, or knocked off
        for (const auto& held : player.mPizzaLs) {
            if (held.get() == pizza)
                return 0.0f;
        }
        return pizzaValue;
    }
    case Kind::Block:
        // What a block takes is the tower; with none it only slows nothing.
        return -(2.0f * pizzaValue + pizzaValue * static_cast<float>(carried));
    case Kind::Border:
    case Kind::Section: return AutoplayPlanner::hazard;
    case Kind::EndLine: return 0.0f;
    case Kind::Prop: {
        auto* prop = static_cast<PropTrigger*>(item.component.get());
        switch (prop->mTriggerType) {
        case TriggerType::BrakeRoad: return 0.0f;
        case TriggerType::SpeedUpRoad: return 3.0f;
        case TriggerType::ChangePizzaNumber: {
            auto* gate = dynamic_cast<ChangePizzaNumber*>(prop);
            const int n = gate ? gate->mChangeNumber : 0;
            if (n > 0)
                return 0.9f * pizzaValue * static_cast<float>(n);
            if (n < 0)
                return -(pizzaValue * static_cast<float>(
                                          std::min<std::int64_t>(-static_cast<std::int64_t>(n), std::max(carried, 1))) +
                         5.0f);
            return 0.0f;
        }
        case TriggerType::FlyFist:
        case TriggerType::RoadDown: return AutoplayPlanner::hazard;
        }
        return 0.0f;
    }
    }
    return 0.0f;
}

float AutoplayDriver::steer(Player& player)
{
    const engine::Transform& transform = player.transform();
    const glm::vec2 at = flat(transform.position()) - origin_;
    glm::vec2 heading = flat(transform.forward());
    if (glm::length(heading) < 1e-4f)
        return 0.0f;
    heading = glm::normalize(heading);
    const float along = glm::dot(at, forward_);
    const float lateral = glm::dot(at, right_);
    const float speed = std::max({player.mUseSpeed, player.mOriginalSpeed, 1.0f});
    // A player knocked to a position that is no number (or to no speed) has
    // no line to follow: the driver lets go rather than plan with it.
    if (!std::isfinite(along) || !std::isfinite(lateral) || !std::isfinite(speed))
        return 0.0f;
    const int slices =
        std::clamp(static_cast<int>(std::ceil(planSeconds * speed / sliceLength)), 12, AutoplayPlanner::maxSlices);

    if (--framesToReplan_ <= 0) {
        framesToReplan_ = replanFrames;
        plan(player, along, lateral, speed, slices);
    }
    // The target: the line one slice ahead of where the player is now.
    const float ahead = (along + sliceLength - plannedAlong_) / sliceLength - 1.0f;
    const float clamped = std::clamp(ahead, 0.0f, static_cast<float>(planner_.slices() - 1));
    const int below = static_cast<int>(std::floor(clamped));
    const int above = std::min(below + 1, planner_.slices() - 1);
    const float share = clamped - static_cast<float>(below);
    const float target = planner_.lineAt(below) * (1.0f - share) + planner_.lineAt(above) * share;
    const float desired =
        std::clamp(degrees(std::atan2(target - lateral, sliceLength)), -maxHeadingDegrees, maxHeadingDegrees);
    const float current = degrees(std::atan2(glm::dot(heading, right_), glm::dot(heading, forward_)));
    const float error = wrapDegrees(desired - current);

    if (player.mChangeScale <= 0.0f)
        return 0.0f;
    // A frame's drag reaches one step (the step view carries it to the next
    // step, and later steps of a frame see no movement), so it turns the
    // player for one step's length at the rate it sets. The rate is per
    // reference unit of drag; the finger moves in window pixels.
    const float fixed = std::max(engine::Time::fixedDeltaTime(), 1e-4f);
    const float maxRate = std::max(player.mMaxRotateSpeed, 0.0f);
    const float rate = std::clamp(steerGain * error / fixed, -maxRate, maxRate);
    return std::round(rate / player.mChangeScale * engine::Screen::pixelsPerReferenceUnit());
}

void AutoplayDriver::plan(const Player& player, float along, float lateral, float speed, int slices)
{
    const double now = engine::Time::time();
    int carried = 0;
    for (const auto& held : player.mPizzaLs)
        carried += held ? 1 : 0;

    plannedAlong_ = along;
    planner_.begin(along, lateral, roadLeft_, roadRight_, slices, sliceLength);
    const float horizon = along + static_cast<float>(slices + 1) * sliceLength;
    // Only what can reach into [along - 1, horizon] is laid, in item order:
    // the items that move, and the still ones of the stretches it covers.
    candidates_.assign(everywhere_.begin(), everywhere_.end());
    const float nearEnd = along - 1.0f;
    const float farEnd = std::min(horizon, endAlong_ + 1.0f);
    if (!std::isfinite(nearEnd) || !std::isfinite(farEnd)) {
        candidates_.clear();
        for (std::size_t i = 0; i < items_.size(); ++i)
            candidates_.push_back(static_cast<std::uint32_t>(i));
    } else if (!buckets_.empty()) {
        // Past the end line the far end comes first; an item reaching over
        // both ends is in the stretches between them.
        const int last = bucketOf(std::max(nearEnd, farEnd));
        for (int b = bucketOf(std::min(nearEnd, farEnd)); b <= last; ++b) {
            const auto& bucket = buckets_[static_cast<std::size_t>(b)];
            candidates_.insert(candidates_.end(), bucket.begin(), bucket.end());
        }
    }
    std::sort(candidates_.begin(), candidates_.end());
    candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
    for (const std::uint32_t index : candidates_) {
        Tracked& item = items_[index];
        engine::Component* component = item.component.get();
        if (!component || !item.box || item.kind == Kind::EndLine)
            continue;
        if (!item.box->sceneObject().activeInHierarchy())
            continue;
        glm::vec2 itemAlong = item.along;
        glm::vec2 itemLateral = item.lateral;
        if (PanDevice* mover = item.mover.get()) {
            // Where it will be when the rider gets there, give or take a
            // little: its motion since the last plan carried on.
            footprint(*item.box, item.along, item.lateral);
            itemAlong = item.along;
            itemLateral = item.lateral;
            const glm::vec2 position = flat(mover->transform().position());
            const float since = static_cast<float>(now - item.lastMoverTime);
            const glm::vec2 velocity =
                item.moverSeen && since > 0.0f ? (position - item.lastMoverPosition) / since : glm::vec2(0.0f);
            item.lastMoverPosition = position;
            item.lastMoverTime = now;
            item.moverSeen = true;
            const float arrival = std::max(0.0f, item.along.x - along) / speed;
            const glm::vec2 drift(glm::dot(velocity, forward_), glm::dot(velocity, right_));
            const glm::vec2 early = drift * std::max(0.0f, arrival - 0.3f);
            const glm::vec2 late = drift * (arrival + 0.3f);
            itemAlong = glm::vec2(item.along.x + std::min(early.x, late.x), item.along.y + std::max(early.x, late.x));
            itemLateral =
                glm::vec2(item.lateral.x + std::min(early.y, late.y), item.lateral.y + std::max(early.y, late.y));
        }
        if (itemAlong.y < along - 1.0f || itemAlong.x > horizon || itemAlong.x > endAlong_ + 1.0f)
            continue;
        const float value = itemValue(item, player, carried);
        if (value == 0.0f)
            continue;
        const float widen = value < 0.0f ? riderHalfWidth_ + clearance : std::max(0.0f, riderHalfWidth_ - reachIn);
        AutoplayPlanner::Item laid;
        laid.along = glm::vec2(itemAlong.x - 0.3f, itemAlong.y + 0.3f);
        laid.lateral = glm::vec2(itemLateral.x - widen, itemLateral.y + widen);
        if (item.kind == Kind::Border) {
            // Everything beyond a border is off the road.
            if (item.outside < 0.0f)
                laid.lateral.x = -1e6f;
            else if (item.outside > 0.0f)
                laid.lateral.y = 1e6f;
        }
        laid.value = value;
        planner_.add(laid);
    }
    planner_.plan(1);
}
