#include "support/EngineFixture.h"
#include "support/HookRecorder.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Component;
using engine::GameObject;
using ::testing::ElementsAre;

class Marker : public Component {
public:
    int id = 0;
};

class GameObjectTest : public EngineFixture {
protected:
    // root
    //   a
    //     b
    //       c
    //   twin (first)
    //   twin (second)
    GameObjectTest()
        : root(world().createObject("root")), a(world().createObject("a", &root)),
          b(world().createObject("b", &a)), c(world().createObject("c", &b)),
          twin1(world().createObject("twin", &root)), twin2(world().createObject("twin", &root))
    {
    }

    std::vector<std::string> childNames(const GameObject& parent) const
    {
        std::vector<std::string> names;
        for (const auto& child : parent.children())
            names.push_back(child->name());
        return names;
    }

    GameObject& root;
    GameObject& a;
    GameObject& b;
    GameObject& c;
    GameObject& twin1;
    GameObject& twin2;
};

// Catches children kept out of creation order or lookups that miss.
TEST_F(GameObjectTest, ChildrenByIndexNameAndPath)
{
    EXPECT_THAT(childNames(root), ElementsAre("a", "twin", "twin"));
    EXPECT_EQ(root.childCount(), 3u);
    EXPECT_EQ(root.child(0), &a);
    EXPECT_EQ(root.child(2), &twin2);
    EXPECT_EQ(root.child(3), nullptr);
    EXPECT_EQ(root.findChild("twin"), &twin1) << "the first child of that name";
    EXPECT_EQ(root.findChild("c"), nullptr) << "findChild looks at direct children only";
    EXPECT_EQ(twin2.siblingIndex(), 2u);
    EXPECT_EQ(root.siblingIndex(), 0u);
    EXPECT_EQ(c.parent(), &b);
    EXPECT_EQ(root.parent(), nullptr);
}

struct PathCase {
    const char* path;
    const char* expected; // nullptr: not found
};

// Catches path lookups that stop early, skip a level, or accept a wrong name.
TEST_F(GameObjectTest, FindByPath)
{
    const PathCase cases[] = {
        {"a/b/c", "c"}, {"a/b", "b"}, {"a", "a"}, {"", "root"},
        {"a/c", nullptr}, {"b", nullptr}, {"a/b/c/d", nullptr}, {"a/x/c", nullptr},
    };
    for (const PathCase& p : cases) {
        SCOPED_TRACE(p.path);
        GameObject* found = root.find(p.path);
        if (!p.expected) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->name(), p.expected);
        }
    }
    EXPECT_EQ(root.find("a/b/c"), &c);
    EXPECT_EQ(world().find("root/a/b/c"), &c);
}

// Catches re-parenting that inserts in the wrong place or loses the object.
TEST_F(GameObjectTest, SetParentMovesToTheEndOfTheNewParent)
{
    c.setParent(&root);
    EXPECT_THAT(childNames(root), ElementsAre("a", "twin", "twin", "c"));
    EXPECT_TRUE(b.children().empty());
    EXPECT_EQ(c.parent(), &root);

    a.setParent(nullptr);
    EXPECT_EQ(a.parent(), nullptr);
    ASSERT_EQ(world().roots().size(), 2u);
    EXPECT_EQ(world().roots()[1].get(), &a);
    EXPECT_EQ(a.siblingIndex(), 1u);
    EXPECT_EQ(world().objectCount(), 6u);
}

// Catches a cycle in the tree: an object put under itself or its own child.
TEST_F(GameObjectTest, SetParentRefusesACycle)
{
    std::vector<engine::LogLevel> levels;
    const std::size_t hook = engine::Log::subscribe(
        [&](engine::LogLevel level, const std::string&, const std::string&) { levels.push_back(level); });

    a.setParent(&c);
    a.setParent(&a);
    engine::Log::unsubscribe(hook);

    EXPECT_EQ(a.parent(), &root);
    EXPECT_EQ(c.parent(), &b);
    EXPECT_THAT(levels, ElementsAre(engine::LogLevel::Error, engine::LogLevel::Error));
    EXPECT_TRUE(c.isDescendantOf(root));
    EXPECT_FALSE(root.isDescendantOf(c));
}

struct ActiveCase {
    const char* name;
    bool rootActive;
    bool aActive;
    bool bActive;
    bool cActiveInHierarchy;
};

// Catches activeInHierarchy that ignores an inactive ancestor, or activeSelf
// that follows the parent.
TEST_F(GameObjectTest, ActiveSelfAndActiveInHierarchy)
{
    const ActiveCase cases[] = {
        {"all active", true, true, true, true},
        {"root off", false, true, true, false},
        {"middle off", true, false, true, false},
        {"parent off", true, true, false, false},
        {"two off", false, true, false, false},
    };
    for (const ActiveCase& k : cases) {
        SCOPED_TRACE(k.name);
        root.setActive(k.rootActive);
        a.setActive(k.aActive);
        b.setActive(k.bActive);
        EXPECT_TRUE(c.activeSelf());
        EXPECT_EQ(c.activeInHierarchy(), k.cActiveInHierarchy);
        EXPECT_EQ(a.activeSelf(), k.aActive);
        EXPECT_EQ(a.activeInHierarchy(), k.rootActive && k.aActive);
    }
}

