#include "CanvasFixture.h"

#include "platform/anim/Tweens.h"
#include "platform/core/Screen.h"

#include <gtest/gtest.h>

namespace {

using engine::Rect2D;

void expectRect(const Rect2D& got, const Rect2D& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

class RectLayoutTest : public CanvasFixture {};

// Catches anchors, pivot or the anchored position read the wrong way, or y
// not turned into the 2D layer's top-down pixels. Window 1440 x 2560, so one
// logical unit is two pixels and every expected value is worked out by hand.
TEST_F(RectLayoutTest, AnchorsPivotAndPositionPlaceTheRectangle)
{
    engine::Screen::setSize(1440, 2560);
    struct Case {
        const char* name;
        glm::vec2 anchorMin, anchorMax, pivot, size, position;
        Rect2D expected; // pixels, top-left
    };
    const Case cases[] = {
        // 100 x 50 at the centre: logical x 310..410, y 615..665 (y up).
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {620, 1230, 200, 100}},
        // Anchored bottom-left, pivot bottom-left, 10 in from each edge.
        {"bottomLeft", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 10}, {20, 2440, 200, 100}},
        // Anchored top-right, pivot top-right, 20 left and 30 down.
        {"topRight", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-20, -30}, {1200, 60, 200, 100}},
        // Stretched across, 40 units narrower, pinned at the bottom.
        {"stretchX", {0, 0}, {1, 0}, {0.5f, 0}, {-40, 80}, {0, 0}, {40, 2400, 1360, 160}},
        // Full stretch: the whole window.
        {"stretchAll", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1440, 2560}},
    };
    engine::Canvas& canvas = makeCanvas("canvas");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& rt = element(c.name, canvas.sceneObject(), c.size, c.position, c.anchorMin, c.anchorMax, c.pivot);
        expectRect(screenRect(rt.sceneObject()), c.expected);
    }
}

// Catches a child laid out against the canvas instead of its parent, or a
// parent's scale that does not reach its children (scale is about the pivot).
TEST_F(RectLayoutTest, ChildrenFollowTheirParentsRectangleAndScale)
{
    engine::Canvas& canvas = makeCanvas("canvas");
    auto& panel = element("panel", canvas.sceneObject(), {400, 200}, {0, 100});
    // Top-left corner of the panel, 50 x 20, pivot at its own top-left.
    auto& badge = element("badge", panel.sceneObject(), {50, 20}, {0, 0}, {0, 1}, {0, 1}, {0, 1});
    // Panel: logical x 160..560, y 640..840, so top-left pixel (160, 440).
    expectRect(screenRect(panel.sceneObject()), {160, 440, 400, 200});
    expectRect(screenRect(badge.sceneObject()), {160, 440, 50, 20});

    panel.transform().setLocalScale({0.5f, 0.5f, 1.0f});
    // Halved about the panel's pivot (its centre, logical 360, 740).
    expectRect(screenRect(panel.sceneObject()), {260, 490, 200, 100});
    expectRect(screenRect(badge.sceneObject()), {260, 490, 25, 10});
    EXPECT_EQ(panel.rect().size, glm::vec2(400, 200)); // its own units do not change
}

// Catches a canvas that letterboxes (or stretches) instead of fitting the
// 720 x 1280 area whole and showing more at the long side: edge-anchored
// elements follow the window's edges, centred ones stay centred.
TEST_F(RectLayoutTest, ScalerFitsTheLogicalSizeAndShowsMoreOnTheLongSide)
{
    struct Case {
        const char* name;
        int width, height;
        float scale;
        glm::vec2 canvasSize;
    };
    const Case cases[] = {
        {"exact", 720, 1280, 1.0f, {720, 1280}},
        {"double", 1440, 2560, 2.0f, {720, 1280}},
        {"wider", 1280, 1280, 1.0f, {1280, 1280}},
        {"taller", 540, 1200, 0.75f, {720, 1600}},
        {"landscape", 1920, 1080, 1080.0f / 1280.0f, {1920 / (1080.0f / 1280.0f), 1280}},
    };
    engine::Canvas& canvas = makeCanvas("canvas");
    // A 100 x 100 button sitting on the bottom edge, centred across.
    auto& bottom = element("bottom", canvas.sceneObject(), {100, 100}, {0, 0}, {0.5f, 0}, {0.5f, 0}, {0.5f, 0});
    auto& centre = element("centre", canvas.sceneObject(), {100, 100});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Screen::setSize(c.width, c.height);
        const glm::vec2 screen(static_cast<float>(c.width), static_cast<float>(c.height));
        EXPECT_NEAR(canvas.scaleFactor(screen), c.scale, 1e-4f);
        EXPECT_NEAR(canvas.size().x, c.canvasSize.x, 1e-2f);
        EXPECT_NEAR(canvas.size().y, c.canvasSize.y, 1e-2f);
        const Rect2D b = screenRect(bottom.sceneObject());
        EXPECT_NEAR(b.bottom(), screen.y, 1e-2f);            // on the window's bottom edge
        EXPECT_NEAR(b.x + b.width / 2, screen.x / 2, 1e-2f); // centred across
        EXPECT_NEAR(b.height, 100 * c.scale, 1e-2f);
        const Rect2D m = screenRect(centre.sceneObject());
        EXPECT_NEAR(m.x + m.width / 2, screen.x / 2, 1e-2f);
        EXPECT_NEAR(m.y + m.height / 2, screen.y / 2, 1e-2f);
    }
}

