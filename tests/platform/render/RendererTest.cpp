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
#include "platform/render/StaticBatch.h"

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
    EXPECT_NE(output.find("[  PASSED  ] 2 tests"), std::string::npos) << "the child did not run:\n" << output;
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

// Catches a still batch whose picture differs from drawing each object on
// its own (a wrong vertex, matrix, colour, lighting, detail or fog on the
// batched path), objects that never join it, calls split beyond one per
// program, and an object that moved drawn where it stood.
TEST(RendererChild, DISABLED_StillObjectsDrawTheSamePictureAsObjectsDrawnAlone)
{
    ASSERT_NE(std::getenv(childVariable), nullptr) << "started without " << childVariable;
    engine::Engine engine;
    engine.setSceneBuilder([](const std::string&) { return true; });
    engine::World& world = engine.world();
    auto& eye = world.createObject("camera");
    eye.transform().setPosition({0, 2, -6});
    eye.transform().setEulerAngles({12, 0, 0});
    auto* camera = eye.addComponent<engine::Camera>();
    camera->fogStart = 10.0f;
    camera->fogEnd = 60.0f;
    world.createObject("sun").addComponent<engine::Light>()->transform().setEulerAngles({50, -30, 0});
    std::vector<engine::MeshRenderer*> pieces;
    auto add = [&](engine::PrimitiveShape shape, glm::vec3 position, glm::vec3 scale, glm::vec4 color, bool lit) {
        auto& object = world.createObject("piece");
        object.transform().setPosition(position);
        object.transform().setLocalScale(scale);
        object.transform().setEulerAngles({0, position.x * 20.0f, 0});
        auto* renderer = object.addComponent<engine::MeshRenderer>();
        renderer->setShape(shape);
        renderer->color = color;
        renderer->lit = lit;
        pieces.push_back(renderer);
    };
    // A floor into the fog (fog per pixel), and rows of every shape, near
    // (no fog), middling and far and small (coarser details, fog per vertex).
    add(engine::PrimitiveShape::Box, {0, -0.6f, 30}, {14, 0.2f, 80}, {0.45f, 0.5f, 0.55f, 1}, true);
    const engine::PrimitiveShape shapes[] = {engine::PrimitiveShape::Box,      engine::PrimitiveShape::RoundedBox,
                                             engine::PrimitiveShape::Cylinder, engine::PrimitiveShape::Cone,
                                             engine::PrimitiveShape::Sphere,   engine::PrimitiveShape::Capsule};
    for (int row = 0; row < 3; ++row) {
        const float z = row == 0 ? 2.0f : row == 1 ? 14.0f : 45.0f;
        const float size = row == 2 ? 0.35f : 0.8f;
        for (int k = 0; k < 6; ++k) {
            const float x = (static_cast<float>(k) - 2.5f) * (row == 2 ? 1.5f : 1.2f);
            add(shapes[k], {x, 0, z}, glm::vec3(size),
                {0.3f + 0.12f * static_cast<float>(k), 0.8f - 0.2f * static_cast<float>(row), 0.4f, 1}, k % 2 == 0);
        }
    }

    engine::SdlDevice::Options options;
    options.vsync = false;
    std::string error;
    auto device = engine::SdlDevice::create(options, engine, error);
    ASSERT_NE(device, nullptr) << error;
    engine::Renderer& renderer = device->renderer();
    auto frame = [&](bool batching, std::vector<std::uint8_t>& pixels) {
        renderer.setBatching(batching);
        ASSERT_TRUE(device->pollEvents());
        engine.runFrame(1.0f / 60.0f);
        ASSERT_TRUE(renderer.readPixels(engine::Screen::width(), engine::Screen::height(), pixels));
        device->present();
    };
    std::vector<std::uint8_t> alone, still;
    frame(false, alone);
    EXPECT_EQ(renderer.lastStats().stillObjects, 0);
    for (int n = 0; n <= engine::StaticBatch::framesToJoin; ++n)
        frame(true, still);
    EXPECT_EQ(renderer.lastStats().stillObjects, renderer.lastStats().objects);
    EXPECT_GE(renderer.lastStats().stillDrawCalls, 1);
    EXPECT_LE(renderer.lastStats().stillDrawCalls, 3); // one per fog kind
    ASSERT_EQ(alone.size(), still.size());
    EXPECT_TRUE(alone == still) << "the still batch draws another picture";

    // One piece moves: it leaves the batch in that very frame.
    pieces[3]->transform().setPosition(pieces[3]->transform().position() + glm::vec3(0.4f, 0.3f, 0));
    frame(true, still);
    EXPECT_EQ(renderer.lastStats().stillObjects, renderer.lastStats().objects - 1);
    frame(false, alone);
    EXPECT_TRUE(alone == still) << "the piece that moved is not drawn where it is";
}

} // namespace
