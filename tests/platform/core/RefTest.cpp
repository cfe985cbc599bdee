#include "support/EngineFixture.h"
#include "support/HookRecorder.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Ref.h"
#include "platform/core/World.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using engine::Component;
using engine::Ref;
using engine::SceneObject;
using ::testing::ElementsAre;

// Remembers an object and one of its components, as game code does, and
// notes every frame whether it still sees them.
class Watcher : public Component {
public:
    Ref<SceneObject> object;
    Ref<HookRecorder> component;
    std::vector<bool> objectSeen;
    std::vector<bool> componentSeen;

    void onFrame() override
    {
        objectSeen.push_back(static_cast<bool>(object));
        componentSeen.push_back(component.isAlive());
    }
};

class RefTest : public EngineFixture {
protected:
    RefTest()
    {
        watcher = world().createObject("watcher").addComponent<Watcher>();
        target = &recorded("target");
        watcher->object = target->sceneObject();
        watcher->component = target;
    }

    Watcher* watcher = nullptr;
    HookRecorder* target = nullptr;
};

// The required case: a component that remembers an object which is then
// destroyed must see it as absent (after the end of that frame, when the
// object really goes). Catches a dangling or recycled reference.
TEST_F(RefTest, RememberedObjectReadsAbsentOnceDestroyed)
{
    runFrames(1);
    world().destroy(target->sceneObject());
    runFrames(2);

    EXPECT_THAT(watcher->objectSeen, ElementsAre(true, true, false));
    EXPECT_THAT(watcher->componentSeen, ElementsAre(true, true, false));
    EXPECT_EQ(watcher->object.get(), nullptr);
    EXPECT_EQ(watcher->component.get(), nullptr);
}

// Catches a component reference that outlives its component when only the
// component (not its object) is destroyed.
TEST_F(RefTest, RememberedComponentReadsAbsentWhileItsObjectLives)
{
    runFrames(1);
    world().destroy(*target);
    runFrames(2);

    EXPECT_THAT(watcher->componentSeen, ElementsAre(true, true, false));
    EXPECT_THAT(watcher->objectSeen, ElementsAre(true, true, true));
}

// Catches references that stay alive after destroy-immediately, outside or
// inside a hook (where the engine keeps the memory until the walk ends).
TEST_F(RefTest, DestroyedImmediatelyReadsAbsentAtOnce)
{
    HookRecorder& other = recorded("other");
    const Ref<SceneObject> otherObject(other.sceneObject());
    world().destroyImmediate(other.sceneObject());
    EXPECT_FALSE(otherObject);

    runFrames(1);
    std::optional<bool> objectAfter;
    std::optional<bool> componentAfter;
    std::optional<bool> selfAfter;
    watcher->sceneObject().addComponent<HookRecorder>()->on("frame", [&](HookRecorder& self) {
        self.on("frame", nullptr);
        self.world().destroyImmediate(*watcher->object);
        objectAfter = static_cast<bool>(watcher->object);
        componentAfter = static_cast<bool>(watcher->component);
        const Ref<HookRecorder> me(self);
        self.world().destroyImmediate(self);
        selfAfter = static_cast<bool>(me);
    });
    runFrames(2);

    EXPECT_EQ(objectAfter, false);
    EXPECT_EQ(componentAfter, false);
    EXPECT_EQ(selfAfter, false);
}

// Catches a handle that resolves to a new object reusing the old one's slot.
TEST_F(RefTest, ReusedSlotDoesNotRevive)
{
    SceneObject& old = world().createObject("old");
    const Ref<SceneObject> oldRef(old);
    world().destroyImmediate(old);

    SceneObject& reused = world().createObject("new");
    ASSERT_EQ(reused.handle().index, oldRef.handle().index) << "the slot was not reused; the case is not exercised";
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(Ref<SceneObject>(reused).get(), &reused);
    EXPECT_FALSE(oldRef == Ref<SceneObject>(reused));
}

// Catches a child's references surviving the destruction of its parent.
TEST_F(RefTest, ChildOfADestroyedObjectReadsAbsent)
{
    HookRecorder& child = recorded("child", &target->sceneObject());
    const Ref<SceneObject> childObject(child.sceneObject());
    const Ref<HookRecorder> childComponent(child);
    world().destroy(target->sceneObject());
    EXPECT_TRUE(childObject) << "deferred destruction keeps references valid until the end of the frame";

    runFrames(1);
    EXPECT_FALSE(childObject);
    EXPECT_FALSE(childComponent);
}

// Catches references that outlive the whole world they pointed into.
TEST(RefWorldTest, ReferencesIntoAnEndedEngineReadAbsent)
{
    Ref<SceneObject> object;
    Ref<HookRecorder> component;
    {
        engine::Engine scoped;
        SceneObject& made = scoped.world().createObject("made");
        object = made;
        component = made.addComponent<HookRecorder>();
        ASSERT_TRUE(object);
        ASSERT_TRUE(component);
    }
    EXPECT_FALSE(object);
    EXPECT_FALSE(component);
}

// Catches a null or reset reference that reads present, and a widened
// reference that loses its target.
TEST_F(RefTest, NullResetAndWidenedReferences)
{
    EXPECT_FALSE(Ref<SceneObject>());
    EXPECT_FALSE(Ref<SceneObject>(nullptr));
    EXPECT_FALSE(Ref<SceneObject>(static_cast<SceneObject*>(nullptr)));
    EXPECT_TRUE(Ref<SceneObject>() == Ref<SceneObject>(nullptr));

    const Ref<Component> widened = Ref<HookRecorder>(target);
    EXPECT_EQ(widened.get(), static_cast<Component*>(target));
    EXPECT_TRUE(widened == Ref<Component>(target));

    Ref<HookRecorder> reset(target);
    reset.reset();
    EXPECT_FALSE(reset);
    EXPECT_TRUE(watcher->component) << "resetting one reference leaves the others";
}

} // namespace
