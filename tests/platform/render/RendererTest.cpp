#include "platform/core/Screen.h"
#include "support/DisplayChild.h"
#include "support/Prerequisite.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/device/SdlDevice.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const char* const childVariable = "CRUST_RENDERER_TEST_CHILD";

// The GL side runs in a child process of this program under xvfb-run (see
// the child test below), so the test needs no display of its own.
TEST(RendererTest, ProgramsAreBuiltOnFirstUseAndTheRestAfterTheFirstFrame)
{
    if (const std::string why = DisplayChild::whyNoDisplay(); !why.empty())
        CRUST_MISSING_PREREQUISITE() << why;
    std::string output;
    const int status = DisplayChild::run("RendererChild.*", std::string(childVariable) + "=1", output);
    ASSERT_EQ(status, 0) << "the child run failed:\n" << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << "the child did not run:\n" << output;
}

// Catches a start that compiles every program before the first frame, a
// first frame that compiles what it does not draw, a warm-up that never
// finishes or compiles several programs in one frame, and a program built
// in the middle of a frame without that frame's uniforms (the first frame's
// picture would differ from a later one of the same still scene).
TEST(RendererChild, DISABLED_FirstFrameCompilesOnlyWhatItDraws)
{
    ASSERT_NE(std::getenv(childVariable), nullptr) << "started without " << childVariable;
    engine::Engine engine;
    engine.setSceneBuilder([](const std::string&) { return true; });
    engine::World& world = engine.world();
    auto& eye = world.createObject("camera");
    eye.transform().setPosition({0, 1, -5});
    auto* camera = eye.addComponent<engine::Camera>();
    camera->fogStart = 8.0f;
    camera->fogEnd = 60.0f;
    world.createObject("sun").addComponent<engine::Light>()->transform().setEulerAngles({50, -30, 0});
    auto add = [&](glm::vec3 position, glm::vec3 scale, glm::vec4 color, bool shadow) {
        auto& object = world.createObject("piece");
        object.transform().setPosition(position);
        object.transform().setLocalScale(scale);
        auto* renderer = object.addComponent<engine::MeshRenderer>();
        renderer->color = color;
        renderer->castShadow = shadow;
    };
    // Near and solid (no fog), a wide floor into the fog (fog per pixel),
    // a see-through pane, and a caster for a blob shadow.
    add({0.8f, 0.5f, 0}, {1, 1, 1}, {1, 0.2f, 0.2f, 1}, true);
    add({0, -0.5f, 40}, {40, 1, 90}, {0.4f, 0.5f, 0.4f, 1}, false);
    add({-1.2f, 1, -1}, {1.2f, 1.2f, 0.2f}, {0.3f, 0.6f, 1, 0.5f}, false);

    engine::SdlDevice::Options options;
    options.vsync = false;
    std::string error;
    auto device = engine::SdlDevice::create(options, engine, error);
    ASSERT_NE(device, nullptr) << error;
    engine::Renderer& renderer = device->renderer();
    // Only the sky's program is built by the time the window is up.
    EXPECT_EQ(renderer.programsPending(), engine::Renderer::programCount - 1);

    auto frame = [&](std::vector<std::uint8_t>& pixels) {
        ASSERT_TRUE(device->pollEvents());
        engine.runFrame(1.0f / 60.0f);
        ASSERT_TRUE(renderer.readPixels(engine::Screen::width(), engine::Screen::height(), pixels));
        device->present();
    };
    std::vector<std::uint8_t> first, later;
    frame(first);
    // Two mesh variants (no fog, fog per pixel) and the blob shadows.
    EXPECT_EQ(renderer.lastStats().programsBuilt, 3);
    EXPECT_EQ(renderer.programsPending(), engine::Renderer::programCount - 4);
    EXPECT_GT(renderer.lastStats().shadows, 0);
    for (int n = 2; n <= engine::Renderer::programCount; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        frame(later);
        EXPECT_LE(renderer.lastStats().programsBuilt, 1);
    }
    EXPECT_EQ(renderer.programsPending(), 0);
    EXPECT_EQ(renderer.lastStats().programsBuilt, 0);
    ASSERT_EQ(first.size(), later.size());
    EXPECT_TRUE(first == later) << "the first frame's picture differs from a later one of the same scene";
}

} // namespace
