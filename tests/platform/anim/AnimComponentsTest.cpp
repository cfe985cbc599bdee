#include "support/TempFolder.h"
#include "platform/anim/AnimComponents.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Catches an animator field that templates cannot set (a missing or
// misnamed registration would leave the default in place, or fail the load).
TEST(AnimComponentsTest, TemplatesSetEveryAnimatorField)
{
    engine::registerAnimComponents();
    engine::registerAnimComponents(); // a second call changes nothing
    // A stored controller must exist when the template is read.
    TempFolder root;
    std::filesystem::create_directories(root / "Anims");
    std::ofstream(root / "Anims" / "rider.anim") << "clip run\nkey 0 pos 0 0 0\n";
    engine::Resources::resetRoots();
    engine::Resources::addRoot(root.path());
    std::string error;
    auto scene = engine::SceneAsset::parse(R"(<scene>
      <object name="pizza">
        <component type="Animator" definition="clip a loop; key 0 pos 0 0 0" controller="Anims/rider" speed="2"/>
      </object>
    </scene>)",
                                           "fields.scene", error);
    engine::Resources::resetRoots();
    ASSERT_NE(scene, nullptr) << error;
    engine::Engine engine;
    scene->instantiateAll(engine.world());

    auto* animator = engine.world().find("pizza")->getComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->controllerPath(), "Anims/rider");
    EXPECT_EQ(animator->speed, 2.0f);
}

} // namespace
