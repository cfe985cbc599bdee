#include "UiTestSupport.h"

#include "platform/render/DrawList2D.h"
#include "platform/render/Overlay2DGeometry.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRoot.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiTextField.h"
#include "support/Prerequisite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>

namespace {

using Kind = engine::DrawCommand2D::Kind;
using engine::LogLevel;

class UiImageTest : public UiFixture {
protected:
    const std::vector<engine::DrawCommand2D>& draw(const engine::UiElement& element)
    {
        list.clear();
        element.draw(list, engine::UiRoot::uiToWindow(), 1.0f);
        return list.commands();
    }
    engine::DrawList2D list;
};

// Loaders take sprites by resource path at run time; a missing or unsafe
// path is a warning and keeps the old sprite.
TEST_F(UiImageTest, LoaderSetsSpritesByResourcePath)
{
    engine::Resources::resetRoots();
    engine::UiImage loader(engine::UiElement::Kind::Loader);
    ASSERT_TRUE(loader.setSprite("Panels/common/panel"));
    ASSERT_TRUE(loader.texture());
    EXPECT_EQ(loader.texture()->width(), 32);
    LogCapture log;
    EXPECT_FALSE(loader.setSprite("Panels/common/none"));
    EXPECT_FALSE(loader.setSprite("../../etc/passwd"));
    EXPECT_EQ(log.count(LogLevel::Warning), 2);
    EXPECT_EQ(loader.spritePath(), "Panels/common/panel");
    EXPECT_TRUE(loader.setSprite(""));
    EXPECT_FALSE(loader.texture());
}

// What an image records follows its look: a shape without a sprite, a
// nine-slice with borders, nothing when fully transparent.
TEST_F(UiImageTest, ImageDrawsItsLook)
{
    engine::UiImage image;
    image.setSize({100, 50});
    image.color = {1, 0, 0, 1};
    ASSERT_EQ(draw(image).size(), 1u);
    EXPECT_EQ(list.commands()[0].kind, Kind::Rect);
    image.radius = 10;
    ASSERT_EQ(draw(image).size(), 1u);
    EXPECT_FLOAT_EQ(list.commands()[0].radius, 10.0f);
    image.setTexture(std::make_shared<engine::Texture>(4, 4, std::vector<std::uint8_t>(64, 255)));
    EXPECT_EQ(draw(image)[0].kind, Kind::Image);
    image.border = {1, 1, 1, 1};
    EXPECT_EQ(draw(image)[0].kind, Kind::NineSlice);
    image.setAlpha(0.0f);
    EXPECT_TRUE(draw(image).empty());
}

// Drawn rectangles follow the UI root's fit and the element's scale about
// its pivot; alpha multiplies down the tree.
TEST_F(UiImageTest, DrawingFollowsFitScaleAndAlpha)
{
    engine::UiRoot::setWindowSize(360, 640);
    auto parent = std::make_shared<engine::UiElement>();
    parent->setAlpha(0.5f);
    auto image = std::make_shared<engine::UiImage>();
    image->setPosition({100, 100});
    image->setSize({100, 40});
    image->setPivot({0.5f, 0.5f});
    image->setScale({2, 2});
    image->color = {1, 1, 1, 0.5f};
    parent->addChild(image);
    const auto& commands = draw(*parent);
    ASSERT_EQ(commands.size(), 1u);
    const engine::Rect2D r = commands[0].windowBounds();
    EXPECT_FLOAT_EQ(r.x, 25.0f);
    EXPECT_FLOAT_EQ(r.y, 40.0f);
    EXPECT_FLOAT_EQ(r.width, 100.0f);
    EXPECT_FLOAT_EQ(r.height, 40.0f);
    EXPECT_FLOAT_EQ(commands[0].color.a, 0.25f);
}

// Text is laid out in UI units and drawn at its size times the window's
// scale (crisp on a large window), and auto-size fits the rectangle to the text.
TEST_F(UiImageTest, TextScalesWithTheWindowAndFits)
{
    if (!engine::Font::defaultFont())
        CRUST_MISSING_PREREQUISITE() << "no default font installed";
    engine::UiRoot::setWindowSize(1440, 2560);
    engine::UiTextField text;
    text.setFontSize(30);
    text.setText("Score 12");
    const glm::vec2 before = text.size();
    text.setAutoSize(engine::UiTextField::AutoSize::Both);
    EXPECT_GT(text.width(), before.x);
    EXPECT_GT(text.height(), 0.0f);
    const float width = text.width();
    text.setText("Score 1234567");
    EXPECT_GT(text.width(), width) << "the size follows the text";
    ASSERT_EQ(draw(text).size(), 1u);
    ASSERT_TRUE(list.commands()[0].text);
    EXPECT_FLOAT_EQ(list.commands()[0].text->fontSize(), 30.0f) << "laid out in UI units";
    EXPECT_FLOAT_EQ(list.commands()[0].text->fontSize() * list.commands()[0].transform.scaleFactor(), 60.0f)
        << "drawn at the window's scale";
    text.setAutoSize(engine::UiTextField::AutoSize::Height);
    text.setSize({50, 0});
    EXPECT_GT(text.height(), 2.0f * engine::Font::defaultFont()->lineHeight(30) - 1.0f) << "wrapped onto several lines";
}

// True if `p` lies inside the convex quad a b c d (either winding).
bool insideQuad(const glm::vec2 (&q)[4], glm::vec2 p)
{
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 e = q[(i + 1) % 4] - q[i], r = p - q[i];
        const float cross = e.x * r.y - e.y * r.x;
        positive += cross > 1e-3f;
        negative += cross < -1e-3f;
    }
    return positive == 0 || negative == 0;
}

