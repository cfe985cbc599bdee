#include "support/EngineFixture.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

#include <glm/gtx/string_cast.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::SceneObject;
using engine::Space;
using engine::Transform;

constexpr float tolerance = 1e-4f;

::testing::AssertionResult near(const glm::vec3& actual, const glm::vec3& expected, float within = tolerance)
{
    if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), glm::vec3(within))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << glm::to_string(actual) << " is not " << glm::to_string(expected);
}

// Euler angles within `within` degrees of each other, 359.99 being near 0.
::testing::AssertionResult sameAngles(const glm::vec3& actual, const glm::vec3& expected, float within = 1e-3f)
{
    for (int i = 0; i < 3; ++i) {
        const float apart = std::fmod(std::abs(actual[i] - expected[i]), 360.0f);
        if (std::min(apart, 360.0f - apart) > within)
            return ::testing::AssertionFailure() << glm::to_string(actual) << " are not " << glm::to_string(expected);
    }
    return ::testing::AssertionSuccess();
}

// The same rotation (q and -q are one rotation).
::testing::AssertionResult sameRotation(const glm::quat& actual, const glm::quat& expected)
{
    if (std::abs(glm::dot(glm::normalize(actual), glm::normalize(expected))) > 1.0f - 1e-5f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << glm::to_string(actual) << " is not " << glm::to_string(expected);
}

class TransformTest : public EngineFixture {
protected:
    Transform& make(const std::string& name, SceneObject* parent = nullptr)
    {
        return world().createObject(name, parent).transform();
    }
};

struct TurnCase {
    glm::vec3 euler;
    glm::vec3 direction;
    glm::vec3 expected;
};

// Catches a wrong axis convention (a positive y turn must be clockwise seen
// from above: forward becomes right) and a wrong order of the Euler axes
// (z first, then x, then y).
TEST_F(TransformTest, EulerAnglesTurnDirectionsByTheConvention)
{
    const TurnCase cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},   {{0, -90, 0}, {0, 0, 1}, {-1, 0, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, 180, 0}, {1, 0, 0}, {-1, 0, 0}},
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        {{90, 90, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
        {{90, 0, 90}, {0, 1, 0}, {-1, 0, 0}},
    };
    Transform& t = make("t");
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(glm::to_string(c.euler) + " turning " + glm::to_string(c.direction));
        t.setEulerAngles(c.euler);
        EXPECT_TRUE(near(t.transformDirection(c.direction), c.expected));
        EXPECT_TRUE(near(Transform::quatFromEuler(c.euler) * c.direction, c.expected));
    }
    t.setEulerAngles({0, 90, 0});
    EXPECT_TRUE(near(t.forward(), {1, 0, 0}));
    EXPECT_TRUE(near(t.right(), {0, 0, -1}));
    EXPECT_TRUE(near(t.up(), {0, 1, 0}));
}

struct EulerCase {
    glm::vec3 input;
    glm::vec3 readBack;
    bool gimbal; // x at +-90: only the rotation is unique, not the angles
};

// Catches Euler angles that do not read back as the same rotation, that leave
// [0, 360), or that pick a different triple where the triple is unique.
TEST_F(TransformTest, EulerRoundTrip)
{
    const EulerCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}, false},           {{30, 45, 60}, {30, 45, 60}, false},
        {{10, 200, 350}, {10, 200, 350}, false}, {{300, 10, 20}, {300, 10, 20}, false},
        {{-30, 0, 0}, {330, 0, 0}, false},       {{0, -90, 0}, {0, 270, 0}, false},
        {{0, 450, 0}, {0, 90, 0}, false},        {{0, 0, -45}, {0, 0, 315}, false},
        {{120, 0, 0}, {60, 180, 180}, false},    {{45, 359.5f, 0.5f}, {45, 359.5f, 0.5f}, false},
        {{89, 20, 30}, {89, 20, 30}, false},     {{90, 0, 0}, {90, 0, 0}, true},
        {{90, 30, 40}, {90, 350, 0}, true},      {{-90, 10, 0}, {270, 10, 0}, true},
    };
    Transform& t = make("t");
    for (const EulerCase& c : cases) {
        SCOPED_TRACE(glm::to_string(c.input));
        t.setLocalEulerAngles(c.input);
        const glm::vec3 back = t.localEulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        EXPECT_TRUE(sameRotation(Transform::quatFromEuler(back), Transform::quatFromEuler(c.input)));
        EXPECT_TRUE(sameAngles(back, c.readBack, c.gimbal ? 0.05f : 1e-3f));
        EXPECT_TRUE(sameAngles(t.eulerAngles(), back)) << "a root's world angles are its local ones";
    }
}

