#include "platform/core/Engine.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/Font.h"
#include "platform/render/TextBlock.h"
#include "support/Prerequisite.h"

#include <gtest/gtest.h>

namespace {

using engine::DrawCommand2D;
using engine::DrawList2D;
using engine::Rect2D;

// Catches nested clips that replace instead of intersect (a scroll view in
// a panel would draw outside the panel) and a pop that does not restore.
TEST(DrawList2DTest, NestedClipsIntersectAndPopRestores)
{
    DrawList2D list;
    list.pushClip({0, 0, 100, 100});
    list.pushClip({50, 60, 100, 100});
    const Rect2D inner = list.currentClip();
    EXPECT_EQ(inner.x, 50.0f);
    EXPECT_EQ(inner.y, 60.0f);
    EXPECT_EQ(inner.width, 50.0f);
    EXPECT_EQ(inner.height, 40.0f);
    list.popClip();
    EXPECT_EQ(list.currentClip().width, 100.0f);
    list.popClip();
    EXPECT_GT(list.currentClip().width, 1e8f);
    // An unmatched pop is reported and changes nothing.
    const std::size_t before = list.commands().size();
    list.popClip();
    EXPECT_EQ(list.commands().size(), before);
    // Disjoint clips leave nothing visible.
    list.pushClip({0, 0, 10, 10});
    list.pushClip({20, 20, 10, 10});
    EXPECT_TRUE(list.currentClip().empty());
}

// Catches radii larger than half the rectangle (which would fold the
// outline over itself) and negative nine-slice borders.
TEST(DrawList2DTest, ClampsRadiiAndBorders)
{
    DrawList2D list;
    list.fillRoundedRect({0, 0, 40, 20}, 50.0f, glm::vec4(1));
    list.fillRoundedRect({0, 0, 40, 20}, -3.0f, glm::vec4(1));
    list.nineSlice({0, 0, 40, 20}, nullptr, {-1, 2, -3, 4});
    ASSERT_EQ(list.commands().size(), 3u);
    EXPECT_EQ(list.commands()[0].radius, 10.0f);
    EXPECT_EQ(list.commands()[1].radius, 0.0f);
    EXPECT_EQ(list.commands()[2].border, glm::vec4(0, 2, 0, 4));
}

// Catches a transform stack that forgets the enclosing transform, a pop
// that does not restore it, an unmatched pop that breaks the stack, and a
// clear() that keeps a transform into the next frame.
TEST(DrawList2DTest, TransformsNestAndPopRestores)
{
    using engine::Transform2D;
    DrawList2D list;
    list.pushTransform(Transform2D::translation({100, 0}));
    list.pushTransform(Transform2D::scaling({2, 2}));
    list.fillRect({1, 1, 1, 1}, glm::vec4(1));
    EXPECT_EQ(list.currentTransform().apply({5, 5}), glm::vec2(110, 10));
    list.popTransform();
    list.fillRect({1, 1, 1, 1}, glm::vec4(1));
    list.popTransform();
    list.fillRect({1, 1, 1, 1}, glm::vec4(1));
    EXPECT_TRUE(list.currentTransform().isIdentity());
    list.popTransform(); // unmatched: reported, nothing changes
    EXPECT_TRUE(list.currentTransform().isIdentity());
    ASSERT_EQ(list.commands().size(), 3u) << "transforms record no commands of their own";
    EXPECT_TRUE(list.commands()[0].transformed);
    EXPECT_EQ(list.commands()[0].transform.apply({1, 1}), glm::vec2(102, 2));
    EXPECT_EQ(list.commands()[1].transform.apply({1, 1}), glm::vec2(101, 1));
    EXPECT_FALSE(list.commands()[2].transformed);
    EXPECT_EQ(list.commands()[0].windowBounds().x, 102.0f);
    EXPECT_EQ(list.commands()[0].windowBounds().width, 2.0f);

    list.pushTransform(Transform2D::rotation(10));
    list.clear();
    EXPECT_TRUE(list.currentTransform().isIdentity());
    list.fillRect({1, 1, 1, 1}, glm::vec4(1));
    EXPECT_FALSE(list.commands()[0].transformed);
}

// Catches a clip pushed under a transform that stays in the transform's
// units (the scissor works in window pixels, so a scaled scroll view would
// clip the wrong area): it is the window rectangle holding the transformed
// clip, and it still intersects the enclosing one.
TEST(DrawList2DTest, ClipsUnderATransformAreInWindowPixels)
{
    using engine::Transform2D;
    DrawList2D list;
    list.pushClip({0, 0, 100, 100});
    list.pushTransform(Transform2D::translation({10, 20}) * Transform2D::scaling({0.5f, 0.5f}));
    list.pushClip({0, 0, 400, 40});
    Rect2D clip = list.currentClip();
    EXPECT_FLOAT_EQ(clip.x, 10.0f);
    EXPECT_FLOAT_EQ(clip.y, 20.0f);
    EXPECT_FLOAT_EQ(clip.width, 90.0f) << "cut by the enclosing clip";
    EXPECT_FLOAT_EQ(clip.height, 20.0f);
    EXPECT_FALSE(list.commands().back().transformed);
    list.popClip();
    list.popTransform();
    list.pushTransform(Transform2D::rotation(90, {50, 50}));
    list.pushClip({0, 40, 100, 20}); // a band across, turned upright
    clip = list.currentClip();
    EXPECT_NEAR(clip.x, 40.0f, 1e-3f);
    EXPECT_NEAR(clip.y, 0.0f, 1e-3f);
    EXPECT_NEAR(clip.width, 20.0f, 1e-3f);
    EXPECT_NEAR(clip.height, 100.0f, 1e-3f);
}

// Catches the bottom-left to top-left conversion flipping the wrong way and
// hit tests that count the far edges as inside (two touching buttons would
// both take a click on their shared edge).
TEST(Rect2DTest, ContainsIsHalfOpenAndTouchesConvert)
{
    const Rect2D button{10, 20, 30, 40};
    EXPECT_TRUE(button.contains({10, 20}));
    EXPECT_TRUE(button.contains({39.9f, 59.9f}));
    EXPECT_FALSE(button.contains({40, 30}));
    EXPECT_FALSE(button.contains({20, 60}));
    EXPECT_EQ(Rect2D::fromBottomLeft({15, 900}, 960), glm::vec2(15, 60));
}

// Catches layers drawn out of sorting order, and commands of an earlier
// frame piling up when nothing draws them (headless runs).
TEST(Canvas2DTest, LayersSortAndStartEmptyEachFrame)
{
    engine::Engine engine;
    engine.setSceneBuilder([](const std::string&) { return true; });
    engine::Canvas2D::clear();
    engine.runFrame(1.0f / 60.0f);
    engine::Canvas2D::layer(5).fillRect({0, 0, 1, 1}, glm::vec4(1));
    engine::Canvas2D::layer(-2).fillRect({0, 0, 1, 1}, glm::vec4(1));
    engine::Canvas2D::layer(5).fillRect({0, 0, 2, 2}, glm::vec4(1));
    auto layers = engine::Canvas2D::layers();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].first, -2);
    EXPECT_EQ(layers[1].first, 5);
    EXPECT_EQ(layers[1].second->commands().size(), 2u);

    engine.runFrame(1.0f / 60.0f);
    EXPECT_TRUE(engine::Canvas2D::layers().empty());
    EXPECT_TRUE(engine::Canvas2D::layer(5).empty());
    engine::Canvas2D::clear();
}