// Catches a rectangle kept apart from the Transform: the tween library's
// local move and scale tweens must move canvas elements.
TEST_F(RectLayoutTest, TweensOfTheTransformMoveAndScaleTheElement)
{
    engine::Canvas& canvas = makeCanvas("canvas");
    auto& rt = element("box", canvas.sceneObject(), {100, 100});
    engine::Tweens::moveLocalAxisTo(rt.transform(), 1, 200.0f, 0.5f).setEase(engine::Ease::Linear);
    engine::Tweens::scaleTo(rt.transform(), glm::vec3(2.0f), 0.5f).setEase(engine::Ease::Linear);
    runFrames(40);
    EXPECT_EQ(rt.anchoredPosition(), glm::vec2(0, 200));
    // Centre 200 up from the middle (logical y 840 up, pixel 440 down), twice as big.
    expectRect(screenRect(rt.sceneObject()), {260, 340, 200, 200});
}

// Catches a size that ignores stretched anchors: setSize must give the
// asked size whatever the anchors span, and rect() must report it.
TEST_F(RectLayoutTest, SetSizeGivesThatSizeWithStretchedAnchors)
{
    engine::Canvas& canvas = makeCanvas("canvas");
    auto& rt = element("bar", canvas.sceneObject(), {0, 0}, {0, 0}, {0.25f, 0}, {0.75f, 1});
    EXPECT_EQ(rt.size(), glm::vec2(360, 1280));
    rt.setSize({500, 300});
    EXPECT_EQ(rt.size(), glm::vec2(500, 300));
    EXPECT_EQ(rt.sizeDelta, glm::vec2(140, -980));
    // The canvas's own rectangle is the whole logical window.
    EXPECT_EQ(engine::RectLayout::of(canvas.sceneObject()).size(), glm::vec2(720, 1280));
}

// Catches frameIn mapping through the wrong pivots: a point of a nested
// element must land where the layout draws it.
TEST_F(RectLayoutTest, FrameInAgreesWithTheLayout)
{
    engine::Canvas& canvas = makeCanvas("canvas");
    auto& panel = element("panel", canvas.sceneObject(), {300, 300}, {50, -40}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
    panel.transform().setLocalScale({2, 2, 1});
    auto& inner = element("inner", panel.sceneObject(), {20, 20}, {5, 5}, {1, 1}, {1, 1}, {1, 1});
    glm::vec2 offset, scale;
    ASSERT_TRUE(engine::RectLayout::frameIn(inner.sceneObject(), canvas.sceneObject(), offset, scale));
    const auto r = inner.rect();
    // Canvas units from its centre, y up, to pixels (scale 1, 720 x 1280).
    const glm::vec2 lo = offset + scale * r.min, hi = offset + scale * r.max();
    const Rect2D drawn = screenRect(inner.sceneObject());
    EXPECT_NEAR(drawn.x, 360 + lo.x, 1e-3f);
    EXPECT_NEAR(drawn.y, 640 - hi.y, 1e-3f);
    EXPECT_NEAR(drawn.width, hi.x - lo.x, 1e-3f);
    EXPECT_FALSE(engine::RectLayout::frameIn(canvas.sceneObject(), inner.sceneObject(), offset, scale));
}

} // namespace
