/*
 * Tests a built level against the rules it must meet to be playable to its end, and returns the
 * violations it finds without changing the level. A Checker first turns the level's box colliders
 * into world bounds sorted by role: road surface, border, hazard and end line. It also derives the
 * road's direction from the start to the first end line. The single checks then read those lists,
 * so collecting must come first. Each violation carries an object path, a message and a flag for
 * rules that keep a run from ending. Level::init() must have run, because its pizza and rebirth
 * lists are read here.
 */
#include "game/LevelRules.h"

#include "game/BorderTrigger.h"
#include "game/BrakeRoad.h"
#include "game/ChangePizzaNumber.h"
#include "game/EndLineTrigger.h"
#include "game/FlyFist.h"
#include "game/Level.h"
#include "game/PanDevice.h"
#include "game/PickedPizza.h"
#include "game/PropTrigger.h"
#include "game/ResultTable.h"
#include "game/RoadBlockTrigger.h"
#include "game/RoadDown.h"
#include "game/SpeedUpRoad.h"
#include "platform/canvas/CanvasText.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>

namespace {

// World bounds of a box collider.
struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    // The y of p is a world z. Edges count as inside, and the margin widens the box on each side:
    // x from 0 to 4 with margin 0.5 accepts -0.5 to 4.5.
    bool holdsXZ(const glm::vec2& p, float margin = 0.0f) const
    {
        return p.x >= min.x - margin && p.x <= max.x + margin && p.y >= min.z - margin && p.y <= max.z + margin;
    }
    bool spansY(float low, float high) const { return max.y >= low && min.y <= high; }
    // Whether it meets the x-z rectangle from `low` to `high`, edges included.
    bool meetsXZ(const glm::vec2& low, const glm::vec2& high) const
    {
        return max.x >= low.x && min.x <= high.x && max.z >= low.y && min.z <= high.y;
    }
};

// An empty list holds no point, so a level without surfaces has no road anywhere.
bool anyHoldsXZ(const std::vector<Bounds>& boxes, const glm::vec2& p)
{
    return std::any_of(boxes.begin(), boxes.end(), [&](const Bounds& b) { return b.holdsXZ(p); });
}

// Takes the smallest axis-aligned box around the eight transformed corners, so a rotated collider
// gets bounds larger than itself.
Bounds boundsOf(const engine::BoxCollider& box)
{
    const glm::mat4 toWorld = box.transform().localToWorldMatrix();
    const glm::vec3 half = box.size() * 0.5f;
    // Starts inside out, so that the first corner sets both ends.
    Bounds b{glm::vec3(INFINITY), glm::vec3(-INFINITY)};
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of the corner number picks the sign of one axis: corner 5, binary 101, is +x,
        // -y, +z.
        const glm::vec3 local = box.center() + glm::vec3(corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y,
                                                         corner & 4 ? half.z : -half.z);
        const glm::vec3 p = glm::vec3(toWorld * glm::vec4(local, 1.0f));
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

// From the level's root object down to `object`, as templates name it.
std::string pathOf(const engine::SceneObject& object, const engine::SceneObject& root)
{
    std::string path = object.name();
    // Stops at the root, or at the topmost parent if the object is not below it. For the root
    // itself the path is just its name.
    for (const engine::SceneObject* up = &object; up != &root && up->parent(); up = up->parent())
        path = up->parent()->name() + "/" + path;
    return path;
}

std::string number(float value)
{
    char buffer[32];
    // Rounds to one decimal, so small differences can read as equal in a message. Text that does
    // not fit the buffer is cut, not written past its end.
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(value));
    return buffer;
}

glm::vec2 xz(const glm::vec3& p)
{
    return {p.x, p.z};
}