// Catches text recorded by string being laid out again every frame (the
// n-th call of a frame reuses the n-th call's layout of the frame before),
// a reused layout that does not follow a changed call, and a copy of a list
// whose text changes when the original records new text.
TEST(DrawList2DTest, TextCallsKeepTheirLayoutsFromFrameToFrame)
{
    auto font = engine::Font::defaultFont();
    if (!font)
        CRUST_MISSING_PREREQUISITE() << "the system font is not installed";
    DrawList2D list;
    auto record = [&](const char* first, const char* second, bool wrap) {
        list.clear();
        list.text({0, 0, 100, 30}, first, 20.0f, glm::vec4(1), engine::TextAlign::Left, engine::VerticalAlign::Top,
                  wrap);
        list.fillRect({0, 0, 5, 5}, glm::vec4(1));
        list.text({0, 40, 100, 30}, second, 20.0f, glm::vec4(1));
    };
    record("Score", "Best", false);
    const std::uint64_t start = font->layoutCount();
    record("Score", "Best", false);
    record("Score", "Best", false);
    EXPECT_EQ(font->layoutCount(), start) << "nothing changed";
    record("Score 1", "Best", false);
    EXPECT_EQ(font->layoutCount(), start + 1) << "only the changed call";
    record("Score 1", "Best", true);
    EXPECT_EQ(font->layoutCount(), start + 2) << "wrapping at the width is a change";
    ASSERT_EQ(list.commands().size(), 3u);
    EXPECT_EQ(list.commands()[0].text->text(), "Score 1");
    EXPECT_EQ(list.commands()[0].text->maxWidth(), 100.0f);
    EXPECT_EQ(list.commands()[2].text->text(), "Best");
    EXPECT_EQ(list.commands()[2].text->maxWidth(), 0.0f);

    const DrawList2D copy = list;
    record("Other", "Text", false);
    EXPECT_EQ(copy.commands()[0].text->text(), "Score 1");
    EXPECT_EQ(copy.commands()[2].text->text(), "Best");
    EXPECT_EQ(list.commands()[0].text->text(), "Other");
}

} // namespace
