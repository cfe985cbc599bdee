#include "support/EngineFixture.h"
#include "support/HookRecorder.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using engine::Component;
using engine::SceneObject;
using ::testing::ElementsAre;

class Marker : public Component {
public:
    int id = 0;
};

class SceneObjectTest : public EngineFixture {
protected:
    // root
    //   a
    //     b
    //       c
    //   twin (first)
    //   twin (second)
    SceneObjectTest()
        : root(world().createObject("root")),
          a(world().createObject("a", &root)),
          b(world().createObject("b", &a)),
          c(world().createObject("c", &b)),
          twin1(world().createObject("twin", &root)),
          twin2(world().createObject("twin", &root))
    {}

    std::vector<std::string> childNames(const SceneObject& parent) const
    {
        std::vector<std::string> names;
        for (const auto& child : parent.children())
            names.push_back(child->name());
        return names;
    }

    SceneObject& root;
    SceneObject& a;
    SceneObject& b;
    SceneObject& c;
    SceneObject& twin1;
    SceneObject& twin2;
};

// Catches children kept out of creation order or lookups that miss.
TEST_F(SceneObjectTest, ChildrenByIndexNameAndPath)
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
TEST_F(SceneObjectTest, FindByPath)
{
    const PathCase cases[] = {
        {"a/b/c", "c"},   {"a/b", "b"},   {"a", "a"},           {"", "root"},
        {"a/c", nullptr}, {"b", nullptr}, {"a/b/c/d", nullptr}, {"a/x/c", nullptr},
    };
    for (const PathCase& p : cases) {
        SCOPED_TRACE(p.path);
        SceneObject* found = root.find(p.path);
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
TEST_F(SceneObjectTest, SetParentMovesToTheEndOfTheNewParent)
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
TEST_F(SceneObjectTest, SetParentRefusesACycle)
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
TEST_F(SceneObjectTest, ActiveSelfAndActiveInHierarchy)
{
    const ActiveCase cases[] = {
        {"all active", true, true, true, true},   {"root off", false, true, true, false},
        {"middle off", true, false, true, false}, {"parent off", true, true, false, false},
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
TEST_F(SceneObjectTest, DeactivatingAParentDisablesTheSubtree)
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
TEST_F(SceneObjectTest, SetParentUnderAnInactiveParentDisables)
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
TEST_F(SceneObjectTest, ComponentsFoundByTypeOnTheObjectAndInChildren)
{
    const auto mark = [](SceneObject& object, int id) {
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
TEST_F(SceneObjectTest, AddComponentByRegisteredTypeName)
{
    engine::ComponentRegistry::add<HookRecorder>("SceneObjectTestRecorder");

    Component* added = c.addComponent("SceneObjectTestRecorder");
    EXPECT_EQ(c.addComponent("NoSuchComponent"), nullptr);
    runFrames(1);

    ASSERT_NE(added, nullptr);
    EXPECT_EQ(c.getComponent<HookRecorder>(), added);
    EXPECT_THAT(HookRecorder::logOf({"create", "start", "frame"}), ElementsAre("c:create", "c:start", "c:frame"));
}

// Catches a rename that does not show in lookups.
TEST_F(SceneObjectTest, RenamedObjectIsFoundByItsNewName)
{
    b.setName("renamed");
    EXPECT_EQ(root.find("a/renamed/c"), &c);
    EXPECT_EQ(root.find("a/b"), nullptr);
}

} // namespace

namespace {

// An interface a component can have beside Component.
class Clickable {
public:
    virtual ~Clickable() = default;
    virtual int clicks() const = 0;
};

class Button : public Marker, public Clickable {
public:
    int clicks() const override { return 7; }
};

// Many distinct component types, so that several (type, asked type) pairs
// land on the same place in the look-up's table.
template <int N>
class Numbered : public Component {};

template <int N>
class NumberedChild : public Numbered<N> {};

// Whether `object`'s first component is found as Numbered<N> and as
// NumberedChild<N> exactly when it is of type NumberedChild<N>, N == owner.
template <int N>
void expectNumberedAs(const SceneObject& object, int owner)
{
    Component* only = object.components().front().get();
    EXPECT_EQ(object.getComponent<Numbered<N>>(), N == owner ? dynamic_cast<Numbered<N>*>(only) : nullptr)
        << "as Numbered<" << N << ">";
    EXPECT_EQ(object.getComponent<NumberedChild<N>>(), N == owner ? dynamic_cast<NumberedChild<N>*>(only) : nullptr)
        << "as NumberedChild<" << N << ">";
}

template <int... N>
void expectNumbered(const SceneObject& object, int owner, std::integer_sequence<int, N...>)
{
    (expectNumberedAs<N>(object, owner), ...);
}

} // namespace

// Catches a remembered answer given for the wrong question: a component
// found as an unrelated type, or not found as its base or as an interface
// it also has (with the pointer moved to that part of the object), once the
// same question has been asked of another type. Each question is asked
// three times, so answers that come from memory are checked too.
TEST_F(SceneObjectTest, RepeatedLookUpsByTypeKeepTheirAnswers)
{
    Marker* marker = a.addComponent<Marker>();
    Button* button = b.addComponent<Button>();
    HookRecorder* recorder = c.addComponent<HookRecorder>();

    struct Case {
        const char* name;
        Component* found;
        Component* expected;
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Case cases[] = {
            {"marker as itself", a.getComponent<Marker>(), marker},
            {"marker as Component", a.getComponent<Component>(), marker},
            {"marker as Button", a.getComponent<Button>(), nullptr},
            {"marker as HookRecorder", a.getComponent<HookRecorder>(), nullptr},
            {"button as itself", b.getComponent<Button>(), button},
            {"button as its base Marker", b.getComponent<Marker>(), button},
            {"button as Component", b.getComponent<Component>(), button},
            {"button as HookRecorder", b.getComponent<HookRecorder>(), nullptr},
            {"recorder as itself", c.getComponent<HookRecorder>(), recorder},
            {"recorder as Marker", c.getComponent<Marker>(), nullptr},
            {"recorder as Button", c.getComponent<Button>(), nullptr},
        };
        for (const Case& test : cases)
            EXPECT_EQ(test.found, test.expected) << test.name;

        // The second base: the same object, reached at a different address.
        Clickable* clickable = b.getComponent<Clickable>();
        ASSERT_EQ(clickable, static_cast<Clickable*>(button));
        EXPECT_EQ(clickable->clicks(), 7);
        EXPECT_EQ(a.getComponent<Clickable>(), nullptr);
        EXPECT_EQ(c.getComponent<Clickable>(), nullptr);
        EXPECT_THAT(root.getComponentsInChildren<Clickable>(true), ElementsAre(static_cast<Clickable*>(button)));
        EXPECT_THAT(root.getComponentsInChildren<Marker>(true), ElementsAre(marker, button));
    }

    // A removed component stays unfound, though its type was found before.
    world().destroy(*button);
    EXPECT_EQ(b.getComponent<Button>(), nullptr);
    EXPECT_EQ(b.getComponent<Clickable>(), nullptr);
}

// Catches two pairs that share a place in the look-up's table answering
// each other's question: 16 types asked as 32 types, twice over.
TEST_F(SceneObjectTest, ManyTypesAskedAsManyTypesKeepTheirAnswers)
{
    constexpr auto numbers = std::make_integer_sequence<int, 16>{};
    std::vector<SceneObject*> objects;
    [&]<int... N>(std::integer_sequence<int, N...>)
    {
        ((objects.push_back(&world().createObject("numbered", &root)),
          objects.back()->addComponent<NumberedChild<N>>()),
         ...);
    }
    (numbers);
    for (int round = 0; round < 2; ++round) {
        for (int owner = 0; owner < 16; ++owner) {
            SCOPED_TRACE("object " + std::to_string(owner) + ", round " + std::to_string(round));
            expectNumbered(*objects[owner], owner, numbers);
        }
    }
}