// The class a kind names.
bool classMatchesKind(const PropTrigger& prop)
{
    // The cast also accepts a class derived from the named one. A value outside the listed kinds
    // falls through to false and is reported as a mismatch.
    switch (prop.mTriggerType) {
    case TriggerType::BrakeRoad: return dynamic_cast<const BrakeRoad*>(&prop) != nullptr;
    case TriggerType::SpeedUpRoad: return dynamic_cast<const SpeedUpRoad*>(&prop) != nullptr;
    case TriggerType::ChangePizzaNumber: return dynamic_cast<const ChangePizzaNumber*>(&prop) != nullptr;
    case TriggerType::FlyFist: return dynamic_cast<const FlyFist*>(&prop) != nullptr;
    case TriggerType::RoadDown: return dynamic_cast<const RoadDown*>(&prop) != nullptr;
    }
    return false;
}

// Half the rider's width, and how far past a road's edge its border may lie.
constexpr float kRiderHalfWidth = 0.5f;
constexpr float kBorderReach = 2.0f;
// The height band the rider's edge-check point and body pass through.
constexpr float kRiderLow = 0.2f;
constexpr float kRiderHigh = 1.0f;
// How far a walk across the road looks for a border.
constexpr float kBorderWalk = 40.0f;

// Holds the level by reference, so the level must outlive it. It serves one run(): the lists only
// grow, and the result is moved out at the end.
class Checker {
public:
    Checker(const Level& level, const glm::vec3& start) : level_(level), start_(start) {}

    std::vector<LevelRules::Violation> run()
    {
        // Has to be first: the checks below read the lists and the two road axes it sets.
        collect();
        checkEndLine();
        checkGuide();
        checkTables();
        checkPizzaCount();
        checkGateSigns();
        checkRebirthPoints();
        checkBorders();
        checkPropKinds();
        return std::move(found_);
    }

private:
    // A null object stands for the level's root, used where the thing to name is missing.
    // Violations are not fatal unless the caller says so.
    void report(const engine::SceneObject* object, std::string problem, bool fatal = false)
    {
        const engine::SceneObject& root = level_.sceneObject();
        found_.push_back({pathOf(object ? *object : root, root), std::move(problem), fatal});
    }

    // Sorts each box by role; one box can land in several lists. A border is never road, even when
    // it is solid.
    void collect()
    {
        const engine::SceneObject& root = level_.sceneObject();
        for (engine::BoxCollider* box : root.getComponentsInChildren<engine::BoxCollider>(true)) {
            const engine::SceneObject& object = box->sceneObject();
            const Bounds b = boundsOf(*box);
            if (object.getComponent<BorderTrigger>()) {
                // Borders entirely above or below the rider's band are left out here, since the
                // rider would pass them, but they still count as hazards for rebirth points.
                if (b.spansY(start_.y + kRiderLow, start_.y + kRiderHigh))
                    riderBorders_.push_back(b);
                hazards_.push_back(b);
            } else if (!box->isTrigger() && box->enabled()) {
                // Road is a solid box whose top lies within 1 unit of the start's height: with the
                // start at y 0, a top at 0.8 counts and a wall reaching 3 does not.
                if (std::fabs(b.max.y - start_.y) <= 1.0f)
                    surfaces_.push_back(b);
            }
            if (object.getComponent<EndLineTrigger>() && box->isTrigger() && box->enabled())
                endLines_.push_back({&object, b});
            const bool prop = object.getComponent<PropTrigger>() || object.getComponent<RoadBlockTrigger>();
            if (prop && box->isTrigger())
                hazards_.push_back(widenedForMotion(object, b));
        }
        // A section that can fall is a hazard even if its box is also road, so a rebirth point
        // standing on it can be reported.
        for (const RoadDown* down : root.getComponentsInChildren<RoadDown>(true)) {
            if (const engine::SceneObject* section = down->mDownTf.get()) {
                if (const auto* box = section->getComponent<engine::BoxCollider>())
                    hazards_.push_back(boundsOf(*box));
            }
        }
        // Only the first end line sets the direction. When it is missing, or practically on the
        // start, the default +z stays, which avoids normalizing a vector of almost no length.
        if (!endLines_.empty()) {
            const glm::vec2 toEnd = xz(endLines_.front().second.min + endLines_.front().second.max) * 0.5f - xz(start_);
            if (glm::length(toEnd) > 0.001f)
                along_ = glm::normalize(toEnd);
        }
        // A quarter turn of the road's direction: along (0, 1) gives across (1, 0), so side -1 is
        // the left and side 1 the right.
        across_ = glm::vec2(along_.y, -along_.x);
    }

