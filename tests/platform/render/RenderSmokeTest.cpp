#include "platform/core/Screen.h"
#include "support/DisplayChild.h"
#include "support/Prerequisite.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/device/SdlDevice.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OverlayText.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// The scene both sides agree on: the camera looks along +z from z = -5; a
// red box stands right of the centre, a blue one left of it, and the 2D
// layer paints a white square in the top-left corner.
constexpr int width = 540;
constexpr int height = 960;
const glm::vec3 cameraPosition(0.0f, 0.0f, -5.0f);
const glm::vec3 redBox(1.2f, 0.0f, 0.0f);
const glm::vec3 blueBox(-1.2f, 0.0f, 0.0f);
const engine::Rect2D whiteSquare{20, 20, 60, 60};
// A green texture on a white box between the two, and a magenta image on
// the 2D layer in the top-right corner.
const glm::vec3 texturedBox(0.0f, -0.4f, 0.0f);
const engine::Rect2D imageSquare{460, 20, 60, 60};
// An orange band cut by a clip to a square at the bottom left, and a
// nine-slice panel (cyan centre, 4-pixel black frame) at the bottom right.
const engine::Rect2D clipSquare{40, 800, 100, 100};
const engine::Rect2D panel{300, 780, 200, 140};
// A black-to-white gradient left to right, and the label's line of text.
const engine::Rect2D gradient{40, 700, 460, 40};
const engine::Rect2D textLine{0, 120, 540, 30};
// A trigger collider in the sky, drawn as a yellow wireframe.
const glm::vec3 triggerCentre(0.0f, 2.6f, 0.0f);
const float triggerSize = 1.6f;
const char* const outputVariable = "CRUST_RENDER_SMOKE_PNG";

std::shared_ptr<engine::Texture> solid(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 16; ++i)
        pixels.insert(pixels.end(), {r, g, b, 255});
    return std::make_shared<engine::Texture>(4, 4, std::move(pixels));
}

class WhiteSquare : public engine::Component {
public:
    void onAfterFrame() override
    {
        static const auto magenta = solid(255, 0, 255);
        static const auto framed = [] {
            // 12x12: a 4-pixel black frame around cyan.
            std::vector<std::uint8_t> pixels;
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 12; ++x) {
                    const bool frame = x < 4 || y < 4 || x >= 8 || y >= 8;
                    pixels.insert(pixels.end(), {0, static_cast<std::uint8_t>(frame ? 0 : 255),
                                                 static_cast<std::uint8_t>(frame ? 0 : 255), 255});
                }
            return std::make_shared<engine::Texture>(12, 12, std::move(pixels));
        }();
        engine::DrawList2D& list = engine::Canvas2D::layer(0);
        list.fillRect(whiteSquare, glm::vec4(1.0f));
        list.pushClip(clipSquare);
        list.fillRect({0, clipSquare.y - 50, 540, clipSquare.height + 100}, glm::vec4(1, 0.5f, 0, 1));
        list.popClip();
        list.nineSlice(panel, framed, glm::vec4(4.0f));
        list.gradientRect(gradient, glm::vec4(0, 0, 0, 1), glm::vec4(1), false);
        engine::Canvas2D::layer(1).image(imageSquare, magenta);
    }
};

void addBox(engine::World& world, const char* name, glm::vec3 position, glm::vec4 color)
{
    auto& object = world.createObject(name);
    object.transform().setPosition(position);
    auto* renderer = object.addComponent<engine::MeshRenderer>();
    renderer->color = color;
    renderer->lit = false;
}

