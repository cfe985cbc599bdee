#include "PhysicsTestScene.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace physics_test;
using engine::BoxCollider;
using engine::RigidBody;
using engine::SceneObject;

namespace {

struct RestCase {
    const char* name;
    glm::vec3 scale;
    glm::vec3 center;
    glm::vec3 size;
    float restY; // where the object's origin comes to rest on a road with top y = 0

    friend void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }
};

class RestingHeight : public ::testing::TestWithParam<RestCase> {};

// Catches: centre or size read in world space, the object's scale ignored
// or applied twice, or margins that make boxes sink or hover.
TEST_P(RestingHeight, CentreAndSizeAreLocalAndScaled)
{
    const RestCase& c = GetParam();
    Scene scene;
    SceneObject& road = scene.object("Road", {0, -0.5f, 0});
    scene.box(road, {10, 1, 10});
    SceneObject& box = scene.object("Box", {0, 3, 0});
    box.transform().setLocalScale(c.scale);
    scene.box(box, c.size, false, c.center);
    scene.body(box).setFreezeRotation(true);
    scene.run(150);
    EXPECT_NEAR(box.transform().position().y, c.restY, 0.005f);
}

INSTANTIATE_TEST_SUITE_P(BoxCollider, RestingHeight,
                         ::testing::Values(RestCase{"Unit", {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, 0.5f},
                                           RestCase{"PivotAtTheBottom", {1, 1, 1}, {0, 0.5f, 0}, {1, 1, 1}, 0.0f},
                                           RestCase{"ScaledTwice", {2, 2, 2}, {0, 0, 0}, {1, 1, 1}, 1.0f},
                                           RestCase{"ScaledCentre", {1, 3, 1}, {0, 0.5f, 0}, {1, 0.2f, 1}, -1.2f},
                                           RestCase{"ThinPizza", {1, 1, 1}, {0, 0, 0}, {0.5f, 0.02f, 0.5f}, 0.01f}),
                         [](const auto& param) { return std::string(param.param.name); });

// Catches: a trigger flag or enabled flag whose run-time change is ignored
// by the solid contact.
TEST(BoxCollider, TriggerAndEnabledFlagsSwitchAtRunTime)
{
    for (bool useEnabledFlag : {false, true}) {
        SCOPED_TRACE(useEnabledFlag ? "enabled flag" : "trigger flag");
        Scene scene;
        SceneObject& floor = scene.object("Floor", {0, -0.5f, 0});
        BoxCollider& floorBox = scene.box(floor, {4, 1, 4});
        SceneObject& crate = scene.object("Crate", {0, 0.5f, 0});
        scene.box(crate);
        scene.body(crate);
        scene.run(20);
        EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.005f);
        if (useEnabledFlag)
            floorBox.setEnabled(false);
        else
            floorBox.setTrigger(true);
        scene.run(20);
        EXPECT_LT(crate.transform().position().y, 0.0f) << "falls through";
        if (useEnabledFlag)
            floorBox.setEnabled(true);
        else
            floorBox.setTrigger(false);
        floor.transform().setPosition({0, -5, 0});
        crate.getComponent<RigidBody>()->setVelocity({0, 0, 0});
        crate.transform().setPosition({0, 0, 0});
        scene.run(60);
        EXPECT_NEAR(crate.transform().position().y, -4.0f, 0.005f) << "solid again where it was moved";
    }
}

// Catches: a child collider that stays behind when its body moves, or that
// does not take part in the body's collisions.
TEST(BoxCollider, ChildColliderMovesWithItsBody)
{
    Scene scene;
    SceneObject& road = scene.object("Road", {0, -0.5f, 0});
    scene.box(road, {10, 1, 10});
    SceneObject& cart = scene.object("Cart", {0, 3, 0});
    RigidBody& body = scene.body(cart);
    body.setFreezeRotation(true);
    // The body's only solid shape is on a child, 1 below the cart's origin.
    SceneObject& wheel = scene.object("Wheel", {0, 2, 0}, &cart);
    scene.box(wheel, {1, 1, 1});
    scene.run(100);
    EXPECT_NEAR(wheel.transform().position().y, 0.5f, 0.005f);
    EXPECT_NEAR(cart.transform().position().y, 1.5f, 0.005f);
    EXPECT_EQ(wheel.getComponent<BoxCollider>()->attachedRigidBody(), &body);

    // Moving the child moves the body's shape with it.
    wheel.transform().setLocalPosition({0, -0.5f, 0});
    scene.run(100);
    EXPECT_NEAR(cart.transform().position().y, 1.0f, 0.005f);
}

