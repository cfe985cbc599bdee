/*
 * Turns small XML templates into objects in a real engine world and checks the tree, poses,
 * component fields, references, creation hooks and error texts that result. A probe component
 * registered once per process receives the attributes, and its creation hook notes what was
 * already set when it ran. Outer templates are mostly parsed from a string, while nested ones are
 * written as files into a temporary folder that is registered as a resource root. Failures show up
 * in two ways: Template::parse returns null and fills an error string, while Resources::load
 * returns null and the message is caught through a log subscription.
 */
#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Templates store an enum as its number, so the order counts here: mode="2" has to come out as
// Fly.
enum class Mode { Walk, Run, Fly };

// A component with a field of every kind a template can store. Its
// creation hook records what it could see at that moment.
class TemplateProbe : public engine::Component {
public:
    // The defaults differ from the values StoresFieldsOfEveryKind writes, so a field that the
    // template failed to set shows up as a wrong value there.
    bool flag = false;
    int number = 0;
    Mode mode = Mode::Walk;
    float amount = 0.0f;
    std::string label;
    glm::vec2 v2{0.0f};
    glm::vec3 v3{0.0f};
    glm::vec4 colour{0.0f};
    // Written in a template as an object path. A reference to a component takes the path of the
    // object holding it and picks the component of that type there.
    engine::Ref<engine::SceneObject> target;
    engine::Ref<TemplateProbe> peer;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<glm::vec3> points;
    std::vector<std::string> names;
    std::vector<engine::Ref<engine::SceneObject>> targets;
    std::vector<engine::Ref<TemplateProbe>> peers;
    // Registered through setSize instead of a member pointer, so this value arrives only if the
    // setter form of a field works.
    glm::vec3 size{0.0f};
    void setSize(const glm::vec3& value) { size = value; }

    // Snapshots taken by onCreate. The -1 defaults keep "the hook has not run" and "there was no
    // peer" apart from a number still at its own default of 0.
    int createCount = 0;
    int numberAtCreate = -1;
    int peerNumberAtCreate = -1;
    bool hadTargetAtCreate = false;

    // Reads the peer's number through the reference, so the result depends on another object's
    // fields as well as its own. If hooks ran while objects were still being filled,
    // peerNumberAtCreate would hold -1 for an unresolved peer or 0 for one whose number was not
    // yet set.
    void onCreate() override
    {
        ++createCount;
        numberAtCreate = number;
        peerNumberAtCreate = peer ? peer->number : -1;
        hadTargetAtCreate = static_cast<bool>(target);
    }
};

// Both fixtures reach this through SetUpTestSuite, so it can run more than once in a process; the
// static local makes the registration happen the first time only. It has to come before any parse,
// because component types and field names are checked while parsing.
void registerProbe()
{
    static const bool registered = [] {
        // Each string is the attribute name used in the template texts below, and it also appears
        // in the expected error messages, so renaming one means changing both.
        engine::ComponentRegistry::add<TemplateProbe>("TemplateProbe")
            .field("flag", &TemplateProbe::flag)
            .field("number", &TemplateProbe::number)
            .field("mode", &TemplateProbe::mode)
            .field("amount", &TemplateProbe::amount)
            .field("label", &TemplateProbe::label)
            .field("v2", &TemplateProbe::v2)
            .field("v3", &TemplateProbe::v3)
            .field("colour", &TemplateProbe::colour)
            .field("target", &TemplateProbe::target)
            .field("peer", &TemplateProbe::peer)
            .field("ints", &TemplateProbe::ints)
            .field("floats", &TemplateProbe::floats)
            .field("points", &TemplateProbe::points)
            .field("names", &TemplateProbe::names)
            .field("targets", &TemplateProbe::targets)
            .field("peers", &TemplateProbe::peers)
            .setter("size", &TemplateProbe::setSize);
        return true;
    }();
    (void)registered;
}

