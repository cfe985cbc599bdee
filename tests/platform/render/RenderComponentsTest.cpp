/*
 * Checks that component values written as text in a scene end up in the typed fields of live
 * components, and that a mesh renderer copes with a mesh name it does not know. The first test
 * goes the whole way: register the component types, parse an inline scene, instantiate it into an
 * engine's world, then find each object by name and compare its fields. Registration has to come
 * before parsing, because the parser needs the component and field names. The second test skips
 * templates and calls the renderer directly. No frame is run in either, so the values seen are
 * those left by loading or by the setter.
 */
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OverlayText.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderComponents.h"
#include "platform/resources/Template.h"

#include <gtest/gtest.h>

namespace {

// Catches a component or field that templates cannot set (a missing or
// misnamed registration would leave the default in place, or fail the load).
TEST(RenderComponentsTest, TemplatesSetEveryRegisteredField)
{
    engine::registerRenderComponents();
    engine::registerRenderComponents(); // a second call changes nothing
    std::string error;
    auto scene = engine::SceneAsset::parse(R"(<scene>
      <object name="cam">
        <component type="Camera" fieldOfView="45" nearClip="0.5" farClip="300" skyTopColor="0 0 1 1"
                   skyHorizonColor="1 1 1 1" groundColor="0 1 0 1" fogStart="10" fogEnd="90"/>
      </object>
      <object name="sun">
        <component type="Light" color="1 0 0" intensity="2" ambientSky="0.1 0.2 0.3" ambientGround="0.3 0.2 0.1"
                   shadowStrength="0.7"/>
      </object>
      <object name="pizza">
        <component type="MeshRenderer" mesh="cylinder" color="1 0.5 0 0.5" texture="Textures/none" lit="false"
                   castShadow="true" receiveShadow="false"/>
      </object>
      <object name="confetti">
        <component type="ParticleEmitter" count="12" lifetime="2" speedMin="1" speedMax="3" spread="90" gravity="4"
                   drag="0.1" colors="1 0 0; 0 1 0" sizeStart="0.5" sizeEnd="0.25" endAlpha="0.5"
                   playOnStart="false" repeatInterval="0.75" seed="9"/>
      </object>
      <object name="label">
        <component type="OverlayText" text="Level 3" position="10 -20" width="200" size="30" color="1 1 0 1"
                   align="2" sortingOrder="4" backgroundColor="0 0 0 0.5"/>
      </object>
    </scene>)",
                                           "fields.scene", error);
    // A null result means the parse was refused; the reason is then in error, and stopping here
    // keeps the null scene from being dereferenced below.
    ASSERT_NE(scene, nullptr) << error;
    engine::Engine engine;
    scene->instantiateAll(engine.world());
    engine::World& world = engine.world();

    auto* camera = world.find("cam")->getComponent<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->fieldOfView, 45.0f);
    EXPECT_EQ(camera->nearClip, 0.5f);
    EXPECT_EQ(camera->farClip, 300.0f);
    EXPECT_EQ(camera->skyTopColor, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(camera->skyHorizonColor, glm::vec4(1));
    EXPECT_EQ(camera->groundColor, glm::vec4(0, 1, 0, 1));
    // These differ from the default fog of 40 to 160, so a fog field that was never set would show
    // up here.
    EXPECT_EQ(camera->fogStart, 10.0f);
    EXPECT_EQ(camera->fogEnd, 90.0f);

    auto* light = world.find("sun")->getComponent<engine::Light>();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->color, glm::vec3(1, 0, 0));
    EXPECT_EQ(light->intensity, 2.0f);
    EXPECT_EQ(light->ambientSky, glm::vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(light->ambientGround, glm::vec3(0.3f, 0.2f, 0.1f));
    // Exact equality works for decimals such as 0.7 only if the parser rounds the text to the same
    // float as the literal 0.7f.
    EXPECT_EQ(light->shadowStrength, 0.7f);

    auto* mesh = world.find("pizza")->getComponent<engine::MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    // The mesh attribute is a name in the scene but is checked as the enum value it selects.
    EXPECT_EQ(mesh->shape(), engine::PrimitiveShape::Cylinder);
    EXPECT_EQ(mesh->color, glm::vec4(1, 0.5f, 0, 0.5f));
    // Not an attribute of its own: it follows from the colour's alpha of 0.5.
    EXPECT_TRUE(mesh->isTransparent());
    EXPECT_EQ(mesh->texturePath(), "Textures/none");
    EXPECT_FALSE(mesh->lit);
    EXPECT_TRUE(mesh->castShadow);
    EXPECT_FALSE(mesh->receiveShadow);

    auto* emitter = world.find("confetti")->getComponent<engine::ParticleEmitter>();
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->count, 12);
    EXPECT_EQ(emitter->lifetime, 2.0f);
    EXPECT_EQ(emitter->speedMin, 1.0f);
    EXPECT_EQ(emitter->speedMax, 3.0f);
    EXPECT_EQ(emitter->spread, 90.0f);
    EXPECT_EQ(emitter->gravity, 4.0f);
    EXPECT_EQ(emitter->drag, 0.1f);
    // One attribute holds the whole list: semicolons separate the colours, spaces the three
    // components, so "1 0 0; 0 1 0" gives two entries.
    EXPECT_EQ(emitter->colors, (std::vector<glm::vec3>{{1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(emitter->sizeStart, 0.5f);
    EXPECT_EQ(emitter->sizeEnd, 0.25f);
    EXPECT_EQ(emitter->endAlpha, 0.5f);
    EXPECT_FALSE(emitter->playOnStart);
    EXPECT_EQ(emitter->repeatInterval, 0.75f);
    EXPECT_EQ(emitter->seed, 9);

    auto* label = world.find("label")->getComponent<engine::OverlayText>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Level 3");
    // The negative y is kept as written; counting it from the far edge happens when the label is
    // drawn, not on loading.
    EXPECT_EQ(label->position, glm::vec2(10, -20));
    EXPECT_EQ(label->width, 200.0f);
    EXPECT_EQ(label->size, 30.0f);
    EXPECT_EQ(label->color, glm::vec4(1, 1, 0, 1));
    EXPECT_EQ(label->align, 2);
    EXPECT_EQ(label->sortingOrder, 4);
    EXPECT_EQ(label->backgroundColor, glm::vec4(0, 0, 0, 0.5f));
}

// Catches an unknown mesh name silently drawing something unexpected: it
// is reported and the renderer keeps the shape it had.
TEST(RenderComponentsTest, UnknownMeshNameKeepsTheShapeItHad)
{
    engine::Engine engine;
    auto* mesh = engine.world().createObject("thing").addComponent<engine::MeshRenderer>();
    // A known name comes first so that there is a chosen shape to keep; falling back to a box, for
    // example, would then fail the check.
    mesh->setMesh("sphere");
    mesh->setMesh("teapot");
    EXPECT_EQ(mesh->shape(), engine::PrimitiveShape::Sphere);
}

} // namespace