// Catches: a body whose shape does not follow colliders added, resized or
// destroyed at run time, or that keeps using a destroyed collider's box.
TEST(BoxCollider, BodyShapeFollowsColliderChangesAtRunTime)
{
    Scene scene;
    SceneObject& road = scene.object("Road", {0, -0.5f, 0});
    scene.box(road, {10, 1, 10});
    SceneObject& cart = scene.object("Cart", {0, 0.5f, 0});
    BoxCollider& hull = scene.box(cart, {1, 1, 1});
    RigidBody& body = scene.body(cart);
    body.setFreezeRotation(true);
    // Each change is made with the cart lifted; it then falls and settles.
    auto dropAndSettle = [&] {
        cart.transform().setPosition({0, 3, 0});
        body.setVelocity({0, 0, 0});
        scene.run(80);
        return cart.transform().position().y;
    };
    EXPECT_NEAR(dropAndSettle(), 0.5f, 0.005f);

    // A second box, 1 below the first: the cart stands on it.
    SceneObject& leg = scene.object("Leg", {0, 0, 0}, &cart);
    leg.transform().setLocalPosition({0, -1, 0});
    BoxCollider& legBox = scene.box(leg, {1, 1, 1});
    EXPECT_NEAR(dropAndSettle(), 1.5f, 0.005f);

    legBox.setSize({1, 2, 1}); // reaches 2 below the cart's origin now
    EXPECT_NEAR(dropAndSettle(), 2.0f, 0.005f);

    scene.world().destroyImmediate(legBox);
    EXPECT_NEAR(dropAndSettle(), 0.5f, 0.005f) << "back on its own box";

    hull.setSize({1, 3, 1});
    EXPECT_NEAR(dropAndSettle(), 1.5f, 0.005f);

    scene.world().destroy(hull);
    EXPECT_LT(dropAndSettle(), 0.0f) << "with no collider left it falls through the road";
}

// Catches: a collider that keeps its old body (or stays static) after being
// moved under another body, and one that never joins when its object is
// activated only later.
TEST(BoxCollider, ColliderJoinsTheBodyItIsMovedUnderOrActivatedOn)
{
    Scene scene;
    SceneObject& road = scene.object("Road", {0, -0.5f, 0});
    scene.box(road, {20, 1, 20});
    SceneObject& left = scene.object("Left", {-3, 1, 0});
    RigidBody& leftBody = scene.body(left);
    leftBody.setFreezeRotation(true);
    SceneObject& right = scene.object("Right", {3, 1, 0});
    RigidBody& rightBody = scene.body(right);
    rightBody.setFreezeRotation(true);
    SceneObject& block = scene.object("Block", {-3, 1, 0}, &left);
    BoxCollider& blockBox = scene.box(block, {1, 1, 1});
    SceneObject& late = scene.object("Late", {3, 1, 0}, &right);
    scene.box(late, {1, 1, 1});
    late.setActive(false);

    scene.run(60);
    EXPECT_NEAR(left.transform().position().y, 0.5f, 0.005f) << "the block holds the left body up";
    EXPECT_LT(right.transform().position().y, -1.0f) << "the right body has no active collider yet";

    right.transform().setPosition({3, 1, 0});
    rightBody.setVelocity({0, 0, 0});
    late.setActive(true);
    block.setParent(&right); // keeps its world pose, beside the right body
    left.transform().setPosition({-3, 1, 0});
    leftBody.setVelocity({0, 0, 0});
    scene.run(60);
    EXPECT_EQ(blockBox.attachedRigidBody(), &rightBody);
    EXPECT_LT(left.transform().position().y, -1.0f) << "the left body lost its only collider";
    // The right body now stands on the block, whose bottom is on the road.
    EXPECT_NEAR(block.transform().position().y, 0.5f, 0.005f);
    EXPECT_NEAR(right.transform().position().y, 1.0f, 0.005f);
    right.transform().setPosition({5, 1, 0});
    scene.run();
    EXPECT_NEAR(block.transform().position().x, -1.0f, 1e-4f) << "the block moves with the right body";
}

// Catches: a collider without any body that does not collide or does not
// follow its transform (a moving platform).
TEST(BoxCollider, StaticColliderFollowsItsTransform)
{
    Scene scene;
    SceneObject& platform = scene.object("Platform", {0, -0.5f, 0});
    SceneObject& deck = scene.object("Deck", {0, -0.5f, 0}, &platform);
    scene.box(deck, {2, 1, 2});
    SceneObject& crate = scene.object("Crate", {0, 0.5f, 0});
    scene.box(crate);
    scene.body(crate).setFreezeRotation(true);
    scene.run(20);
    for (int s = 0; s < 50; ++s) {
        platform.transform().setPosition({0, -0.5f + 0.02f * static_cast<float>(s), 0});
        scene.run();
    }
    EXPECT_NEAR(crate.transform().position().y, 0.5f + 0.98f, 0.01f)
        << "lifted by the platform, sinking in by less than 1 cm";
}

} // namespace