// Catches a deactivated parent that leaves its children's components taking
// hooks, and an inactive child woken when only its parent comes back.
TEST_F(GameObjectTest, DeactivatingAParentDisablesTheSubtree)
{
    a.addComponent<HookRecorder>();
    b.addComponent<HookRecorder>();
    c.addComponent<HookRecorder>();
    c.setActive(false);
    runFrames(1);
    HookRecorder::log().clear();

    a.setActive(false);
    runFrames(1);
    EXPECT_THAT(HookRecorder::log(), ElementsAre("a:disable", "b:disable"));

    HookRecorder::log().clear();
    a.setActive(true);
    EXPECT_THAT(HookRecorder::log(), ElementsAre("a:enable", "b:enable"));
    EXPECT_FALSE(c.activeInHierarchy());
}

// Catches re-parenting that does not settle activity: moving under an
// inactive parent must disable, moving out must enable.
TEST_F(GameObjectTest, SetParentUnderAnInactiveParentDisables)
{
    twin1.setActive(false);
    c.addComponent<HookRecorder>();
    runFrames(1);
    HookRecorder::log().clear();

    c.setParent(&twin1);
    EXPECT_FALSE(c.activeInHierarchy());
    c.setParent(&root);
    EXPECT_TRUE(c.activeInHierarchy());

    EXPECT_THAT(HookRecorder::log(), ElementsAre("c:disable", "c:enable"));
}

// Catches component lookups that return the wrong type, skip the object
// itself, visit children out of depth-first order, or see inactive objects
// when not asked to.
TEST_F(GameObjectTest, ComponentsFoundByTypeOnTheObjectAndInChildren)
{
    const auto mark = [](GameObject& object, int id) {
        Marker* marker = object.addComponent<Marker>();
        marker->id = id;
        return marker;
    };
    mark(b, 2);
    mark(c, 3);
    mark(twin1, 4);
    mark(twin2, 5);
    HookRecorder* recorder = a.addComponent<HookRecorder>();
    b.setActive(false);

    EXPECT_EQ(a.getComponent<HookRecorder>(), recorder);
    EXPECT_EQ(a.getComponent<Marker>(), nullptr);
    EXPECT_EQ(a.getComponent<Component>(), recorder) << "a base type finds a derived component";
    EXPECT_EQ(recorder->getComponent<HookRecorder>(), recorder);

    const auto ids = [](const std::vector<Marker*>& markers) {
        std::vector<int> out;
        for (const Marker* m : markers)
            out.push_back(m->id);
        return out;
    };
    EXPECT_THAT(ids(root.getComponentsInChildren<Marker>()), ElementsAre(4, 5));
    EXPECT_THAT(ids(root.getComponentsInChildren<Marker>(true)), ElementsAre(2, 3, 4, 5));
    EXPECT_EQ(root.getComponentInChildren<Marker>()->id, 4);
    EXPECT_EQ(root.getComponentInChildren<Marker>(true)->id, 2);
    EXPECT_EQ(b.getComponentInChildren<Marker>(), nullptr) << "an inactive object is skipped, itself included";
    EXPECT_EQ(b.getComponentInChildren<Marker>(true)->id, 2);
    EXPECT_EQ(c.getComponentInParent<HookRecorder>(), recorder);
    EXPECT_EQ(c.getComponentInParent<Marker>()->id, 3) << "the object itself comes first";
    EXPECT_EQ(root.getComponentInParent<Marker>(), nullptr);
}

// Catches a component added by type name that is not created, gets no hooks
// (its hook mask was lost), or an unknown name that is not refused.
TEST_F(GameObjectTest, AddComponentByRegisteredTypeName)
{
    engine::ComponentRegistry::add<HookRecorder>("GameObjectTestRecorder");

    Component* added = c.addComponent("GameObjectTestRecorder");
    EXPECT_EQ(c.addComponent("NoSuchComponent"), nullptr);
    runFrames(1);

    ASSERT_NE(added, nullptr);
    EXPECT_EQ(c.getComponent<HookRecorder>(), added);
    EXPECT_THAT(HookRecorder::logOf({"create", "start", "frame"}), ElementsAre("c:create", "c:start", "c:frame"));
}

// Catches a rename that does not show in lookups.
TEST_F(GameObjectTest, RenamedObjectIsFoundByItsNewName)
{
    b.setName("renamed");
    EXPECT_EQ(root.find("a/renamed/c"), &c);
    EXPECT_EQ(root.find("a/b"), nullptr);
}

} // namespace