// Compares with a tolerance because rotations go through sines, cosines and products of floats,
// which leave tiny remainders where the exact answer would be 0 or 1.
void expectNear(const glm::vec3& actual, const glm::vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// A running engine and a fresh resource root for nested templates.
class TemplateTest : public ::testing::Test {
protected:
    // Inherited by MalformedTemplateTest, whose cases name TemplateProbe too.
    static void SetUpTestSuite() { registerProbe(); }

    // The roots are static state shared by the tests of a process, while root_ is new for each
    // fixture, so the list is reset before this test's folder is added.
    void SetUp() override
    {
        engine::Resources::resetRoots();
        engine::Resources::addRoot(root_.path());
    }

    // Takes the folder off the list while root_ still exists, so a later test cannot look up
    // resources in this one's folder.
    void TearDown() override { engine::Resources::resetRoots(); }

    // Takes the path as an instance element would give it, without the extension:
    // "Prefabs/t/wheel" becomes Prefabs/t/wheel.template below the root.
    void writeTemplate(const std::string& path, const std::string& text)
    {
        const fs::path file = root_ / (path + ".template");
        // An output stream does not create missing folders; without this the write would fail
        // silently and the template would later be reported as not found.
        fs::create_directories(file.parent_path());
        // Binary mode keeps the newlines as given. The stream is a temporary, so the file is
        // flushed and closed by the end of this statement and can be loaded straight after.
        std::ofstream(file, std::ios::binary) << text;
    }

    // For texts that are expected to parse. The check here cannot be a fatal one, since those need
    // a function returning void, so null can still be returned and callers assert on the result
    // before using it.
    std::shared_ptr<engine::Template> parse(const std::string& text)
    {
        std::string error;
        auto parsed = engine::Template::parse(text, "test.template", error);
        EXPECT_NE(parsed, nullptr) << error;
        return parsed;
    }

    engine::World& world() { return engine_.world(); }

    // New for each test, so the world starts empty and object counts can be compared with exact
    // numbers.
    engine::Engine engine_;
    TempFolder root_;
};

// Catches a wrong tree shape, child order, lost pose attributes, the
// inactive flag or the component enabled flag not being applied.
TEST_F(TemplateTest, InstantiatesTreeWithPosesAndComponents)
{
    // The numbers of a vector may be split by spaces or by commas with spaces, and both forms are
    // used here. The two children of root are written arm first, then leg, which is the order
    // expected back.
    auto parsed = parse(R"(<template>
  <object name="root" position="1 2 3" rotation="0 90 0" scale="2 2 2">
    <component type="TemplateProbe" enabled="false"/>
    <object name="arm" position="0 0 1">
      <object name="hand" position="0 1 0" active="false"/>
    </object>
    <object name="leg" scale="1, 0.5, 1"/>
  </object>
</template>)");
    ASSERT_NE(parsed, nullptr);
    // Called without a pose, so the root keeps the position, rotation and scale of the text.
    engine::SceneObject* root = parsed->instantiate(world());
    ASSERT_NE(root, nullptr);

    EXPECT_EQ(root->name(), "root");
    ASSERT_EQ(root->childCount(), 2u);
    EXPECT_EQ(root->child(0)->name(), "arm");
    EXPECT_EQ(root->child(1)->name(), "leg");
    // A path given to find() starts below the object it is called on, so it leaves out "root".
    // References inside a template do begin with the top object's name.
    engine::SceneObject* hand = root->find("arm/hand");
    ASSERT_NE(hand, nullptr);
    // root, arm, hand and leg; an extra holder object or a child built twice would change the
    // count.
    EXPECT_EQ(world().objectCount(), 4u);

    expectNear(root->transform().localPosition(), {1, 2, 3});
    expectNear(root->transform().localScale(), {2, 2, 2});
    // Forward turned by +90 degrees about y, scaled by 2, from the root.
    expectNear(root->find("arm")->transform().position(), {3, 2, 3});
    // The local scale is as written, not multiplied by the root's scale of 2.
    expectNear(root->find("leg")->transform().localScale(), {1, 0.5f, 1});
    // Only hand itself is switched off, so it is inactive by both measures while arm above it
    // stays active.
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_FALSE(hand->activeInHierarchy());
    EXPECT_TRUE(root->find("arm")->activeInHierarchy());

    auto* probe = root->getComponent<TemplateProbe>();
    ASSERT_NE(probe, nullptr);
    // The enabled attribute belongs to components in general; it is not among the fields
    // registered for the probe.
    EXPECT_FALSE(probe->enabled());
    EXPECT_EQ(probe->createCount, 1) << "a disabled component is still created";
}

// Catches any field kind that is parsed or applied wrongly, including the
// setter form, enum conversion, list separators and untrimmed strings.
TEST_F(TemplateTest, StoresFieldsOfEveryKind)
{
    // The values are picked to trip a careless parser: a negative and an explicitly positive
    // integer, an exponent, a string with outer spaces and both separator characters, and lists
    // whose entries contain spaces themselves.
    auto parsed = parse(R"(<template>
  <object name="root">
    <component type="TemplateProbe" flag="true" number="-12" mode="2" amount="-1e-3" label="  a, b; c  "
        v2="1 2" v3="1,2,3" colour="0.1 0.2 0.3 0.4" ints="1; 2; +3" floats="0.5;-2"
        points="0 0 1; 0 0 2" names="x; y z; w" size="4 5 6"/>
  </object>
</template>)");
    ASSERT_NE(parsed, nullptr);
    auto* probe = parsed->instantiate(world())->getComponent<TemplateProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->number, -12);
    EXPECT_EQ(probe->mode, Mode::Fly);
    EXPECT_FLOAT_EQ(probe->amount, -1e-3f);
    // A single string is taken exactly as written; neither the spaces at its ends nor the comma
    // and semicolon inside have a meaning.
    EXPECT_EQ(probe->label, "  a, b; c  ");
    EXPECT_EQ(probe->v2, glm::vec2(1, 2));
    EXPECT_EQ(probe->v3, glm::vec3(1, 2, 3));
    EXPECT_EQ(probe->colour, glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(probe->ints, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(probe->floats, (std::vector<float>{0.5f, -2.0f}));
    // Semicolons split the list into entries first, and then the spaces split each entry into its
    // three numbers, so "0 0 1; 0 0 2" gives two points and not six values.
    EXPECT_EQ(probe->points, (std::vector<glm::vec3>{{0, 0, 1}, {0, 0, 2}}));
    // In a list, by contrast, spaces around an entry are dropped while those inside it stay: "x; y
    // z; w" gives three names, the middle one "y z".
    EXPECT_EQ(probe->names, (std::vector<std::string>{"x", "y z", "w"}));
    EXPECT_EQ(probe->size, glm::vec3(4, 5, 6));
}

// A type of its own, because registering again replaces what the shared registry holds for it, and
// the other tests rely on the field list of TemplateProbe staying as it is.
class ReRegisteredProbe : public engine::Component {
public:
    int number = 0;
    int other = 0;
};

// Catches a template parsed before its component type was registered again
// (a second registration listing more fields) setting the wrong field, or
// reading freed field records.
TEST_F(TemplateTest, SurvivesItsComponentTypeBeingRegisteredAgain)
{
    // At the time of the parse, number is the first and only field on record.
    engine::ComponentRegistry::add<ReRegisteredProbe>("ReRegisteredProbe").field("number", &ReRegisteredProbe::number);
    auto parsed =
        parse(R"(<template><object name="root"><component type="ReRegisteredProbe" number="7"/></object></template>)");
    ASSERT_NE(parsed, nullptr);
    // The second registration puts other in front, which moves number from first to second place.
    // A template that remembered the place instead of the field would now write 7 into other.
    engine::ComponentRegistry::add<ReRegisteredProbe>("ReRegisteredProbe")
        .field("other", &ReRegisteredProbe::other)
        .field("number", &ReRegisteredProbe::number);
    auto* probe = parsed->instantiate(world())->getComponent<ReRegisteredProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->number, 7);
    // Still at its default, which shows that the 7 went to number alone and did not land here.
    EXPECT_EQ(probe->other, 0);
}

// Catches references left pointing at the template's first copy (two
// instances sharing objects) or resolved to the wrong node.
TEST_F(TemplateTest, ReferencesPointIntoTheirOwnCopy)
{
    // Covers the forms a reference can take: a path from the top object's name, "." for the object
    // holding the component, and an empty list entry for no object. The list "root/a; ; ."
    // therefore has three entries: a, null and root itself.
    auto parsed = parse(R"(<template>
  <object name="root">
    <component type="TemplateProbe" target="root/a" peer="root/b"
        targets="root/a; ; ." peers="root/b; root/a"/>
    <object name="a"/>
    <object name="b">
      <component type="TemplateProbe" number="9" target="."/>
    </object>
  </object>
</template>)");
    ASSERT_NE(parsed, nullptr);
    // Both copies live in one world and their objects have the same names, so only comparing
    // pointers can tell whether a reference stayed within its copy.
    engine::SceneObject* first = parsed->instantiate(world());
    engine::SceneObject* second = parsed->instantiate(world());
    for (engine::SceneObject* copy : {first, second}) {
        SCOPED_TRACE(copy == first ? "first copy" : "second copy");
        auto* probe = copy->getComponent<TemplateProbe>();
        auto* bProbe = copy->find("b")->getComponent<TemplateProbe>();
        EXPECT_EQ(probe->target.get(), copy->find("a"));
        EXPECT_EQ(probe->peer.get(), bProbe);
        ASSERT_EQ(probe->targets.size(), 3u);
        EXPECT_EQ(probe->targets[0].get(), copy->find("a"));
        // The empty entry keeps its place as a null reference; dropping it would shift the later
        // entries down by one.
        EXPECT_EQ(probe->targets[1].get(), nullptr);
        EXPECT_EQ(probe->targets[2].get(), copy);
        ASSERT_EQ(probe->peers.size(), 2u);
        EXPECT_EQ(probe->peers[0].get(), bProbe);
        // A path to an existing object that lacks the wanted component is accepted and gives null.
        // That differs from a path naming no object at all, which makes the parse fail.
        EXPECT_EQ(probe->peers[1].get(), nullptr) << "object a has no probe";
        EXPECT_EQ(bProbe->target.get(), copy->find("b"));
    }
    EXPECT_NE(first->getComponent<TemplateProbe>()->target.get(), second->getComponent<TemplateProbe>()->target.get());
}

// Catches a reference resolved to a later object of the same name than a
// walk in order finds, or to one of that name under another parent, and a
// renamed instance answering to its old name; with many references, each
// found by its own path.
TEST_F(TemplateTest, ReferencesFindTheFirstObjectOfTheirPath)
{
    // Its top object is called plain, but the instance below renames it to moved, so the outer
    // references have to use the new name.
    writeTemplate("Prefabs/t/plain", "<template>\n  <object name=\"plain\"/>\n</template>\n");
    // Three objects are called twin. The one under other comes first in the text but has another
    // parent, and the two directly under root share a path. So root/twin/leaf has to skip the
    // first by its parent and then choose between the remaining two by order.
    std::string text = "<template>\n  <object name=\"root\">\n"
                       "    <component type=\"TemplateProbe\" target=\"root/twin/leaf\" peer=\"root/moved\""
                       " targets=\"root/other/twin; root/moved\"/>\n"
                       "    <object name=\"other\"><object name=\"twin\"/></object>\n"
                       "    <object name=\"twin\"><object name=\"leaf\"/></object>\n"
                       "    <object name=\"twin\"><object name=\"leaf\"/></object>\n"
                       "    <instance template=\"Prefabs/t/plain\" name=\"moved\"/>\n"
                       "    <object name=\"many\">\n";
    // Enough entries that references get mixed up if lookups by path collide or depend on how many
    // there are.
    constexpr int many = 2000;
    // Each entry refers to its mirror image: n0 to n1999, n1 to n1998 and so on. The first half
    // thus points forward to objects that come later in the text and the second half backward.
    for (int i = 0; i < many; ++i)
        text += "      <object name=\"n" + std::to_string(i) +
                "\"><component type=\"TemplateProbe\" target=\"root/many/n" + std::to_string(many - 1 - i) +
                "\"/></object>\n";
    text += "    </object>\n  </object>\n</template>\n";
    auto parsed = parse(text);
    ASSERT_NE(parsed, nullptr);
    engine::SceneObject* copy = parsed->instantiate(world());
    auto* probe = copy->getComponent<TemplateProbe>();
    // Goes by child index because find() by name could not show which twin was taken: child 0 is
    // other, child 1 the first twin, child 2 the second.
    EXPECT_EQ(probe->target.get(), copy->child(1)->child(0)) << "the first twin's leaf";
    EXPECT_EQ(probe->peer.get(), nullptr) << "the plain template has no probe";
    ASSERT_EQ(probe->targets.size(), 2u);
    EXPECT_EQ(probe->targets[0].get(), copy->find("other/twin"));
    // The same renamed object that gave a null peer above; as an object reference it resolves, so
    // the null came from the missing component and not from a failed lookup.
    EXPECT_EQ(probe->targets[1].get(), copy->find("moved"));
    engine::SceneObject* list = copy->find("many");
    ASSERT_NE(list, nullptr);
    // Samples eleven entries, 0, 199, 398 and so on up to 1990, instead of checking all 2000.
    for (int i = 0; i < many; i += 199) {
        SCOPED_TRACE(i);
        auto* at = list->child(static_cast<std::size_t>(i))->getComponent<TemplateProbe>();
        EXPECT_EQ(at->target.get(), list->child(static_cast<std::size_t>(many - 1 - i)));
    }

    // The instance is known by its new name only.
    const std::size_t oldName = text.find("root/moved\"");
    // The search text includes the closing quote but the replaced length does not, so the quote
    // stays. The first match is the peer attribute; the targets list and the instance keep the
    // name moved, leaving exactly one reference that names nothing.
    text.replace(oldName, std::string("root/moved").size(), "root/plain");
    std::string error;
    // The nested file still calls its object plain, but beneath root it goes by moved, so the old
    // name must not be found.
    EXPECT_EQ(engine::Template::parse(text, "renamed.template", error), nullptr);
    EXPECT_NE(error.find("reference 'root/plain' names no object"), std::string::npos) << error;
}

// Catches nested templates whose own references are not shifted to their
// place in the outer template, a renamed instance that references cannot
// find, or instance attributes not replacing the nested top object's.
TEST_F(TemplateTest, NestedInstancesKeepTheirReferencesAndTakeOverrides)
{
    // The reference is written with the nested file's own top name, wheel. It has to go on working
    // when an instance gives that object another name.
    writeTemplate("Prefabs/t/wheel", R"(<template>
  <object name="wheel" scale="3 3 3">
    <component type="TemplateProbe" number="5" target="wheel/hub"/>
    <object name="hub"/>
  </object>
</template>)");
    // References written here use the names given by the instances, so the path is car/back/hub
    // and not car/wheel/hub. Both instances set a position, but only back sets a scale, which
    // shows that each attribute is replaced on its own.
    auto parsed = parse(R"(<template>
  <object name="car">
    <component type="TemplateProbe" target="car/back/hub" peer="car/front"/>
    <instance template="Prefabs/t/wheel" name="front" position="1 0 0"/>
    <instance template="Prefabs/t/wheel" name="back" position="-1 0 0" scale="1 1 1"/>
    <object name="after"/>
  </object>
</template>)");
    ASSERT_NE(parsed, nullptr);
    engine::SceneObject* car = parsed->instantiate(world());
    // Each instance takes its place among the children where it was written, so after stays last.
    ASSERT_EQ(car->childCount(), 3u);
    EXPECT_EQ(car->child(0)->name(), "front");
    EXPECT_EQ(car->child(1)->name(), "back");
    EXPECT_EQ(car->child(2)->name(), "after");
    engine::SceneObject* front = car->find("front");
    engine::SceneObject* back = car->find("back");
    expectNear(front->transform().localPosition(), {1, 0, 0});
    // front gives no scale, so the 3 from the nested file remains.
    expectNear(front->transform().localScale(), {3, 3, 3});
    expectNear(back->transform().localScale(), {1, 1, 1});

    // Both instances come from one file and one reference text; each has to end up at the hub
    // beneath itself.
    EXPECT_EQ(front->getComponent<TemplateProbe>()->target.get(), car->find("front/hub"));
    EXPECT_EQ(back->getComponent<TemplateProbe>()->target.get(), car->find("back/hub"));
    auto* carProbe = car->getComponent<TemplateProbe>();
    EXPECT_EQ(carProbe->target.get(), car->find("back/hub"));
    // A component reference across an instance border: the path names the renamed top object, and
    // the probe found there came from the nested file.
    EXPECT_EQ(carProbe->peer.get(), front->getComponent<TemplateProbe>());
}

// Catches the given pose applied as a local pose under a parent, or the
// template's own root pose winning over it.
TEST_F(TemplateTest, InstantiatesAtAWorldPositionAndRotation)
{
    // The root's own position and 45 degree turn are there to be replaced; if either showed
    // through, the checks below would give other numbers.
    auto parsed = parse(R"(<template>
  <object name="root" position="5 5 5" rotation="0 45 0">
    <object name="arm" position="0 0 1"/>
  </object>
</template>)");
    ASSERT_NE(parsed, nullptr);
    engine::SceneObject& holder = world().createObject("holder");
    // Moves the parent off the origin so that world and local positions differ and mixing them up
    // is noticed.
    holder.transform().setPosition({10, 0, 0});
    const glm::quat turn = engine::Transform::quatFromEuler({0, 90, 0});

    engine::SceneObject* placed = parsed->instantiate(world(), {1, 2, 3}, turn, &holder);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->parent(), &holder);
    expectNear(placed->transform().position(), {1, 2, 3});
    // The world x of 1 under a parent at x 10 gives a local x of 1 - 10 = -9.
    expectNear(placed->transform().localPosition(), {-9, 2, 3});
    // Forward is +z, and a 90 degree turn about y takes it to +x.
    expectNear(placed->transform().forward(), {1, 0, 0});
    // arm sits 1 ahead of the root on its local z axis. After the turn that is 1 along x, so {1,
    // 2, 3} becomes {2, 2, 3}.
    expectNear(placed->find("arm")->transform().position(), {2, 2, 3});
}