// Catches a window path that cannot draw at all under the software
// renderer, a mirrored or empty picture, lost textures, a 2D layer that
// does not land on top, clips flipped upside down, nine-slices that
// stretch their frame, gradients the wrong way, text that is not drawn, missing collider wireframes, and a screenshot
// that is not written. The drawing runs in a child process of this test program under xvfb-run, so the test needs no
// display of its own; the picture is checked here.
TEST(RenderSmokeTest, ScreenshotShowsTheRedBoxUnderXvfb)
{
    if (const std::string why = DisplayChild::whyNoDisplay(); !why.empty())
        CRUST_MISSING_PREREQUISITE() << why;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("crust-render-smoke-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path png = folder / "smoke.png";
    std::string output;
    const int status =
        DisplayChild::run("RenderSmokeChild.*", std::string(outputVariable) + "='" + png.string() + "'", output);
    ASSERT_EQ(status, 0) << "the child run failed:\n" << output;
    EXPECT_NE(output.find("[  PASSED  ] 2 tests"), std::string::npos) << "the child did not run both parts:\n"
                                                                      << output;

    std::string error;
    auto image = engine::Texture::readPng(png, error);
    ASSERT_NE(image, nullptr) << error << "\n" << output;
    ASSERT_EQ(image->width(), width);
    ASSERT_EQ(image->height(), height);

    // Not blank: many different colours (sky gradient, ground, boxes).
    std::set<std::uint32_t> colours;
    for (int y = 0; y < height; y += 7)
        for (int x = 0; x < width; x += 7)
            colours.insert(image->pixel(x, y));
    EXPECT_GT(colours.size(), 20u);

    auto averageAround = [&](glm::vec2 centre, int half) {
        glm::vec3 sum(0.0f);
        int n = 0;
        for (int y = static_cast<int>(centre.y) - half; y <= static_cast<int>(centre.y) + half; ++y)
            for (int x = static_cast<int>(centre.x) - half; x <= static_cast<int>(centre.x) + half; ++x) {
                const std::uint32_t p = image->pixel(x, y);
                sum += glm::vec3(static_cast<float>(p >> 24), static_cast<float>((p >> 16) & 0xFF),
                                 static_cast<float>((p >> 8) & 0xFF));
                ++n;
            }
        return sum / static_cast<float>(n);
    };
    // Where the boxes stand, by the same camera maths the renderer uses.
    engine::Engine engine;
    auto& eye = engine.world().createObject("camera");
    eye.transform().setPosition(cameraPosition);
    auto* camera = eye.addComponent<engine::Camera>();
    auto toImage = [&](glm::vec3 world) {
        const glm::vec3 s = camera->worldToScreenPoint(world, width, height);
        return glm::vec2(s.x, static_cast<float>(height) - s.y);
    };
    const glm::vec3 red = averageAround(toImage(redBox), 12);
    EXPECT_GT(red.r, 200.0f);
    EXPECT_LT(red.g, 60.0f);
    EXPECT_LT(red.b, 60.0f);
    const glm::vec3 blue = averageAround(toImage(blueBox), 12);
    EXPECT_GT(blue.b, 200.0f);
    EXPECT_LT(blue.r, 60.0f);
    const glm::vec3 white = averageAround({whiteSquare.x + 30, whiteSquare.y + 30}, 10);
    EXPECT_GT(glm::min(white.r, glm::min(white.g, white.b)), 245.0f);
    const glm::vec3 green = averageAround(toImage(texturedBox), 10);
    EXPECT_GT(green.g, 200.0f);
    EXPECT_LT(glm::max(green.r, green.b), 60.0f);
    // The wireframe: yellow pixels inside the collider's outline on screen,
    // none in the same area beside it.
    auto yellowPixels = [&](glm::vec3 centre) {
        const glm::vec2 a = toImage(centre - glm::vec3(triggerSize * 0.6f, triggerSize * 0.6f, 0));
        const glm::vec2 b = toImage(centre + glm::vec3(triggerSize * 0.6f, triggerSize * 0.6f, 0));
        int count = 0;
        for (int y = static_cast<int>(std::min(a.y, b.y)); y <= static_cast<int>(std::max(a.y, b.y)); ++y)
            for (int x = static_cast<int>(std::min(a.x, b.x)); x <= static_cast<int>(std::max(a.x, b.x)); ++x) {
                const std::uint32_t p = image->pixel(x, y);
                count += (p >> 24) > 200 && ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 90;
            }
        return count;
    };
    EXPECT_GT(yellowPixels(triggerCentre), 40);
    EXPECT_EQ(yellowPixels(triggerCentre + glm::vec3(-2.2f, 0, 0)), 0);
    // The clip keeps the band inside its square, in the window's top-left frame.
    auto isOrange = [&](float x, float y) {
        const std::uint32_t p = image->pixel(static_cast<int>(x), static_cast<int>(y));
        return (p >> 24) > 240 && ((p >> 16) & 0xFF) > 100 && ((p >> 16) & 0xFF) < 160 && ((p >> 8) & 0xFF) < 20;
    };
    EXPECT_TRUE(isOrange(clipSquare.x + 50, clipSquare.y + 50));
    EXPECT_FALSE(isOrange(clipSquare.x + 150, clipSquare.y + 50));
    EXPECT_FALSE(isOrange(clipSquare.x + 50, clipSquare.y - 20));
    EXPECT_FALSE(isOrange(clipSquare.x + 50, clipSquare.bottom() + 20));
    // The nine-slice keeps its 4-pixel frame at any size and stretches the centre.
    const glm::vec3 centre = averageAround({panel.x + panel.width / 2, panel.y + panel.height / 2}, 20);
    EXPECT_GT(glm::min(centre.g, centre.b), 240.0f);
    EXPECT_LT(centre.r, 15.0f);
    // Just inside the frame the centre is already clean: filtering does not
    // smear the frame into it.
    const glm::vec3 inner = averageAround({panel.x + 8, panel.y + 70}, 1);
    EXPECT_GT(glm::min(inner.g, inner.b), 240.0f);
    for (glm::vec2 edge : {glm::vec2(panel.x + 1, panel.y + 70), glm::vec2(panel.right() - 2, panel.y + 70),
                           glm::vec2(panel.x + 100, panel.y + 1), glm::vec2(panel.x + 100, panel.bottom() - 2)}) {
        const std::uint32_t p = image->pixel(static_cast<int>(edge.x), static_cast<int>(edge.y));
        EXPECT_LT(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF), 40u) << "frame at " << edge.x << "," << edge.y;
    }
    // The gradient runs left to right, evenly.
    const float left = averageAround({gradient.x + 2, gradient.y + 20}, 1).r;
    const float middle = averageAround({gradient.x + gradient.width / 2, gradient.y + 20}, 1).r;
    const float right = averageAround({gradient.right() - 3, gradient.y + 20}, 1).r;
    EXPECT_LT(left, 10.0f);
    EXPECT_NEAR(middle, 128.0f, 12.0f);
    EXPECT_GT(right, 245.0f);
    // The label's text: some near-white glyph pixels over the sky, centred.
    int glyphPixels = 0, leftHalf = 0;
    for (int y = static_cast<int>(textLine.y); y < static_cast<int>(textLine.bottom()); ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = image->pixel(x, y);
            if ((p >> 24) > 235 && ((p >> 16) & 0xFF) > 235 && ((p >> 8) & 0xFF) > 235) {
                ++glyphPixels;
                leftHalf += x < width / 2;
            }
        }
    EXPECT_GT(glyphPixels, 150);
    EXPECT_LT(glyphPixels, width * static_cast<int>(textLine.height) / 3);
    EXPECT_NEAR(static_cast<double>(leftHalf) / glyphPixels, 0.5, 0.12);
    const glm::vec3 magenta = averageAround({imageSquare.x + 30, imageSquare.y + 30}, 10);
    EXPECT_GT(glm::min(magenta.r, magenta.b), 245.0f);
    EXPECT_LT(magenta.g, 10.0f);
    std::filesystem::remove_all(folder);
}

