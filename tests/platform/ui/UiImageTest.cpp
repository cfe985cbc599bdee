#include "UiTestSupport.h"

#include "platform/render/DrawList2D.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRoot.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiTextField.h"

#include <gtest/gtest.h>

#include <memory>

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
        GTEST_SKIP() << "no default font installed";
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