// Catches creation hooks that run while fields (their own or another
// object's) are still unset, or that run more than once.
TEST_F(TemplateTest, CreationHooksRunAfterAllFieldsAreSet)
{
    // late comes after the component that refers to it, so building the tree strictly in order and
    // running each hook at once would let the first hook see an unfinished peer.
    auto parsed = parse(R"(<template>
  <object name="root">
    <component type="TemplateProbe" number="1" peer="root/late" target="root/late"/>
    <object name="late">
      <component type="TemplateProbe" number="7"/>
    </object>
  </object>
</template>)");
    ASSERT_NE(parsed, nullptr);
    engine::SceneObject* root = parsed->instantiate(world());
    auto* probe = root->getComponent<TemplateProbe>();
    EXPECT_EQ(probe->createCount, 1);
    EXPECT_EQ(probe->numberAtCreate, 1);
    // A 0 here would mean the peer was found before its number was set, and -1 that the reference
    // was not resolved yet.
    EXPECT_EQ(probe->peerNumberAtCreate, 7);
    EXPECT_TRUE(probe->hadTargetAtCreate);
    EXPECT_EQ(root->find("late")->getComponent<TemplateProbe>()->createCount, 1);
}

// Catches components of an inactive object in a template being created at
// instantiation instead of at their object's first activation.
TEST_F(TemplateTest, InactiveObjectsAreCreatedAtFirstActivation)
{
    // inner is not marked inactive itself; it is held back only by its parent.
    auto parsed = parse(R"(<template>
  <object name="root">
    <object name="hidden" active="false">
      <component type="TemplateProbe" number="4"/>
      <object name="inner"><component type="TemplateProbe" number="5"/></object>
    </object>
  </object>
</template>)");
    ASSERT_NE(parsed, nullptr);
    engine::SceneObject* root = parsed->instantiate(world());
    // The components can be found and have their fields before the object is activated; what is
    // put off is the creation hook.
    auto* hidden = root->find("hidden")->getComponent<TemplateProbe>();
    auto* inner = root->find("hidden/inner")->getComponent<TemplateProbe>();
    EXPECT_EQ(hidden->createCount, 0);
    EXPECT_EQ(inner->createCount, 0);
    // Activating hidden also makes inner active in the hierarchy, so this one call has to run the
    // hooks of both.
    root->find("hidden")->setActive(true);
    EXPECT_EQ(hidden->createCount, 1);
    EXPECT_EQ(hidden->numberAtCreate, 4);
    EXPECT_EQ(inner->createCount, 1);
    EXPECT_EQ(inner->numberAtCreate, 5);
}

