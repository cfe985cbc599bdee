#include "support/EngineFixture.h"

#include "framework/Singleton.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

namespace {

class OneOnly : public qvo::Singleton<OneOnly> {};

using SingletonTest = EngineFixture;

// Catches a second instance taking over, staying alive, or clearing the
// first's registration when it goes; and listeners not told or not removed.
TEST_F(SingletonTest, TheFirstInstanceStaysRegistered)
{
    int told = 0;
    const auto token = OneOnly::addInstanceSet([&] { ++told; });
    engine::SceneObject& first = world().createObject("first");
    OneOnly* one = first.addComponent<OneOnly>();
    EXPECT_EQ(OneOnly::s_Instance(), one);
    EXPECT_EQ(told, 1);

    engine::Ref<engine::SceneObject> second(&world().createObject("second"));
    second->addComponent<OneOnly>();
    runFrames(1);
    EXPECT_FALSE(second.isAlive());
    EXPECT_EQ(OneOnly::s_Instance(), one);
    EXPECT_EQ(told, 1);

    OneOnly::removeInstanceSet(token);
    world().destroy(first);
    runFrames(1);
    EXPECT_FALSE(OneOnly::s_InstanceExists());
    world().createObject("third").addComponent<OneOnly>();
    EXPECT_TRUE(OneOnly::s_InstanceExists());
    EXPECT_EQ(told, 1);
    world().destroyAllExceptKept();
    runFrames(1);
}

} // namespace