    // What a moving obstacle may cover: its box swept both ways by a leg.
    static Bounds widenedForMotion(const engine::SceneObject& object, Bounds b)
    {
        // Searches from the object upwards and uses the nearest PanDevice only. A world direction
        // of (0.6, 0, 0.8) with displace 5 widens the box by 3 in x and 4 in z on both sides. A
        // zero moveDirect is not normalized and adds nothing.
        for (const engine::SceneObject* up = &object; up; up = up->parent()) {
            if (const PanDevice* pan = up->getComponent<PanDevice>()) {
                const glm::vec3 reach =
                    glm::abs(up->transform().transformDirection(
                        glm::length(pan->moveDirect) > 0.0f ? glm::normalize(pan->moveDirect) : glm::vec3(0.0f))) *
                    pan->displace;
                b.min -= reach;
                b.max += reach;
                break;
            }
        }
        return b;
    }

    bool overRoad(const glm::vec2& p) const { return anyHoldsXZ(surfaces_, p); }
    bool inBorder(const glm::vec2& p) const { return anyHoldsXZ(riderBorders_, p); }

    // Walks from `from` along `direction` over the road; true when a border
    // is met before the road has been left by more than kBorderReach.
    bool borderBeyond(const glm::vec2& from, const glm::vec2& direction) const
    {
        // Every point of the walk lies in the rectangle of its two ends, so
        // only the boxes that meet it can hold one: the answers are those of
        // all boxes, at the cost of the few along the way.
        const glm::vec2 end = from + direction * kBorderWalk;
        // The small padding keeps a box that just touches the walk from being lost to rounding.
        const glm::vec2 low = glm::min(from, end) - 0.01f;
        const glm::vec2 high = glm::max(from, end) + 0.01f;
        auto meeting = [&](const std::vector<Bounds>& boxes, std::vector<Bounds>& met) {
            met.clear();
            for (const Bounds& b : boxes) {
                if (b.meetsXZ(low, high))
                    met.push_back(b);
            }
        };
        meeting(surfaces_, roadOnWalk_);
        meeting(riderBorders_, bordersOnWalk_);
        float offRoad = 0.0f;
        for (float w = 0.0f; w < kBorderWalk; w += 0.1f) {
            const glm::vec2 p = from + direction * w;
            // The border test precedes the road test, so a border standing a little beyond the
            // road's edge still counts.
            if (anyHoldsXZ(bordersOnWalk_, p))
                return true;
            if (!anyHoldsXZ(roadOnWalk_, p)) {
                // Adds up over the whole walk and is not reset when road is met again: a gap of
                // 1.5 passes, but a second one of 1.5 takes the sum past kBorderReach and ends the
                // walk.
                offRoad += 0.1f;
                if (offRoad > kBorderReach)
                    return false;
            }
        }
        return true; // a road this wide is a square, not a lane
    }