// Catches scene roots built one by one, which loses references from one
// top-level object to another and runs creation hooks before later roots
// have their fields.
TEST_F(TemplateTest, SceneRootsReferenceEachOther)
{
    // A scene document may hold several top-level objects, where a template allows one. Its
    // references begin with the name of a top-level object, so first can name second/inner and
    // second can name first.
    auto parsed = parse(R"(<scene>
  <object name="first">
    <component type="TemplateProbe" target="second/inner" peer="second"/>
  </object>
  <object name="second">
    <component type="TemplateProbe" number="3" target="first"/>
    <object name="inner"/>
  </object>
</scene>)");
    ASSERT_NE(parsed, nullptr);
    // The roots come back in the order of the text, which the indices below rely on.
    const std::vector<engine::SceneObject*> roots = parsed->instantiateAll(world());
    ASSERT_EQ(roots.size(), 2u);
    auto* first = roots[0]->getComponent<TemplateProbe>();
    auto* second = roots[1]->getComponent<TemplateProbe>();
    EXPECT_EQ(first->target.get(), roots[1]->find("inner"));
    EXPECT_EQ(first->peer.get(), second);
    EXPECT_EQ(second->target.get(), roots[0]);
    // first comes before second in the text, yet its hook already sees the 3, so the fields of all
    // roots were set before this hook ran.
    EXPECT_EQ(first->peerNumberAtCreate, 3);
    EXPECT_EQ(first->createCount, 1);
    EXPECT_EQ(second->createCount, 1);
}