// Catches world poses that ignore a parent's rotation or scale, or apply
// them in the wrong order, over two levels.
TEST_F(TransformTest, WorldPoseComposesRotatedAndScaledParents)
{
    Transform& grandparent = make("grandparent");
    grandparent.setLocalPosition({0, 0, 5});
    grandparent.setLocalEulerAngles({0, 180, 0});
    Transform& parent = make("parent", &grandparent.sceneObject());
    parent.setLocalPosition({1, 0, 0});
    parent.setLocalEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    Transform& child = make("child", &parent.sceneObject());
    child.setLocalPosition({0, 0, 1});
    child.setLocalEulerAngles({0, 30, 0});
    child.setLocalScale({1, 3, 1});

    EXPECT_TRUE(near(parent.position(), {-1, 0, 5}));
    // Parent's world rotation is 270 about y: its forward is -x; scaled by 2.
    EXPECT_TRUE(near(child.position(), {-3, 0, 5}));
    EXPECT_TRUE(sameAngles(child.eulerAngles(), {0, 300, 0}));
    EXPECT_TRUE(sameRotation(child.rotation(), Transform::quatFromEuler({0, 300, 0})));
    EXPECT_TRUE(near(child.lossyScale(), {2, 6, 2}));
    EXPECT_TRUE(near(child.localPosition(), {0, 0, 1}));

    Transform& stretched = make("stretched");
    stretched.setLocalScale({1, 2, 1});
    Transform& onTop = make("onTop", &stretched.sceneObject());
    onTop.setLocalPosition({0, 1, 0});
    EXPECT_TRUE(near(onTop.position(), {0, 2, 0}));
}

// Catches world setters that do not undo the parents' pose exactly.
TEST_F(TransformTest, SettingTheWorldPoseUnderAParentSolvesTheLocalPose)
{
    Transform& parent = make("parent");
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    Transform& child = make("child", &parent.sceneObject());

    child.setPosition({10, 0, 4});
    EXPECT_TRUE(near(child.localPosition(), {-2, 0, 0}));
    EXPECT_TRUE(near(child.position(), {10, 0, 4}));

    child.setRotation(glm::quat(1, 0, 0, 0));
    EXPECT_TRUE(sameRotation(child.localRotation(), Transform::quatFromEuler({0, -90, 0})));
    child.setEulerAngles({0, 45, 0});
    EXPECT_TRUE(sameAngles(child.localEulerAngles(), {0, 315, 0}));

    child.setPositionAndRotation({0, 1, 0}, Transform::quatFromEuler({0, 180, 0}));
    EXPECT_TRUE(near(child.position(), {0, 1, 0}));
    EXPECT_TRUE(near(child.forward(), {0, 0, -1}));
}

// Catches a move in Self space that uses world axes (or is scaled by the
// parent), and a move in World space that turns with the object.
TEST_F(TransformTest, TranslateInSelfAndWorldSpace)
{
    Transform& parent = make("parent");
    parent.setLocalScale({2, 2, 2});
    Transform& t = make("t", &parent.sceneObject());
    t.setEulerAngles({0, 90, 0});

    t.translate({0, 0, 1}, Space::Self);
    EXPECT_TRUE(near(t.position(), {1, 0, 0}));
    t.translate({0, 0, 1}, Space::World);
    EXPECT_TRUE(near(t.position(), {1, 0, 1}));
    t.translate({0, 1, 0});
    EXPECT_TRUE(near(t.position(), {1, 1, 1})) << "Self is the default";
    EXPECT_TRUE(near(t.localPosition(), {0.5f, 0.5f, 0.5f}));

    Transform& turned = make("turned");
    turned.setEulerAngles({0, 90, 0});
    Transform& rider = make("rider", &turned.sceneObject());
    rider.translate({0, 0, 1}, Space::Self);
    EXPECT_TRUE(near(rider.position(), {1, 0, 0})) << "Self means the object's world axes, parents' turn included";
}