    void checkEndLine()
    {
        if (endLines_.empty()) {
            report(nullptr,
                   "no end line (an object with EndLineTrigger and an enabled trigger box): the run never ends", true);
            return;
        }
        // Further end lines are not examined; the first one also fixed the road's direction.
        const auto& [object, line] = endLines_.front();
        // The road just before the line, from edge to edge, must lie inside it.
        const glm::vec2 centre = xz(line.min + line.max) * 0.5f;
        const float depth = std::fabs(glm::dot(xz(line.max - line.min), along_)) * 0.5f;
        const glm::vec2 before = centre - along_ * (depth + 0.5f);
        if (!overRoad(before)) {
            report(object, "the end line does not stand on the road (nothing solid just before it)", true);
            return;
        }
        for (const float side : {-1.0f, 1.0f}) {
            float w = 0.0f;
            // Steps outwards until the next step would leave the road or enter a border, and gives
            // up at 40 so that the loop ends on very wide ground.
            while (w < 40.0f && overRoad(before + across_ * side * (w + 0.1f)) &&
                   !inBorder(before + across_ * side * (w + 0.1f)))
                w += 0.1f;
            // The rider's centre can come no nearer to the edge than half its width. Road running
            // 4 to one side needs a line reaching 3.5, with 0.05 allowed for rounding.
            const glm::vec2 edge = centre + across_ * side * (w - kRiderHalfWidth);
            if (!line.holdsXZ(edge, 0.05f)) {
                report(object,
                       "the end line does not cross the road: the road runs on " + number(w) +
                           " to one side of its middle, past the line's end; a rider there never crosses it",
                       true);
                return;
            }
        }
    }

    void checkGuide()
    {
        const engine::SceneObject* guide = level_.mEndFollowPoint.get();
        // Fatal, because Level::followEndPointMove() returns at once without a guide and so never
        // schedules the victory. The other two are survivable: Level answers with a zero rotation
        // or a zero position.
        if (!guide)
            report(nullptr, "mEndFollowPoint names no object: the finale never ends", true);
        else if (!guide->parent())
            report(guide, "the guide (mEndFollowPoint) has no parent: the delivered pizzas take its parent's rotation");
        if (!level_.mDriftEndTf)
            report(nullptr, "mDriftEndTf names no object: the rider would drift to the world's origin");
    }

    void checkTables()
    {
        const engine::SceneObject* guide = level_.mEndFollowPoint.get();
        glm::vec2 from{0.0f};
        glm::vec2 heading{0.0f, 1.0f};
        if (guide) {
            from = xz(guide->transform().position());
            const glm::vec2 d = xz(guide->transform().transformDirection(level_.mMoveDir));
            // A zero direction stays zero, and each point is then measured from where the guide
            // stands.
            heading = glm::length(d) > 0.0f ? glm::normalize(d) : glm::vec2(0.0f);
        }
        const ResultTable* first = nullptr;
        for (const auto& ref : level_.mResultTableLs) {
            const ResultTable* table = ref.get();
            if (!table)
                continue;
            const engine::SceneObject& object = table->sceneObject();
            if (!first)
                first = table;
            else if (table->mUpDistance != first->mUpDistance)
                report(&object, "mUpDistance " + number(table->mUpDistance) + " differs from the first table's " +
                                    number(first->mUpDistance) + ": its pizzas land in the air or inside it");
            // At rise depth: its top, once risen, is the floor under it.
            const glm::vec3 at = object.transform().position();
            // The highest road surface over the table's centre. With the floor at 0 and
            // mUpDistance 2 the table must stand at -2; at -1.9 it would end 0.1 too high and is
            // reported, as the tolerance is 0.05.
            float floor = -INFINITY;
            for (const Bounds& b : surfaces_) {
                if (b.holdsXZ(xz(at)))
                    floor = std::max(floor, b.max.y);
            }
            if (floor == -INFINITY)
                report(&object, "no floor over the table: it rises into the open");
            else if (std::fabs(at.y + table->mUpDistance - floor) > 0.05f)
                report(&object, "stands at y " + number(at.y) + "; with mUpDistance " + number(table->mUpDistance) +
                                    " it must stand at " + number(floor - table->mUpDistance) +
                                    " to rise level with the floor");
            if (!guide)
                continue;
            for (const auto& pointRef : table->mPizzaPointLs) {
                const engine::SceneObject* point = pointRef.get();
                if (!point)
                    continue;
                const glm::vec2 p = xz(point->transform().position());
                // Distance to the path ahead of the guide; a point behind it is measured from the
                // guide's start. With the guide at (0, 0) heading (0, 1), point (3, 10) is 3 off,
                // while (3, -4) is 5 off and reaches a cap of 5.
                const float t = std::max(0.0f, glm::dot(p - from, heading));
                const float off = glm::distance(p, from + heading * t);
                if (off >= level_.mBeginDropCap)
                    report(point, number(off) + " from the guide's path, beyond mBeginDropCap " +
                                      number(level_.mBeginDropCap) + ": its pizza is never dropped");
                // Fatal, unlike the missed drop: the guide stops only near the last filled point,
                // and which point that is depends on the pizzas carried. Both tests use >= because
                // the level itself asks for strictly less than the cap.
                if (off >= level_.mStopMoveCap)
                    report(point,
                           number(off) + " from the guide's path, beyond mStopMoveCap " + number(level_.mStopMoveCap) +
                               ": a run that fills it last never ends",
                           true);
            }
        }
    }