// Catches per-instance overrides that are ignored, leak into the shared
// template (or into the other instances of it), miss objects inside the
// instance, or resolve references anywhere but in this file.
TEST_F(TemplateTest, InstancesOverrideFieldsOfTheirOwnCopyOnly)
{
    // The top object has two probes so that it matters which one an override picks. zone holds a
    // further instance, so a path such as zone/sign leads through two nested files.
    writeTemplate("Prefabs/t/brake", R"(<template>
  <object name="brake">
    <component type="TemplateProbe" amount="0.5" number="1" target="brake/zone" label="road"/>
    <component type="TemplateProbe" number="2"/>
    <object name="zone">
      <component type="TemplateProbe" number="10"/>
      <instance template="Prefabs/t/sign" name="sign"/>
    </object>
  </object>
</template>)");
    writeTemplate("Prefabs/t/sign", R"(<template>
  <object name="sign"><component type="TemplateProbe" label="slow"/></object>
</template>)");
    // Two kinds of path meet here. The path attribute of an override starts below the instance's
    // top object, so it is "zone" and not "slow/zone", and leaving it out means the top object
    // itself. The values of reference fields start at the top of this text instead, as in
    // "level/slow/zone/sign".
    auto parsed = parse(R"(<template>
  <object name="level">
    <object name="marker"/>
    <instance template="Prefabs/t/brake" name="plain"/>
    <instance template="Prefabs/t/brake" name="slow" position="0 0 40">
      <override component="TemplateProbe" amount="0.3" target="level/slow/zone/sign" peer="level/plain"/>
      <override path="zone" component="TemplateProbe" number="7" enabled="false" target="."/>
      <override path="zone/sign" component="TemplateProbe" label="stop" targets="level/marker; level/slow"/>
    </instance>
    <instance template="Prefabs/t/brake" name="last"/>
  </object>
</template>)");
    ASSERT_NE(parsed, nullptr);
    engine::SceneObject* level = parsed->instantiate(world());
    ASSERT_NE(level, nullptr);

    // One untouched instance stands before the overridden one and one after it. A change written
    // into the shared template while slow was read would turn up in last.
    for (const char* untouched : {"plain", "last"}) {
        SCOPED_TRACE(untouched);
        engine::SceneObject* road = level->find(untouched);
        ASSERT_NE(road, nullptr);
        auto* probe = road->getComponent<TemplateProbe>();
        EXPECT_FLOAT_EQ(probe->amount, 0.5f);
        // The nested file's own reference still leads to the zone of this very copy.
        EXPECT_EQ(probe->target.get(), road->find("zone"));
        EXPECT_EQ(road->find("zone")->getComponent<TemplateProbe>()->number, 10);
        EXPECT_TRUE(road->find("zone")->getComponent<TemplateProbe>()->enabled());
        EXPECT_EQ(road->find("zone/sign")->getComponent<TemplateProbe>()->label, "slow");
    }

    engine::SceneObject* slow = level->find("slow");
    auto* probe = slow->getComponent<TemplateProbe>();
    EXPECT_FLOAT_EQ(probe->amount, 0.3f);
    EXPECT_EQ(probe->number, 1) << "fields not overridden keep the template's values";
    EXPECT_EQ(probe->label, "road");
    // The override replaces the nested brake/zone target with a deeper object, two files down,
    // named from the outer text.
    EXPECT_EQ(probe->target.get(), slow->find("zone/sign"));
    EXPECT_EQ(probe->peer.get(), level->find("plain")->getComponent<TemplateProbe>());
    EXPECT_EQ(probe->numberAtCreate, 1);
    // Still two components, so the override changed the existing probe and did not add another.
    ASSERT_EQ(slow->components().size(), 2u);
    EXPECT_EQ(static_cast<TemplateProbe&>(*slow->components()[1]).number, 2)
        << "only the first of the type is overridden";

    auto* zone = slow->find("zone")->getComponent<TemplateProbe>();
    EXPECT_EQ(zone->number, 7);
    // An override can set the enabled flag as well as the registered fields.
    EXPECT_FALSE(zone->enabled());
    EXPECT_EQ(zone->target.get(), slow->find("zone")) << "'.' is the object holding the component";

    auto* sign = slow->find("zone/sign")->getComponent<TemplateProbe>();
    EXPECT_EQ(sign->label, "stop");
    ASSERT_EQ(sign->targets.size(), 2u);
    // marker lies outside the instance, so this entry resolves only if the override's references
    // are looked up in the whole outer template.
    EXPECT_EQ(sign->targets[0].get(), level->find("marker"));
    EXPECT_EQ(sign->targets[1].get(), slow);

    // The shared template itself is as its file says.
    auto brake = engine::Resources::load<engine::Template>("Prefabs/t/brake");
    ASSERT_NE(brake, nullptr);
    // Built from the resource itself and not through an instance: an amount of 0.3 here would mean
    // that the override had been written into the shared template.
    engine::SceneObject* fresh = brake->instantiate(world());
    EXPECT_FLOAT_EQ(fresh->getComponent<TemplateProbe>()->amount, 0.5f);
}

// Catches deeply nested objects exhausting the stack (a crash) instead of
// an error naming the file and the line where the limit is passed, and a
// limit that refuses the deepest nesting it allows.
TEST_F(TemplateTest, ObjectsNestedTooDeepAreRefused)
{
    // Puts each opening tag on a line of its own and all closing tags on one line, so the object
    // at depth n opens on line n + 1.
    auto nested = [](int depth) {
        std::string text = "<template>\n";
        for (int i = 0; i < depth; ++i)
            text += "<object name=\"o\">\n";
        for (int i = 0; i < depth; ++i)
            text += "</object>";
        return text + "\n</template>\n";
    };
    std::string error;
    // Exactly the limit has to pass, which fixes the boundary together with the first depth of the
    // loop below.
    EXPECT_NE(engine::Template::parse(nested(engine::Template::maxObjectDepth), "deep.template", error), nullptr)
        << error;
    // One past the limit tests the boundary. The second depth is far beyond it, enough to make
    // unchecked recursion run out of stack.
    for (const int depth : {engine::Template::maxObjectDepth + 1, 200000}) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(engine::Template::parse(nested(depth), "deep.template", error), nullptr);
        const std::string line = std::to_string(engine::Template::maxObjectDepth + 2);
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix; the same form is used for the other messages below.
        EXPECT_EQ(error.rfind("deep.template:" + line + ": objects nest deeper than 64", 0), 0u) << error;
    }
}