// Catches a rotation about the wrong axes: Self turns about the object's own
// axes, World about the world's, also under a turned parent.
TEST_F(TransformTest, RotateInSelfAndWorldSpace)
{
    Transform& pitched = make("pitched");
    pitched.setEulerAngles({90, 0, 0});
    pitched.rotate({0, 90, 0}, Space::Self);
    EXPECT_TRUE(near(pitched.forward(), {1, 0, 0}));

    pitched.setEulerAngles({90, 0, 0});
    pitched.rotate({0, 90, 0}, Space::World);
    EXPECT_TRUE(near(pitched.forward(), {0, -1, 0}));
    EXPECT_TRUE(near(pitched.right(), {0, 0, -1}));

    Transform& parent = make("parent");
    parent.setEulerAngles({0, 90, 0});
    Transform& child = make("child", &parent.sceneObject());
    child.rotate({90, 0, 0}, Space::World);
    EXPECT_TRUE(near(child.forward(), {1, 0, 0}));
    child.setLocalRotation(glm::quat(1, 0, 0, 0));
    child.rotate({90, 0, 0}, Space::Self);
    EXPECT_TRUE(near(child.forward(), {0, -1, 0}));
}

// Catches direction transforms that pick up scale or position, and point
// transforms that drop them.
TEST_F(TransformTest, DirectionsTurnOnlyPointsMoveAndScale)
{
    Transform& t = make("t");
    t.setPosition({5, 5, 5});
    t.setEulerAngles({0, 90, 0});
    t.setLocalScale({3, 3, 3});

    EXPECT_TRUE(near(t.transformDirection({0, 0, 1}), {1, 0, 0}));
    EXPECT_TRUE(near(t.inverseTransformDirection({1, 0, 0}), {0, 0, 1}));
    EXPECT_TRUE(near(t.transformPoint({0, 0, 1}), {8, 5, 5}));
    EXPECT_TRUE(near(t.inverseTransformPoint({8, 5, 5}), {0, 0, 1}));
}

struct LookCase {
    const char* name;
    glm::vec3 from;
    glm::vec3 target;
    glm::vec3 worldUp;
    glm::vec3 forward;
    glm::vec3 up;
};

// Catches lookAt that points the wrong axis at the target, ignores the up
// vector, or breaks (NaN) when the target is straight along the up vector.
TEST_F(TransformTest, LookAtPointsForwardAndKeepsUp)
{
    const LookCase cases[] = {
        {"along x", {0, 0, 0}, {10, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
        {"from elsewhere", {1, 2, 3}, {1, 2, -7}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}},
        {"sideways up", {0, 0, 0}, {0, 0, 10}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}},
        {"tilted", {0, 0, 0}, {0, 10, 10}, {0, 1, 0}, {0, 0.70710678f, 0.70710678f}, {0, 0.70710678f, -0.70710678f}},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& t = make(c.name);
        t.setPosition(c.from);
        t.lookAt(c.target, c.worldUp);
        EXPECT_TRUE(near(t.forward(), c.forward));
        EXPECT_TRUE(near(t.up(), c.up));
        EXPECT_TRUE(near(t.position(), c.from)) << "lookAt only turns";
    }

    Transform& straightUp = make("straight up");
    straightUp.lookAt({0, 5, 0});
    EXPECT_TRUE(near(straightUp.forward(), {0, 1, 0}));
    EXPECT_FALSE(glm::any(glm::isnan(straightUp.up())));

    straightUp.setEulerAngles({0, 30, 0});
    straightUp.lookAt(straightUp.position());
    EXPECT_TRUE(sameAngles(straightUp.eulerAngles(), {0, 30, 0})) << "looking at itself changes nothing";
}