    void checkPizzaCount()
    {
        const engine::SceneObject& root = level_.sceneObject();
        int pizzas = 0;
        for (const PickedPizza* pizza : root.getComponentsInChildren<PickedPizza>(true)) {
            // A pickup whose mPizza names something is not counted.
            if (!pizza->mPizza)
                ++pizzas;
        }
        int added = 0;
        // Removing gates count as 0, so this is the most a rider could gather: gates of +5 and -3
        // add 5. Level::setEndPizzaCount() fills no more points than exist, hence the comparison
        // below.
        for (const ChangePizzaNumber* gate : root.getComponentsInChildren<ChangePizzaNumber>(true))
            added += std::max(0, gate->mChangeNumber);
        const int points = static_cast<int>(level_.mTablePizzaPointLs.size());
        if (pizzas + added > points)
            report(nullptr, std::to_string(pizzas) + " pizzas on the track and " + std::to_string(added) +
                                " from adding gates, but only " + std::to_string(points) +
                                " table points: a rider who takes them all has pizzas left in the sky");
    }

    void checkGateSigns()
    {
        for (const ChangePizzaNumber* gate : level_.sceneObject().getComponentsInChildren<ChangePizzaNumber>(true)) {
            const int n = gate->mChangeNumber;
            // The exact text expected: 5 gives "+5", -3 gives "-3" and 0 gives "0". A sign with an
            // extra space counts as different.
            const std::string wanted = (n > 0 ? "+" : "") + std::to_string(n);
            const engine::CanvasText* sign = gate->sceneObject().getComponentInChildren<engine::CanvasText>(true);
            if (!sign)
                report(&gate->sceneObject(), "the gate has no sign (a CanvasText); it should show " + wanted);
            else if (sign->text != wanted)
                report(&sign->sceneObject(), "the sign shows \"" + sign->text + "\" but the gate's mChangeNumber is " +
                                                 std::to_string(n) + " (\"" + wanted + "\")");
        }
    }