// Catches nested templates that multiply into more objects than a game
// could hold (ten each, eight deep: a hundred million) being built until
// memory runs out, instead of refused with the file that passes the limit.
TEST_F(TemplateTest, TemplatesBuildingTooManyObjectsAreRefused)
{
    // Level 0 has one object, and each later level has one of its own plus ten copies of the level
    // below: 11, 111, 1111, 11111, 111111 and so on.
    writeTemplate("Prefabs/fan/t0", "<template><object name=\"leaf\"/></template>");
    for (int level = 1; level <= 8; ++level) {
        std::string text = "<template>\n<object name=\"n\">\n";
        for (int i = 0; i < 10; ++i)
            text += "<instance template=\"Prefabs/fan/t" + std::to_string(level - 1) + "\" name=\"c" +
                    std::to_string(i) + "\"/>\n";
        writeTemplate("Prefabs/fan/t" + std::to_string(level), text + "</object>\n</template>\n");
    }
    auto four = engine::Resources::load<engine::Template>("Prefabs/fan/t4");
    ASSERT_NE(four, nullptr) << "11111 objects are allowed";
    // The node list of a loaded template counts the objects of its nested instances too, not just
    // those in its own text.
    EXPECT_EQ(four->nodes().size(), 11111u);

    std::vector<std::string> errors;
    // Loading reports through the log and has no error parameter, so the message is collected
    // here. The callback holds errors by reference and has to be unsubscribed before that vector
    // goes out of scope.
    const std::size_t hook =
        engine::Log::subscribe([&](engine::LogLevel level, const std::string& message, const std::string&) {
            if (level == engine::LogLevel::Error)
                errors.push_back(message);
        });
    // Loading t8 goes down through the first instance of each file, so t5 is the first file to
    // pass the limit and the upper ones fail in turn.
    EXPECT_EQ(engine::Resources::load<engine::Template>("Prefabs/fan/t8"), nullptr);
    engine::Log::unsubscribe(hook);
    ASSERT_EQ(errors.size(), 1u);
    const std::string five = (root_ / "Prefabs/fan/t5.template").string() + ":12: ";
    EXPECT_EQ(errors[0].rfind(five + "the template would build more than 100000 objects", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("t8.template:3: "), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].find('\n'), std::string::npos) << "one line: " << errors[0];
}

// One text that must be refused. The line counts from 1 and is the one the error has to name; what
// describes the case and also supplies the test's name.
struct MalformedCase {
    const char* what;
    const char* text;
    int line;
    const char* problem; // a piece of the expected message
};

// The cases may instance "Prefabs/t/plain", a template that is fine.
class MalformedTemplateTest : public TemplateTest, public ::testing::WithParamInterface<MalformedCase> {
protected:
    // The base goes first, because it sets up the resource root that the files are loaded from. In
    // the probe template only the top object has a probe and child has none, which the case of an
    // override for a missing component needs.
    void SetUp() override
    {
        TemplateTest::SetUp();
        writeTemplate("Prefabs/t/plain", "<template>\n  <object name=\"plain\"/>\n</template>\n");
        writeTemplate("Prefabs/t/probe", "<template>\n  <object name=\"probe\">\n"
                                         "    <component type=\"TemplateProbe\"/>\n    <object name=\"child\"/>\n"
                                         "  </object>\n</template>\n");
    }
};

// Catches a malformed template that crashes, is accepted, or is reported
// without the file, the right line or the problem.
TEST_P(MalformedTemplateTest, IsRefusedWithFileLineAndProblem)
{
    const MalformedCase& c = GetParam();
    std::string error;
    auto parsed = engine::Template::parse(c.text, "bad.template", error);
    // Not a fatal check, so the error text is still compared and printed when a bad template is
    // accepted.
    EXPECT_EQ(parsed, nullptr);
    const std::string prefix = "bad.template:" + std::to_string(c.line) + ": ";
    EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
}