// The child side of the test above; it runs only when that test starts it
// (disabled tests do not run in a normal pass).
TEST(RenderSmokeChild, DISABLED_DrawsTheSceneAndWritesTheScreenshot)
{
    const char* out = std::getenv(outputVariable);
    ASSERT_NE(out, nullptr) << "started without " << outputVariable;
    engine::Engine engine;
    engine.setSceneBuilder([](const std::string&) { return true; });
    engine::World& world = engine.world();

    auto& eye = world.createObject("camera");
    eye.transform().setPosition(cameraPosition);
    eye.addComponent<engine::Camera>();
    auto& sun = world.createObject("sun");
    sun.transform().setEulerAngles({50, -30, 0});
    sun.addComponent<engine::Light>();
    auto& ground = world.createObject("ground");
    ground.transform().setPosition({0, -1, 20});
    ground.transform().setLocalScale({60, 1, 60});
    ground.addComponent<engine::MeshRenderer>()->setShape(engine::PrimitiveShape::Plane);
    addBox(world, "red", redBox, {1, 0, 0, 1});
    addBox(world, "blue", blueBox, {0, 0, 1, 1});
    // The texture comes through the resource loader, as a template's would.
    const std::filesystem::path root = std::filesystem::path(out).parent_path() / "Resources";
    std::filesystem::create_directories(root / "Textures");
    std::string pngError;
    const auto green = solid(0, 255, 0);
    ASSERT_TRUE(engine::Texture::writePng(root / "Textures" / "green.png", 4, 4, green->pixels(), pngError))
        << pngError;
    engine::Resources::addRoot(root);
    addBox(world, "textured", texturedBox, {1, 1, 1, 1});
    world.find("textured")->getComponent<engine::MeshRenderer>()->setTexturePath("Textures/green");
    auto& sparks = world.createObject("sparks");
    sparks.transform().setPosition({0, -1, 6});
    sparks.addComponent<engine::ParticleEmitter>()->repeatInterval = 0.1f;
    auto& label = world.createObject("label");
    auto* text = label.addComponent<engine::OverlayText>();
    text->text = "Crust Courier";
    text->position = {0, 120};
    text->width = static_cast<float>(width);
    text->align = 1;
    world.createObject("square").addComponent<WhiteSquare>();
    auto& trigger = world.createObject("trigger");
    trigger.transform().setPosition(triggerCentre);
    auto* box = trigger.addComponent<engine::BoxCollider>();
    box->setSize(glm::vec3(triggerSize));
    box->setTrigger(true);

    engine::SdlDevice::Options options;
    options.width = width;
    options.height = height;
    options.screenshotFile = out;
    options.screenshotAt = 0.25;
    std::string error;
    auto device = engine::SdlDevice::create(options, engine, error);
    ASSERT_NE(device, nullptr) << error;
    ASSERT_EQ(device->drawableWidth(), width);
    ASSERT_EQ(device->drawableHeight(), height);
    device->renderer().setColliderWireframes(true);
    for (int frame = 0; frame < 200 && !device->finished(); ++frame) {
        ASSERT_TRUE(device->pollEvents());
        engine.runFrame(device->frameDelta());
        device->present();
    }
    EXPECT_TRUE(device->screenshotTaken());
    EXPECT_FALSE(device->screenshotFailed());
    EXPECT_GT(device->renderer().lastStats().drawCalls, 2);
}