// Catches drawing and hit-testing that disagree: a turned, scaled button
// in a moved, scaled parent on a window that is not the logical size is
// drawn as a turned quad, and every point that hits the button lies in
// that quad, every point that misses lies outside (well off its edges).
TEST_F(UiImageTest, DrawnQuadIsWhereTheTouchesHit)
{
    engine::UiRoot::setWindowSize(540, 1100); // scale 0.75, bands above and below
    auto root = std::make_shared<engine::UiElement>();
    root->setSize({720, 1280});
    auto parent = std::make_shared<engine::UiElement>();
    parent->setPosition({40, 300});
    parent->setSize({600, 600});
    parent->setScale({1.2f, 1.2f});
    auto button = std::make_shared<engine::UiButton>();
    button->setPosition({100, 200});
    button->setSize({300, 110});
    button->setPivot({0.5f, 0.5f});
    button->setRotation(25);
    button->setScale({1.15f, 0.9f});
    button->color = {1, 0.5f, 0.2f, 1};
    parent->addChild(button);
    root->addChild(parent);

    list.clear();
    root->draw(list, engine::UiRoot::uiToWindow(), 1.0f);
    ASSERT_EQ(list.commands().size(), 1u);
    EXPECT_TRUE(list.currentTransform().isIdentity()) << "drawing leaves the list's transforms as they were";
    engine::Overlay2DGeometry geometry;
    geometry.build({{0, &list}}, 540, 1100);
    const auto& v = geometry.vertices();
    ASSERT_EQ(v.size(), 6u);
    const glm::vec2 quad[4] = {v[0].pos, v[1].pos, v[2].pos, v[5].pos};
    EXPECT_GT(std::abs(quad[1].y - quad[0].y), 10.0f) << "the top edge is drawn turned";

    int hits = 0, misses = 0;
    for (float x = 0; x < 540; x += 9) {
        for (float y = 0; y < 1100; y += 9) {
            const glm::vec2 window(x, y);
            const glm::vec2 ui = engine::UiRoot::toUi(engine::Rect2D::fromBottomLeft(window, 1100));
            const bool hit = root->hitTest(ui) == button.get();
            // Points within half a pixel of an edge may fall either way.
            bool nearEdge = false;
            for (int i = 0; i < 4; ++i) {
                const glm::vec2 e = quad[(i + 1) % 4] - quad[i];
                const float t = glm::clamp(glm::dot(window - quad[i], e) / glm::dot(e, e), 0.0f, 1.0f);
                nearEdge = nearEdge || glm::length(window - (quad[i] + t * e)) < 0.5f;
            }
            if (nearEdge)
                continue;
            SCOPED_TRACE(testing::Message() << "window " << x << ", " << y);
            EXPECT_EQ(insideQuad(quad, window), hit);
            (hit ? hits : misses) += 1;
        }
    }
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
}

// Catches nine-slice borders drawn in window pixels whatever the window
// (a frame set at the logical size would be too thick on a small window
// and too thin on a large one): the frame is its border in UI units times
// the UI scale.
TEST_F(UiImageTest, NineSliceBordersScaleWithTheWindow)
{
    auto image = std::make_shared<engine::UiImage>();
    image->setSize({200, 100});
    image->setTexture(std::make_shared<engine::Texture>(32, 32, std::vector<std::uint8_t>(32 * 32 * 4, 255)));
    image->border = {12, 12, 12, 12};
    for (const auto& [width, height, frame] : {std::tuple{540, 960, 9.0f}, {720, 1280, 12.0f}, {1080, 1920, 18.0f}}) {
        SCOPED_TRACE(width);
        engine::UiRoot::setWindowSize(width, height);
        draw(*image);
        engine::Overlay2DGeometry geometry;
        geometry.build({{0, &list}}, width, height);
        const auto& v = geometry.vertices();
        ASSERT_EQ(v.size(), 54u);
        // The first quad is the top-left corner.
        EXPECT_NEAR(v[2].pos.x - v[0].pos.x, frame, 1e-3f);
        EXPECT_NEAR(v[2].pos.y - v[0].pos.y, frame, 1e-3f);
    }
}

// A pressed button draws its pressed look; a page's colour change is
// followed by the derived pressed look.
TEST_F(UiImageTest, ButtonShowsPressedLook)
{
    engine::UiButton button;
    button.setSize({100, 100});
    button.color = {1, 1, 1, 1};
    button.setTitle("Go");
    button.pointerDown({10, 10});
    ASSERT_EQ(draw(button).size(), 2u);
    EXPECT_FLOAT_EQ(list.commands()[0].color.r, 0.8f);
    ASSERT_TRUE(list.commands()[1].text);
    EXPECT_EQ(list.commands()[1].text->text(), "Go");
    button.pressedColor = glm::vec4(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(draw(button)[0].color.b, 1.0f);
    button.pointerUp({10, 10}, false);
    EXPECT_FLOAT_EQ(draw(button)[0].color.r, 1.0f);
    button.setEnabled(false);
    EXPECT_FLOAT_EQ(draw(button)[0].color.a, 0.5f) << "disabled draws faded";
}

// A slider's range and value stay consistent whatever code sets.
TEST_F(UiImageTest, SliderKeepsValueInRange)
{
    engine::UiSlider slider;
    slider.setRange(10, 0);
    EXPECT_FLOAT_EQ(slider.min(), 0.0f);
    EXPECT_FLOAT_EQ(slider.max(), 10.0f);
    slider.setValue(50);
    EXPECT_FLOAT_EQ(slider.value(), 10.0f);
    slider.setValue(std::nanf(""));
    EXPECT_FLOAT_EQ(slider.value(), 10.0f);
    slider.setRange(0, 5);
    EXPECT_FLOAT_EQ(slider.value(), 5.0f);
}

} // namespace