// To add a case, count the newlines in its text up to the element at fault: "bad int value" has an
// empty line before its component and so expects 4. Faults of the document as a whole, such as no
// object or two roots, expect the line of the document element, and an unclosed element the line
// of the closing tag that does not match. The descriptions must stay different once characters
// other than letters and digits have become underscores, since test names have to be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedTemplateTest,
    ::testing::Values(
        MalformedCase{"empty text", "", 1, "No document element"},
        MalformedCase{"unclosed element", "<template>\n  <object name=\"a\">\n</template>\n", 3, "mismatch"},
        MalformedCase{"wrong document element", "\n<prefab>\n  <object name=\"a\"/>\n</prefab>", 2, "<prefab>"},
        MalformedCase{"no object", "<template>\n</template>", 1, "no <object>"},
        MalformedCase{"two roots", "<template>\n  <object name=\"a\"/>\n  <object name=\"b\"/>\n</template>", 1,
                      "exactly one top-level object"},
        MalformedCase{"object without a name", "<template>\n  <object position=\"0 0 0\"/>\n</template>", 2,
                      "needs a name"},
        MalformedCase{"name with a slash", "<template>\n  <object name=\"a/b\"/>\n</template>", 2, "'a/b'"},
        MalformedCase{"stray element", "<template>\n  <object name=\"a\">\n    <thing/>\n  </object>\n</template>", 3,
                      "<thing>"},
        MalformedCase{
            "unknown component type",
            "<template>\n  <object name=\"a\">\n    <component type=\"NoSuchType\"/>\n  </object>\n</template>", 3,
            "unknown component type 'NoSuchType'"},
        MalformedCase{"component without a type",
                      "<template>\n  <object name=\"a\">\n    <component/>\n  </object>\n</template>", 3,
                      "needs a type"},
        MalformedCase{"unknown field",
                      "<template>\n  <object name=\"a\">\n    <component type=\"TemplateProbe\" speed=\"1\"/>\n"
                      "  </object>\n</template>",
                      3, "no field 'speed'"},
        MalformedCase{"bad int value",
                      "<template>\n  <object name=\"a\">\n\n    <component type=\"TemplateProbe\" number=\"twelve\"/>\n"
                      "  </object>\n</template>",
                      4, "'twelve'"},
        MalformedCase{"bad vector value",
                      "<template>\n  <object name=\"a\">\n    <component type=\"TemplateProbe\" v3=\"1 2\"/>\n"
                      "  </object>\n</template>",
                      3, "field 'v3'"},
        MalformedCase{"bad position", "<template>\n  <object name=\"a\" position=\"1 x 3\"/>\n</template>", 2,
                      "position"},
        MalformedCase{"bad active flag", "<template>\n  <object name=\"a\" active=\"maybe\"/>\n</template>", 2,
                      "'maybe'"},
        MalformedCase{"misspelt object attribute", "<template>\n  <object name=\"a\" positon=\"1 2 3\"/>\n</template>",
                      2, "no attribute 'positon'"},
        MalformedCase{"instance with children",
                      "<template>\n  <object name=\"a\">\n    <instance template=\"x\">\n"
                      "      <object name=\"b\"/>\n    </instance>\n  </object>\n</template>",
                      4, "takes only <override> children"},
        MalformedCase{"reference to nothing",
                      "<template>\n  <object name=\"a\">\n    <object name=\"b\"/>\n"
                      "    <component type=\"TemplateProbe\" target=\"a/ghost\"/>\n  </object>\n</template>",
                      4, "'a/ghost'"},
        MalformedCase{"reference list with one bad entry",
                      "<template>\n  <object name=\"a\">\n    <component type=\"TemplateProbe\" targets=\"a; b\"/>\n"
                      "  </object>\n</template>",
                      3, "'b'"},
        MalformedCase{
            "missing nested template",
            "<template>\n  <object name=\"a\">\n    <instance template=\"Prefabs/none\"/>\n  </object>\n</template>", 3,
            "'Prefabs/none' not found"},
        MalformedCase{
            "nested template path leaving the root",
            "<template>\n  <object name=\"a\">\n    <instance template=\"../escape\"/>\n  </object>\n</template>", 3,
            "../escape"},
        MalformedCase{"instance renamed with a slash",
                      "<template>\n  <object name=\"a\">\n    <instance template=\"Prefabs/t/plain\" name=\"x/y\"/>\n"
                      "  </object>\n</template>",
                      3, "'x/y'"},
        MalformedCase{"instance renamed to nothing",
                      "<template>\n  <object name=\"a\">\n    <instance template=\"Prefabs/t/plain\" name=\"\"/>\n"
                      "  </object>\n</template>",
                      3, "name"},
        MalformedCase{"instance without a template",
                      "<template>\n  <object name=\"a\">\n    <instance name=\"x\"/>\n  </object>\n</template>", 3,
                      "needs a template path"},
        MalformedCase{"override of an object the instance lacks",
                      "<template>\n  <object name=\"a\">\n    <instance template=\"Prefabs/t/probe\">\n"
                      "      <override path=\"child/ghost\" component=\"TemplateProbe\" number=\"1\"/>\n"
                      "    </instance>\n  </object>\n</template>",
                      4, "path 'child/ghost' names no object of instance 'Prefabs/t/probe'"},
        MalformedCase{
            "override with an empty path",
            "<template>\n  <object name=\"a\">\n    <instance template=\"Prefabs/t/probe\">\n"
            "      <override path=\"\" component=\"TemplateProbe\"/>\n    </instance>\n  </object>\n</template>",
            4, "path may not be empty"},
        MalformedCase{"override of a component type that does not exist",
                      "<template>\n  <object name=\"a\">\n    <instance template=\"Prefabs/t/probe\">\n"
                      "      <override component=\"NoSuchType\" x=\"1\"/>\n    </instance>\n  </object>\n</template>",
                      4, "unknown component type 'NoSuchType'"},
        MalformedCase{"override of a component the object lacks",
                      "<template>\n  <object name=\"a\">\n    <instance template=\"Prefabs/t/probe\">\n"
                      "      <override path=\"child\" component=\"TemplateProbe\" number=\"1\"/>\n"
                      "    </instance>\n  </object>\n</template>",
                      4, "object 'child' of instance 'Prefabs/t/probe' has no component 'TemplateProbe'"},
        MalformedCase{"override without a component",
                      "<template>\n  <object name=\"a\">\n    <instance template=\"Prefabs/t/probe\">\n"
                      "      <override number=\"1\"/>\n    </instance>\n  </object>\n</template>",
                      4, "needs a component type"},
        MalformedCase{"override of an unknown field",
                      "<template>\n  <object name=\"a\">\n    <instance template=\"Prefabs/t/probe\">\n"
                      "      <override component=\"TemplateProbe\" mPercent=\"0.5\"/>\n"
                      "    </instance>\n  </object>\n</template>",
                      4, "component 'TemplateProbe' has no field 'mPercent'"},
        MalformedCase{"override with a bad value",
                      "<template>\n  <object name=\"a\">\n    <instance template=\"Prefabs/t/probe\">\n\n"
                      "      <override component=\"TemplateProbe\" number=\"lots\"/>\n"
                      "    </instance>\n  </object>\n</template>",
                      5, "'lots'"},
        MalformedCase{"huge position", "<template>\n  <object name=\"a\" position=\"0 0 1e38\"/>\n</template>", 2,
                      "attribute position: each number must be -1000000 to 1000000"},
        MalformedCase{"huge scale",
                      "<template>\n  <object name=\"a\">\n    <instance template=\"Prefabs/t/plain\" "
                      "scale=\"1 -3e9 1\"/>\n  </object>\n</template>",
                      3, "attribute scale: each number must be"},
        MalformedCase{"override with a number out of range",
                      "<template>\n  <object name=\"a\">\n    <instance template=\"Prefabs/t/probe\">\n"
                      "      <override component=\"TemplateProbe\" amount=\"1e38\"/>\n"
                      "    </instance>\n  </object>\n</template>",
                      4, "amount must be -1e+06 to 1e+06, not 1e+38"},
        MalformedCase{"override with a reference to nothing",
                      "<template>\n  <object name=\"a\">\n    <instance template=\"Prefabs/t/probe\">\n"
                      "      <override component=\"TemplateProbe\" target=\"a/probe/ghost\"/>\n"
                      "    </instance>\n  </object>\n</template>",
                      4, "'a/probe/ghost'"}),
    [](const ::testing::TestParamInfo<MalformedCase>& param) {
        // Test names may hold only letters, digits and underscores, so "name with a slash" becomes
        // name_with_a_slash. The cast is needed because isalnum is undefined for a negative char.
        std::string name;
        for (const char* p = param.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// Catches a template that includes itself recursing without end (a stack
// overflow) instead of giving an error naming the file.
TEST_F(TemplateTest, NestingCycleIsAnError)
{
    writeTemplate("Prefabs/loop/a", "<template>\n  <object name=\"a\">\n    <instance template=\"Prefabs/loop/b\"/>\n"
                                    "  </object>\n</template>\n");
    writeTemplate("Prefabs/loop/b", "<template>\n  <object name=\"b\">\n    <instance template=\"Prefabs/loop/a\"/>\n"
                                    "  </object>\n</template>\n");
    std::vector<std::string> errors;
    const std::size_t hook =
        engine::Log::subscribe([&](engine::LogLevel level, const std::string& message, const std::string&) {
            if (level == engine::LogLevel::Error)
                errors.push_back(message);
        });
    EXPECT_EQ(engine::Resources::load<engine::Template>("Prefabs/loop/a"), nullptr);
    engine::Log::unsubscribe(hook);
    // The failure travels back up through every open level of nesting, yet it has to be logged
    // once and not once per level.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(".template:3: "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("nest deeper than 16"), std::string::npos) << errors[0];
    // Neither file may stay in the cache after the failure, or a later load could be handed a
    // template that was never completed.
    EXPECT_EQ(engine::Resources::cachedCount(), 0u);
}

// Catches a nested template reached through a link out of the resource
// root being read, or refused with a second, misleading "not found" line.
TEST_F(TemplateTest, NestedTemplateLinkedFromOutsideTheRootIsRefusedOnce)
{
    // A folder that is not added as a resource root; the link made below is the only way to its
    // file from inside the root.
    TempFolder outside;
    std::ofstream(outside / "road.template") << "<template><object name=\"road\"/></template>";
    // The link is made before writeTemplate runs, so the folder it goes into has to be created
    // here.
    fs::create_directories(root_ / "Prefabs/t");
    fs::create_symlink(outside / "road.template", root_ / "Prefabs/t/road.template");
    writeTemplate("Prefabs/t/level", "<template>\n  <object name=\"level\">\n"
                                     "    <instance template=\"Prefabs/t/road\"/>\n  </object>\n</template>\n");
    std::vector<std::string> errors;
    const std::size_t hook =
        engine::Log::subscribe([&](engine::LogLevel level, const std::string& message, const std::string&) {
            if (level == engine::LogLevel::Error)
                errors.push_back(message);
        });
    EXPECT_EQ(engine::Resources::load<engine::Template>("Prefabs/t/level"), nullptr);
    engine::Log::unsubscribe(hook);
    // The refusal must not be followed by a second message from the code that asked for the nested
    // template.
    ASSERT_EQ(errors.size(), 1u);
    // The outer file is named first, with the line of its instance, since that is where the link's
    // path was asked for.
    EXPECT_EQ(errors[0].rfind((root_ / "Prefabs/t/level.template").string() + ":3: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("\"Prefabs/t/road\" refused"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("outside its resource root"), std::string::npos) << errors[0];
}

// Catches a template file of any size being read whole into memory (a
// 3 GB file took 6 GB and 12 s before its parse error): one larger than
// maxFileBytes is refused unread, on its own and placed by an instance,
// with one line naming it.
TEST_F(TemplateTest, AFileLargerThanTheLimitIsRefusedUnread)
{
    fs::create_directories(root_ / "Prefabs/t");
    {
        // Starts out as a valid template, so that the refusal can only be due to its size.
        std::ofstream(root_ / "Prefabs/t/huge.template") << "<template><object name=\"huge\"/></template>";
    }
    // Growing the file fills it with zero bytes up to one byte past the limit. Reading it would
    // lead to a different error, so the size message expected below shows that the check came
    // first.
    fs::resize_file(root_ / "Prefabs/t/huge.template", engine::Template::maxFileBytes + 1); // sparse
    writeTemplate("Prefabs/t/outer", "<template>\n  <object name=\"outer\">\n"
                                     "    <instance template=\"Prefabs/t/huge\"/>\n  </object>\n</template>\n");
    const std::string huge = (root_ / "Prefabs/t/huge.template").string();
    // The oversized file is loaded directly and then by way of an instance; in both cases the
    // message has to name it, not just the outer file.
    for (const char* path : {"Prefabs/t/huge", "Prefabs/t/outer"}) {
        SCOPED_TRACE(path);
        // Declared inside the loop so that the count of one applies to each path separately.
        std::vector<std::string> errors;
        const std::size_t hook =
            engine::Log::subscribe([&](engine::LogLevel level, const std::string& message, const std::string&) {
                if (level == engine::LogLevel::Error)
                    errors.push_back(message);
            });
        EXPECT_EQ(engine::Resources::load<engine::Template>(path), nullptr);
        engine::Log::unsubscribe(hook);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(huge), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("more than the " + std::to_string(engine::Template::maxFileBytes)), std::string::npos)
            << errors[0];
    }
    // Truncating brings the file back to its short text. That outer now loads also shows that the
    // earlier refusals were not remembered for either path.
    std::ofstream(root_ / "Prefabs/t/huge.template", std::ios::trunc) << "<template><object name=\"huge\"/></template>";
    EXPECT_NE(engine::Resources::load<engine::Template>("Prefabs/t/outer"), nullptr) << "a file under the limit loads";
}

// Catches an error inside a nested template reported against the outer
// file only, which leaves the author looking in the wrong place, or spread
// over several lines.
TEST_F(TemplateTest, ErrorInNestedTemplateNamesBothFiles)
{
    writeTemplate("Prefabs/t/broken",
                  "<template>\n  <object name=\"x\">\n    <component type=\"TemplateProbe\" number=\"1.5\"/>\n"
                  "  </object>\n</template>\n");
    std::string error;
    auto parsed = engine::Template::parse(
        "<template>\n  <object name=\"a\">\n\n    <instance template=\"Prefabs/t/broken\"/>\n  </object>\n</template>",
        "outer.template", error);
    EXPECT_EQ(parsed, nullptr);
    // The file with the actual mistake leads the message, and the outer file and line follow to
    // show how it was reached.
    EXPECT_EQ(error.rfind((root_ / "Prefabs/t/broken.template").string() + ":3: ", 0), 0u) << error;
    EXPECT_NE(error.find("'1.5'"), std::string::npos) << error;
    EXPECT_NE(error.find("outer.template:4: "), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
}

} // namespace
