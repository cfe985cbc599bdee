#include "platform/render/Transform2D.h"

#include <gtest/gtest.h>

namespace {

using engine::Rect2D;
using engine::Transform2D;

void expectNear(glm::vec2 actual, glm::vec2 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

struct MapCase {
    const char* what;
    Transform2D transform;
    glm::vec2 point;
    glm::vec2 expected;
};

// Catches a rotation that turns the wrong way on a y-down screen, a pivot
// that moves instead of staying put, and scale applied after the offset.
TEST(Transform2DTest, RotationAndScaleTurnAboutTheirPivot)
{
    const MapCase cases[] = {
        {"a quarter turn is clockwise on screen: right goes down", Transform2D::rotation(90), {10, 0}, {0, 10}},
        {"the pivot of a turn stays", Transform2D::rotation(37, {50, 20}), {50, 20}, {50, 20}},
        {"a half turn about a pivot mirrors through it", Transform2D::rotation(180, {50, 20}), {60, 25}, {40, 15}},
        {"the pivot of a scale stays", Transform2D::scaling({3, 0.5f}, {50, 20}), {50, 20}, {50, 20}},
        {"a scale about a pivot stretches away from it", Transform2D::scaling({2, 2}, {50, 20}), {60, 30}, {70, 40}},
        {"a translation moves", Transform2D::translation({-5, 7}), {1, 1}, {-4, 8}},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.what);
        expectNear(c.transform.apply(c.point), c.expected);
        expectNear(Transform2D::fromMatrix(c.transform.matrix()).apply(c.point), c.expected);
    }
}

// Catches composition in the wrong order (scale then move is not move then
// scale) and an inverse that does not undo the map.
TEST(Transform2DTest, CompositionReadsOuterAfterInnerAndInverseUndoes)
{
    const Transform2D move = Transform2D::translation({100, 0});
    const Transform2D grow = Transform2D::scaling({2, 2});
    expectNear((move * grow).apply({10, 10}), {120, 20});
    expectNear((grow * move).apply({10, 10}), {220, 20});
    const Transform2D all = move * Transform2D::rotation(30, {5, 5}) * Transform2D::scaling({1.5f, 0.5f});
    ASSERT_TRUE(all.invertible());
    expectNear(all.inverse().apply(all.apply({13, -4})), {13, -4});
    EXPECT_NEAR(all.scaleFactor(), std::sqrt(0.75f), 1e-5f) << "a turn and a move do not change lengths";
    EXPECT_FALSE(Transform2D::scaling({0, 1}).invertible());
    EXPECT_TRUE(Transform2D().isIdentity());
    EXPECT_TRUE(grow.axisAligned());
    EXPECT_FALSE(Transform2D::rotation(10).axisAligned());
}

// Catches bounds that take only two corners (a turned rectangle would be
// cut) and bounds of a mirrored rectangle with a negative size.
TEST(Transform2DTest, BoundsHoldEveryCorner)
{
    const Rect2D turned = Transform2D::rotation(45, {50, 50}).bounds({0, 0, 100, 100});
    const float half = 50.0f * std::sqrt(2.0f);
    EXPECT_NEAR(turned.x, 50 - half, 1e-3f);
    EXPECT_NEAR(turned.y, 50 - half, 1e-3f);
    EXPECT_NEAR(turned.width, 2 * half, 1e-3f);
    EXPECT_NEAR(turned.height, 2 * half, 1e-3f);
    const Rect2D mirrored = Transform2D::scaling({-1, 1}).bounds({10, 0, 20, 5});
    EXPECT_FLOAT_EQ(mirrored.x, -30);
    EXPECT_FLOAT_EQ(mirrored.width, 20);
}

} // namespace