// Catches lookAt under a turned parent setting the local rotation as if it
// were the world one.
TEST_F(TransformTest, LookAtUnderATurnedParentUsesWorldSpace)
{
    Transform& parent = make("parent");
    parent.setPosition({0, 0, 5});
    parent.setEulerAngles({0, 90, 0});
    Transform& child = make("child", &parent.sceneObject());
    child.lookAt({0, 0, 0});
    EXPECT_TRUE(near(child.forward(), {0, 0, -1}));
}

// Catches re-parenting that moves the object when asked to keep its world
// pose, or keeps it when asked not to.
TEST_F(TransformTest, SetParentKeepsOrKeepsNotTheWorldPose)
{
    Transform& newParent = make("newParent");
    newParent.setPosition({10, 0, 0});
    newParent.setEulerAngles({0, 90, 0});
    newParent.setLocalScale({2, 2, 2});

    Transform& kept = make("kept");
    kept.setPosition({1, 2, 3});
    kept.setEulerAngles({0, 45, 0});
    kept.setParent(&newParent, true);
    EXPECT_EQ(kept.parent(), &newParent);
    EXPECT_TRUE(near(kept.position(), {1, 2, 3}));
    EXPECT_TRUE(sameAngles(kept.eulerAngles(), {0, 45, 0}));
    EXPECT_TRUE(near(kept.lossyScale(), {1, 1, 1}));
    EXPECT_TRUE(near(kept.localScale(), {0.5f, 0.5f, 0.5f}));

    Transform& moved = make("moved");
    moved.setPosition({0, 0, 1});
    moved.setParent(&newParent, false);
    EXPECT_TRUE(near(moved.localPosition(), {0, 0, 1}));
    EXPECT_TRUE(near(moved.position(), {12, 0, 0}));
    EXPECT_TRUE(sameAngles(moved.eulerAngles(), {0, 90, 0}));

    kept.setParent(nullptr, true);
    EXPECT_EQ(kept.parent(), nullptr);
    EXPECT_TRUE(near(kept.position(), {1, 2, 3}));
    EXPECT_TRUE(near(kept.localScale(), {1, 1, 1}));
}