// Also run by the test above, in the same child: catches a window size
// that is not kept between runs, or a damaged size file that is trusted.
TEST(RenderSmokeChild, DISABLED_RemembersTheWindowSize)
{
    const char* out = std::getenv(outputVariable);
    ASSERT_NE(out, nullptr) << "started without " << outputVariable;
    const std::filesystem::path stateFile = std::filesystem::path(out).parent_path() / "window.txt";
    auto open = [&](engine::Engine& engine) {
        engine::SdlDevice::Options options;
        options.windowStateFile = stateFile;
        options.vsync = false;
        std::string error;
        auto device = engine::SdlDevice::create(options, engine, error);
        EXPECT_NE(device, nullptr) << error;
        return device;
    };
    struct Case {
        const char* stored; // nullptr: no file
        int width, height;  // the window that opens
    };
    const Case cases[] = {{nullptr, 540, 960}, {"600 800\n", 600, 800}, {"12 nonsense", 540, 960}, {"5 5\n", 540, 960}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(no file)");
        std::filesystem::remove(stateFile);
        if (c.stored)
            std::ofstream(stateFile) << c.stored;
        engine::Engine engine;
        {
            auto device = open(engine);
            ASSERT_NE(device, nullptr);
            ASSERT_TRUE(device->pollEvents());
            EXPECT_EQ(device->drawableWidth(), c.width);
            EXPECT_EQ(device->drawableHeight(), c.height);
            EXPECT_EQ(engine::Screen::width(), c.width);
            EXPECT_EQ(engine::Screen::height(), c.height);
        }
        // Closing keeps the size it had.
        std::ifstream kept(stateFile);
        int w = 0, h = 0;
        kept >> w >> h;
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
}

} // namespace
