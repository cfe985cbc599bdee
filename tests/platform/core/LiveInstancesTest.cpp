#include "platform/core/LiveInstances.h"

#include "platform/anim/TweenManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

template <class T>
class LiveInstancesTest : public ::testing::Test {};

using CurrentKinds =
    ::testing::Types<engine::Engine, engine::World, engine::PhysicsWorld, engine::TweenManager, engine::AudioSystem>;
TYPED_TEST_SUITE(LiveInstancesTest, CurrentKinds);

// Catches current() handing back a freed instance when instances end out of
// the order they were made (a = new; a = new; a.reset()), or a survivor
// other than the newest one becoming current.
TYPED_TEST(LiveInstancesTest, CurrentIsTheNewestSurvivorWhateverTheOrderOfDeath)
{
    using T = TypeParam;
    T* const before = T::current();
    auto first = std::make_unique<T>();
    auto second = std::make_unique<T>();
    auto third = std::make_unique<T>();
    EXPECT_EQ(T::current(), third.get());

    second.reset();
    EXPECT_EQ(T::current(), third.get()) << "a middle one ended";
    third.reset();
    EXPECT_EQ(T::current(), first.get()) << "not the one made before the one that ended last";

    // A replaced instance ends after its replacement has been made.
    auto a = std::make_unique<T>();
    a = std::make_unique<T>();
    EXPECT_EQ(T::current(), a.get());
    a.reset();
    EXPECT_EQ(T::current(), first.get());

    first.reset();
    EXPECT_EQ(T::current(), before);
}

} // namespace