// Catches a change stamp that misses a parent's move (the physics layer
// would then leave the child's body behind).
// Catches a kept world matrix, world rotation or inverse matrix that goes
// stale: after the object, its parent or its grandparent changes, or after
// it moves under another parent with its local pose kept; and one that
// differs from what is worked out anew.
TEST_F(TransformTest, KeptWorldMatrixFollowsEveryChangeAbove)
{
    Transform& top = make("top");
    Transform& middle = make("middle", &top.sceneObject());
    Transform& leaf = make("leaf", &middle.sceneObject());
    Transform& other = make("other");
    other.setPosition({0, 0, 7});
    const auto fresh = [&] { return top.localMatrix() * middle.localMatrix() * leaf.localMatrix(); };
    const auto freshRotation = [&](const Transform& above) {
        return glm::normalize(glm::normalize(above.localRotation() * middle.localRotation()) * leaf.localRotation());
    };
    const glm::vec3 somewhere(3, -2, 9);
    struct Step {
        const char* what;
        std::function<void()> change;
        glm::vec3 expected;
    };
    const Step steps[] = {
        {"nothing yet", [] {}, {0, 0, 0}},
        {"the leaf moves",
         [&] {
             leaf.setLocalPosition({1, 0, 0});
         },
         {1, 0, 0}},
        {"the middle turns",
         [&] {
             middle.setLocalEulerAngles({0, 90, 0});
         },
         {0, 0, -1}},
        {"the top moves",
         [&] {
             top.setLocalPosition({0, 5, 0});
         },
         {0, 5, -1}},
        {"the top scales",
         [&] {
             top.setLocalScale({2, 2, 2});
         },
         {0, 5, -2}},
        {"the top turns",
         [&] {
             top.setLocalEulerAngles({0, 90, 0});
         },
         {-2, 5, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_TRUE(near(leaf.position(), step.expected));
        EXPECT_EQ(leaf.localToWorldMatrix(), fresh()) << "the kept matrix is the one worked out anew";
        EXPECT_EQ(leaf.localToWorldMatrix(), leaf.localToWorldMatrix());
        EXPECT_EQ(leaf.rotation(), freshRotation(top));
        EXPECT_EQ(leaf.inverseTransformPoint(somewhere), glm::vec3(glm::inverse(fresh()) * glm::vec4(somewhere, 1)));
    }
    middle.sceneObject().setParent(&other.sceneObject(), false); // same local pose, another parent
    EXPECT_TRUE(near(leaf.position(), {0, 0, 6}));
    EXPECT_EQ(leaf.localToWorldMatrix(), other.localMatrix() * middle.localMatrix() * leaf.localMatrix());
    EXPECT_EQ(leaf.rotation(), freshRotation(other));
    const glm::mat4 underOther = other.localMatrix() * middle.localMatrix() * leaf.localMatrix();
    EXPECT_EQ(leaf.inverseTransformPoint(somewhere), glm::vec3(glm::inverse(underOther) * glm::vec4(somewhere, 1)));
    // Set in world space under the moved parent: solved with the new one.
    leaf.setPosition({1, 2, 3});
    EXPECT_TRUE(near(leaf.position(), {1, 2, 3}));
}

TEST_F(TransformTest, WorldChangeStampFollowsTheParents)
{
    Transform& parent = make("parent");
    Transform& child = make("child", &parent.sceneObject());
    const auto before = child.worldChangeStamp();
    parent.setPosition({1, 0, 0});
    const auto afterParent = child.worldChangeStamp();
    EXPECT_GT(afterParent, before);
    child.setLocalScale({2, 2, 2});
    EXPECT_GT(child.worldChangeStamp(), afterParent);
    EXPECT_LT(parent.worldChangeStamp(), child.worldChangeStamp()) << "a child's change does not touch its parent";
}

} // namespace

namespace {

// Catches a change list that lists a transform twice, loses the order of
// first changes, keeps pointers to destroyed transforms, lists while nobody
// watches, or ends the watch of one reader while another still watches.
TEST_F(TransformTest, TheChangeListNamesEachChangedTransformOnceWhileWatched)
{
    SceneObject& a = world().createObject("a");
    SceneObject& b = world().createObject("b");
    SceneObject& c = world().createObject("c");
    std::vector<Transform*> changed;

    a.transform().setLocalPosition({1, 0, 0});
    Transform::watchChanges();
    Transform::takeChanged(changed);
    EXPECT_TRUE(changed.empty()) << "changes before the watch are not listed";

    b.transform().setLocalPosition({1, 0, 0});
    a.transform().setLocalScale({2, 2, 2});
    b.transform().setEulerAngles({0, 90, 0});
    Transform::takeChanged(changed);
    EXPECT_EQ(changed, (std::vector<Transform*>{&b.transform(), &a.transform()}));
    Transform::takeChanged(changed);
    EXPECT_TRUE(changed.empty()) << "taking the list empties it";

    c.transform().setLocalPosition({0, 1, 0});
    world().destroyImmediate(c);
    Transform::takeChanged(changed);
    EXPECT_EQ(changed, (std::vector<Transform*>{nullptr})) << "a destroyed transform reads as nullptr";

    Transform::watchChanges(); // a second reader
    Transform::unwatchChanges();
    a.transform().setLocalPosition({3, 0, 0});
    Transform::takeChanged(changed);
    EXPECT_EQ(changed, (std::vector<Transform*>{&a.transform()})) << "one reader still watches";

    Transform::unwatchChanges();
    a.transform().setLocalPosition({4, 0, 0});
    Transform::takeChanged(changed);
    EXPECT_TRUE(changed.empty()) << "nobody watches";
}

} // namespace
