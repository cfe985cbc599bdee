#include "CanvasFixture.h"

#include "platform/core/Screen.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include "platform/anim/Tweens.h"
#include "platform/canvas/CanvasImage.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Kind = engine::DrawCommand2D::Kind;

// Sprites in a temporary resource root of their own.
class CanvasImageTest : public CanvasFixture {
protected:
    CanvasImageTest()
    {
        std::filesystem::create_directories(root / "UI");
        engine::Resources::setRoots({root.path()});
    }
    ~CanvasImageTest() override
    {
        engine::Resources::unloadAll();
        engine::Resources::resetRoots();
    }

    void writeSprite(const std::string& name, int w, int h)
    {
        std::string error;
        ASSERT_TRUE(engine::Texture::writePng(root / ("UI/" + name + ".png"), w, h,
                                              std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4), 255),
                                              error))
            << error;
    }

    engine::CanvasImage& image(glm::vec2 size)
    {
        engine::Canvas& canvas = makeCanvas("canvas");
        return *element("img", canvas.sceneObject(), size).sceneObject().addComponent<engine::CanvasImage>();
    }

    std::vector<engine::DrawCommand2D> drawn()
    {
        runFrames(1);
        const auto layers = engine::Canvas2D::layers();
        return layers.empty() ? std::vector<engine::DrawCommand2D>{} : layers[0].second->commands();
    }

    TempFolder root;
};

// Catches a sliced image whose corners stretch, or scale with the element
// instead of the canvas: on a window twice the logical size, a 10-pixel
// border of the sprite is 20 pixels on screen at every size of the element.
TEST_F(CanvasImageTest, SlicedCornersKeepTheirSizeAndShrinkWhenTooBig)
{
    engine::Screen::setSize(1440, 2560);
    writeSprite("panel", 40, 40);
    auto& img = image({300, 100});
    img.setSpritePath("UI/panel");
    img.type = engine::CanvasImage::Type::Sliced;
    img.border = {10, 10, 10, 10};
    auto commands = drawn();
    ASSERT_EQ(commands.size(), 9u);
    for (const auto& c : commands)
        EXPECT_EQ(c.kind, Kind::Image);
    EXPECT_EQ(commands[0].rect.width, 20.0f); // top-left corner
    EXPECT_EQ(commands[0].rect.height, 20.0f);
    EXPECT_EQ(commands[0].uv, glm::vec4(0, 0, 0.25f, 0.25f));
    EXPECT_EQ(commands[1].rect.width, 600.0f - 40.0f); // top edge stretches
    EXPECT_EQ(commands[8].rect.width, 20.0f);          // bottom-right corner
    EXPECT_EQ(commands[8].rect.right(), commands[0].rect.x + 600.0f);

    // Smaller than its borders: 10 logical units wide, 20 pixels, shared by
    // both corners; no middle column.
    img.sceneObject().getComponent<engine::RectLayout>()->sizeDelta = {10, 100};
    commands = drawn();
    ASSERT_EQ(commands.size(), 6u);
    EXPECT_EQ(commands[0].rect.width, 10.0f);
    EXPECT_EQ(commands[1].rect.width, 10.0f);
}

// Catches native size taken from the wrong place (or not at all), and a
// simple image that is not stretched over its whole element.
TEST_F(CanvasImageTest, NativeSizeIsTheSpritesPixelSize)
{
    writeSprite("icon", 64, 32);
    auto& img = image({10, 10});
    img.setSpritePath("UI/icon");
    ASSERT_NE(img.sprite(), nullptr);
    img.setNativeSize();
    EXPECT_EQ(img.sceneObject().getComponent<engine::RectLayout>()->size(), glm::vec2(64, 32));
    const auto commands = drawn();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].kind, Kind::Image);
    EXPECT_EQ(commands[0].rect.width, 64.0f);
    EXPECT_EQ(commands[0].rect.height, 32.0f);
}

// Catches bad sprite paths that crash, pass silently or draw a white box:
// each gives one clear line naming the path, and the image draws nothing.
// An image with no sprite at all paints its colour (a backdrop).
TEST_F(CanvasImageTest, BadSpritesAreReportedAndDrawNothing)
{
    std::ofstream(root / "UI/broken.png") << "not a png";
    std::ofstream(root / "UI/empty.png");
    {
        std::ofstream truncated(root / "UI/cut.png", std::ios::binary);
        truncated << "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
    }
    struct Case {
        const char* path;
        const char* inMessage;
    };
    const Case cases[] = {
        {"UI/missing", "not found"},
        {"../outside", "leaves the resource folders"},
        {"/etc/passwd", "leaves the resource folders"},
        {"UI/broken", "broken.png"},
        {"UI/empty", "empty.png"},
        {"UI/cut", "cut.png"},
    };
    auto& img = image({100, 100});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        img.setSpritePath(c.path);
        EXPECT_EQ(img.sprite(), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].second.find(c.inMessage), std::string::npos) << log.lines()[0].second;
        EXPECT_TRUE(drawn().empty());
    }
    img.setSpritePath("");
    const auto commands = drawn();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].kind, Kind::Rect);
}

// Catches an image that an alpha tween cannot fade (the view's backdrop
// veil and the toasts fade images).
TEST_F(CanvasImageTest, AlphaTweenFadesTheImage)
{
    auto& img = image({100, 100});
    img.color = {0, 0, 0, 0};
    engine::Tweens::alphaTo(img, 0.8f, 0.5f).setEase(engine::Ease::Linear);
    runFrames(15);
    EXPECT_NEAR(img.colour().a, 0.4f, 0.02f);
    runFrames(30);
    EXPECT_FLOAT_EQ(img.colour().a, 0.8f);
    EXPECT_EQ(glm::vec3(img.colour()), glm::vec3(0.0f));
}

} // namespace