    void checkRebirthPoints()
    {
        // A level without any is reported by Level::init.
        for (const auto& ref : level_.mRebirthTransArray) {
            const engine::SceneObject* point = ref.get();
            if (!point)
                continue;
            const glm::vec3 at = point->transform().position();
            // Every corner of a rider's footprint over road at the point's height.
            bool onRoad = true;
            // Each corner may rest on a different box, so a point across the seam of two road
            // pieces passes. The road's top must be within 0.1 of the point's height.
            for (const glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(-1, 1), glm::vec2(1, -1), glm::vec2(1, 1)}) {
                const glm::vec2 p = xz(at) + corner * kRiderHalfWidth;
                onRoad = onRoad && std::any_of(surfaces_.begin(), surfaces_.end(), [&](const Bounds& b) {
                             return std::fabs(b.max.y - at.y) <= 0.1f && b.holdsXZ(p);
                         });
            }
            if (!onRoad) {
                report(point, "not on the road (a rider's width of solid road at its height)");
                continue;
            }
            for (const Bounds& b : hazards_) {
                // Looks 1 unit around the point, half the rider's width plus 0.5, and from its
                // height up to 2 above. The first hit ends the search, so a point is reported
                // once.
                if (b.holdsXZ(xz(at), kRiderHalfWidth + 0.5f) && b.spansY(at.y, at.y + 2.0f)) {
                    report(point, "not clear of props: a prop, block or border lies within a rider's reach of it");
                    break;
                }
            }
        }
    }

    // Samples the road's middle once per unit and looks for a border to each side. Without an end
    // line there is no length to walk, and checkEndLine() has already reported that as fatal.
    void checkBorders()
    {
        if (endLines_.empty())
            return;
        const Bounds& line = endLines_.front().second;
        const float length = glm::dot(xz(line.min + line.max) * 0.5f - xz(start_), along_);
        for (const float side : {-1.0f, 1.0f}) {
            // -1 means no gap so far, which works because s starts at 0.
            float gapFrom = -1.0f;
            float gapTo = -1.0f;
            // Up to the end line's near side; past it lies the delivery square.
            for (float s = 0.0f; s <= length - 1.0f; s += 1.0f) {
                const glm::vec2 c = xz(start_) + along_ * s;
                // Where the straight line from start to end leaves the road, there is no middle to
                // look from, so the sample is skipped.
                if (!overRoad(c))
                    continue;
                if (!borderBeyond(c, across_ * side)) {
                    if (gapFrom < 0.0f)
                        gapFrom = s;
                    // One report covers a side from its first gap to its last, including bordered
                    // stretches between: gaps at 10, 11 and 30 read as 10.0 to 30.0.
                    gapTo = s;
                }
            }
            if (gapFrom >= 0.0f)
                report(nullptr,
                       std::string("no border along the ") + (side < 0 ? "left" : "right") + " edge from " +
                           number(gapFrom) + " to " + number(gapTo) +
                           " along the road: a rider leaving it there rides on in the air for ever",
                       true);
        }
        // The same walk, taken backwards from the start.
        if (!borderBeyond(xz(start_), -along_))
            report(nullptr, "no border across the road behind the start", true);
    }

    void checkPropKinds()
    {
        for (const PropTrigger* prop : level_.sceneObject().getComponentsInChildren<PropTrigger>(true)) {
            if (!classMatchesKind(*prop))
                report(&prop->sceneObject(), "its mTriggerType " +
                                                 std::to_string(static_cast<int>(prop->mTriggerType)) +
                                                 " names another class than the prop's own: the player ignores it");
        }
    }

    const Level& level_;
    // The player's start position. Its height decides what counts as road and where the rider's
    // band lies.
    glm::vec3 start_;
    glm::vec2 along_{0.0f, 1.0f};
    glm::vec2 across_{1.0f, 0.0f};
    std::vector<Bounds> surfaces_;
    // The borders that reach into the rider's height band.
    std::vector<Bounds> riderBorders_;
    // Props and blocks with trigger boxes, swept by their motion, as well as borders and sections
    // that can fall; read by checkRebirthPoints().
    std::vector<Bounds> hazards_;
    // The boxes along the current walk of borderBeyond.
    mutable std::vector<Bounds> roadOnWalk_;
    // Scratch lists refilled by each walk and mutable so that borderBeyond() can stay const; two
    // walks must not run on one Checker at once.
    mutable std::vector<Bounds> bordersOnWalk_;
    // The object pointers are borrowed from the level, like level_ itself.
    std::vector<std::pair<const engine::SceneObject*, Bounds>> endLines_;
    std::vector<LevelRules::Violation> found_;
};

} // namespace

std::vector<LevelRules::Violation> LevelRules::check(const Level& level, const glm::vec3& start)
{
    return Checker(level, start).run();
}
