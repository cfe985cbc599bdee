/*
 * Registers small component types by name, fetches their records back and checks what those
 * records do: the kind each field gets, values written into live components, links turned into
 * references, inherited fields and number ranges. A value travels from a field record's apply()
 * into the component, with a resolver turning node numbers into scene objects on the way. The
 * registry is reached through static calls and not held by a test object, so the fixture registers
 * Oven again before each test, and tests that register further types do so before looking them up.
 */
#include "support/EngineFixture.h"
#include "support/HookRecorder.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Component;
using engine::ComponentRegistry;
using engine::FieldKind;
using engine::FieldValue;
using engine::NodeLinks;
using engine::Ref;
using engine::SceneObject;
using ::testing::Contains;

// Stored as plain numbers, so the order counts: the tests write 1 and expect Basil, and write 2
// and expect Olive.
enum class Topping { Cheese, Basil, Olive };

// Has a member for each kind of field that the kinds test lists, so a new kind needs a member
// here, a line in the fixture's registration and a row in that test.
class Oven : public Component {
public:
    bool lit = false;
    int racks = 0;
    Topping topping = Topping::Cheese;
    float heat = 0.0f;
    std::string label;
    glm::vec3 size{0.0f};
    Ref<SceneObject> door;
    Ref<HookRecorder> thermometer;
    std::vector<int> timers;
    std::vector<Ref<SceneObject>> trays;
    std::vector<Ref<HookRecorder>> sensors;
    // Not registered as a field: only setHeatTwice() writes it, so a value here shows that the
    // setter ran.
    float doubledHeat = 0.0f;

    // Doubling makes a bypassed setter visible: a stored 100 must arrive as 200, where a direct
    // write would leave 100.
    void setHeatTwice(float value) { doubledHeat = 2.0f * value; }
};

// Template nodes 0..n-1 are the given objects.
class ListResolver : public engine::ReferenceResolver {
public:
    explicit ListResolver(std::vector<SceneObject*> objects) : objects_(std::move(objects)) {}
    SceneObject* object(int node) const override
    {
        // The lower bound is tested before the cast, since a negative node would turn into a huge
        // index. With three objects, nodes 0 to 2 resolve and node 7 gives null.
        return node >= 0 && node < static_cast<int>(objects_.size()) ? objects_[static_cast<std::size_t>(node)]
                                                                     : nullptr;
    }

private:
    // Plain pointers, not owned: the objects must outlive the resolver.
    std::vector<SceneObject*> objects_;
};

class ComponentRegistryTest : public EngineFixture {
protected:
    ComponentRegistryTest()
    {
        // Only member pointers are given, no kinds, so the kind has to come from the member's type
        // or, for "heatTwice", from the setter's parameter.
        ComponentRegistry::add<Oven>("Oven")
            .field("lit", &Oven::lit)
            .field("racks", &Oven::racks)
            .field("topping", &Oven::topping)
            .field("heat", &Oven::heat)
            .field("label", &Oven::label)
            .field("size", &Oven::size)
            .field("door", &Oven::door)
            .field("thermometer", &Oven::thermometer)
            .field("timers", &Oven::timers)
            .field("trays", &Oven::trays)
            .field("sensors", &Oven::sensors)
            .setter("heatTwice", &Oven::setHeatTwice);
    }

    // Looks fields up on the "Oven" record whatever the target is, so the target must be an Oven.
    // A failed ASSERT leaves only this helper: the test is marked as failed, but its next lines
    // still run.
    void apply(Component& target, const char* fieldName, const FieldValue& value, const ListResolver& resolver)
    {
        const ComponentRegistry::TypeInfo* type = ComponentRegistry::find("Oven");
        ASSERT_NE(type, nullptr);
        const ComponentRegistry::FieldInfo* field = type->field(fieldName);
        ASSERT_NE(field, nullptr) << fieldName;
        field->apply(target, value, resolver);
    }
};

struct KindCase {
    const char* field;
    FieldKind kind;
};

// Catches a member type stored as the wrong kind of field (the template
// text would then be parsed wrongly).
TEST_F(ComponentRegistryTest, FieldKindsFollowTheMemberTypes)
{
    // The enum is expected as Int because it is stored as a number, and "heatTwice" has the kind
    // of its setter's float parameter.
    const KindCase cases[] = {
        {"lit", FieldKind::Bool},
        {"racks", FieldKind::Int},
        {"topping", FieldKind::Int},
        {"heat", FieldKind::Float},
        {"label", FieldKind::String},
        {"size", FieldKind::Vec3},
        {"door", FieldKind::ObjectRef},
        {"thermometer", FieldKind::ComponentRef},
        {"timers", FieldKind::IntList},
        {"trays", FieldKind::ObjectRefList},
        {"sensors", FieldKind::ComponentRefList},
        {"heatTwice", FieldKind::Float},
    };
    const ComponentRegistry::TypeInfo* type = ComponentRegistry::find("Oven");
    ASSERT_NE(type, nullptr);
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.field);
        const ComponentRegistry::FieldInfo* field = type->field(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->kind, c.kind);
    }
    // Looking up an unknown name must give null, both for a field and for a type, and not create
    // an entry.
    EXPECT_EQ(type->field("missing"), nullptr);
    EXPECT_THAT(ComponentRegistry::typeNames(), Contains("Oven"));
    EXPECT_EQ(ComponentRegistry::find("Stove"), nullptr);
}

// Catches stored values that do not reach the member, enums cast wrongly,
// or setters that are bypassed.
TEST_F(ComponentRegistryTest, PlainFieldsAreSet)
{
    Oven& oven = *world().createObject("oven").addComponent<Oven>();
    // None of these values is a link, so a resolver without nodes is enough.
    const ListResolver none({});
    apply(oven, "lit", true, none);
    apply(oven, "racks", 3, none);
    apply(oven, "topping", 2, none);
    apply(oven, "heat", 250.0f, none);
    apply(oven, "label", std::string("stone"), none);
    apply(oven, "size", glm::vec3(1, 2, 3), none);
    apply(oven, "timers", std::vector<int>{5, 10}, none);
    apply(oven, "heatTwice", 100.0f, none);

    EXPECT_TRUE(oven.lit);
    EXPECT_EQ(oven.racks, 3);
    EXPECT_EQ(oven.topping, Topping::Olive);
    EXPECT_EQ(oven.heat, 250.0f);
    EXPECT_EQ(oven.label, "stone");
    EXPECT_EQ(oven.size, glm::vec3(1, 2, 3));
    EXPECT_EQ(oven.timers, (std::vector<int>{5, 10}));
    EXPECT_EQ(oven.doubledHeat, 200.0f);
}

// Catches references that resolve to the wrong node, to an object without
// the wanted component, or that are dropped from lists (a missing entry must
// stay in place, absent).
TEST_F(ComponentRegistryTest, ReferencesResolveThroughTheResolver)
{
    Oven& oven = *world().createObject("oven").addComponent<Oven>();
    SceneObject& door = world().createObject("door");
    HookRecorder& thermometer = recorded("thermometer");
    SceneObject& bare = world().createObject("bare");
    // The position is the node number: 0 is the door, 1 the object with the HookRecorder, 2 an
    // object without one.
    const ListResolver nodes({&door, &thermometer.sceneObject(), &bare});

    apply(oven, "door", NodeLinks{{0}}, nodes);
    apply(oven, "thermometer", NodeLinks{{1}}, nodes);
    // The links are out of node order and the last has no object, so the list must keep the order
    // given: bare, door, then an absent entry for node 7.
    apply(oven, "trays", NodeLinks{{2, 0, 7}}, nodes);
    // Node 2 does resolve to an object, but it has no HookRecorder, which is a different way to
    // end up absent than the unknown node 7 above.
    apply(oven, "sensors", NodeLinks{{1, 2}}, nodes);

    EXPECT_EQ(oven.door.get(), &door);
    EXPECT_EQ(oven.thermometer.get(), &thermometer);
    // The size is asserted first because indexing past the end of a shortened list would be
    // undefined behaviour.
    ASSERT_EQ(oven.trays.size(), 3u);
    EXPECT_EQ(oven.trays[0].get(), &bare);
    EXPECT_EQ(oven.trays[1].get(), &door);
    EXPECT_FALSE(oven.trays[2]);
    ASSERT_EQ(oven.sensors.size(), 2u);
    EXPECT_EQ(oven.sensors[0].get(), &thermometer);
    EXPECT_FALSE(oven.sensors[1]) << "an object without the component gives an absent reference";

    // The door was set above, so an absent reference now can only come from this call.
    apply(oven, "door", NodeLinks{}, nodes);
    EXPECT_FALSE(oven.door) << "no link clears the reference";
}

// Catches a created component without its hooks (the hook mask must come
// with the type), and a second registration that moves the records that
// parsed templates point into.
TEST_F(ComponentRegistryTest, CreatesByNameWithHooksAndReRegistrationKeepsTheRecords)
{
    ComponentRegistry::add<HookRecorder>("RegistryTestRecorder");
    const ComponentRegistry::TypeInfo* type = ComponentRegistry::find("RegistryTestRecorder");
    ASSERT_NE(type, nullptr);
    // The component is made without a scene object, and its mask comes back beside it.
    auto [component, mask] = type->create();
    EXPECT_NE(dynamic_cast<HookRecorder*>(component.get()), nullptr);
    EXPECT_EQ(mask, engine::HookMask::of<HookRecorder>());
    // The check above only shows that two sources agree; this one pins the actual bits, so a mask
    // computed wrongly in both places is still caught.
    EXPECT_EQ(mask, engine::HookMask::Frame | engine::HookMask::AfterFrame | engine::HookMask::PhysicsStep);
    EXPECT_EQ(engine::HookMask::of<Oven>(), 0u) << "a type that overrides no per-frame hook is skipped";

    // Taken before the second registration, so that the addresses and the count can be compared
    // with those after it.
    const ComponentRegistry::TypeInfo* before = ComponentRegistry::find("Oven");
    const ComponentRegistry::FieldInfo* heatBefore = before->field("heat");
    const std::size_t fieldCount = before->fields.size();
    // Binds "heat" to an int member so the replacement shows: the kind goes from Float to Int
    // while the record's address and the field count stay. The fixture's constructor binds "heat"
    // to the float member again before the next test.
    ComponentRegistry::add<Oven>("Oven").field("heat", &Oven::racks);
    const ComponentRegistry::TypeInfo* after = ComponentRegistry::find("Oven");
    EXPECT_EQ(after, before);
    EXPECT_EQ(after->field("heat"), heatBefore);
    EXPECT_EQ(after->fields.size(), fieldCount);
    EXPECT_EQ(after->field("heat")->kind, FieldKind::Int) << "the field listed again is replaced";
}

// A game-style subclass: its base component's stored fields come first in
// memory after another base, so a wrong cast would write past them.
struct Badge {
    int badge = 0;
    virtual ~Badge() = default;
};
// Badge comes first, so the Oven part does not start where the whole object does, and a Component
// reference needs a proper cast to reach either part.
class StoneOven : public Badge, public Oven {
public:
    int stones = 0;
};

// Catches fields of a base class that cannot be registered on a subclass,
// inherited fields missing or written through the wrong sub-object, and a
// subclass's own definition not replacing the inherited one.
TEST_F(ComponentRegistryTest, ASubclassTakesOverItsBaseClassFields)
{
    // inherit() comes before the subclass's own fields, so that "label" meets an inherited entry
    // to replace. In C++ &StoneOven::racks has the type int Oven::*, so field() must also accept
    // pointers to members of a base.
    ComponentRegistry::add<StoneOven>("StoneOven")
        .inherit<Oven>("Oven")
        .field("stones", &StoneOven::stones)
        .field("badge", &StoneOven::badge)
        .field("label", &StoneOven::racks); // a base member, registered on the subclass
    const ComponentRegistry::TypeInfo* type = ComponentRegistry::find("StoneOven");
    ASSERT_NE(type, nullptr);
    EXPECT_NE(type->field("heat"), nullptr);
    EXPECT_NE(type->field("thermometer"), nullptr);

    StoneOven& oven = *world().createObject("stone").addComponent<StoneOven>();
    const ListResolver none({});
    // Mixes inherited fields, an inherited setter and the subclass's own fields. "topping" 1 is
    // Basil, "heatTwice" 10 becomes 20, and "label" 6 must land in racks, since it is bound to
    // that member here.
    const struct {
        const char* field;
        FieldValue value;
    } stored[] = {{"heat", 300.0f}, {"topping", 1}, {"heatTwice", 10.0f}, {"stones", 4}, {"badge", 9}, {"label", 6}};
    for (const auto& f : stored) {
        const ComponentRegistry::FieldInfo* field = type->field(f.field);
        ASSERT_NE(field, nullptr) << f.field;
        // The oven is passed as a Component, so each record has to find its own way to the Oven,
        // Badge or StoneOven part.
        field->apply(oven, f.value, none);
    }
    EXPECT_EQ(oven.heat, 300.0f);
    EXPECT_EQ(oven.topping, Topping::Basil);
    EXPECT_EQ(oven.doubledHeat, 20.0f);
    EXPECT_EQ(oven.stones, 4);
    EXPECT_EQ(oven.badge, 9);
    EXPECT_EQ(oven.racks, 6);
    EXPECT_EQ(oven.label, "") << "the subclass's own \"label\" replaced the inherited one";
    EXPECT_EQ(ComponentRegistry::find("Oven")->field("label")->kind, FieldKind::String) << "the base keeps its own";
}

// Catches inheriting from a name that is unknown or registered for another
// type (whose fields would be written into the wrong class) without a word.
TEST_F(ComponentRegistryTest, InheritingFromAWrongOrUnknownBaseIsRefused)
{
    // Makes the first base name a known one, but for another type, so the two refusals below have
    // different causes.
    ComponentRegistry::add<HookRecorder>("RegistryTestRecorder");
    std::vector<std::string> errors;
    // The hook holds a reference to the local list of errors, so it must be unsubscribed before
    // the test ends.
    const std::size_t hook =
        engine::Log::subscribe([&](engine::LogLevel level, const std::string& text, const std::string&) {
            if (level == engine::LogLevel::Error)
                errors.push_back(text);
        });
    ComponentRegistry::add<StoneOven>("WrongBaseOven").inherit<Oven>("RegistryTestRecorder");
    ComponentRegistry::add<StoneOven>("UnknownBaseOven").inherit<Oven>("NoSuchOven");
    engine::Log::unsubscribe(hook);

    // A refused inherit() leaves the type itself registered, only without fields, which is why the
    // result of find() can be used here.
    EXPECT_TRUE(ComponentRegistry::find("WrongBaseOven")->fields.empty());
    EXPECT_TRUE(ComponentRegistry::find("UnknownBaseOven")->fields.empty());
    // ElementsAre also checks count and order: exactly one error for each refused inherit(), in
    // the order of the calls.
    EXPECT_THAT(errors,
                ::testing::ElementsAre(
                    "component type 'WrongBaseOven' cannot inherit the fields of 'RegistryTestRecorder': it is "
                    "registered for HookRecorder, not for (anonymous namespace)::Oven",
                    "component type 'UnknownBaseOven' cannot inherit the fields of 'NoSuchOven': no type of that "
                    "name is registered"));
}

} // namespace

namespace {

// Reopening the unnamed namespace in the same source file continues the earlier one, so the
// fixture above can be used by the test below.
class Thermostat : public Component {
public:
    int racks = 0;
    float heat = 0.0f;
    glm::vec3 size{0.0f};
    std::vector<int> timers;
    std::vector<float> steps;
    std::string label;
};

} // namespace

// Catches a number outside a field's declared range, or outside the range
// every undeclared numeric field has, being accepted (a huge speed that
// overflows to no number at all), and an end of a range refused.
TEST_F(ComponentRegistryTest, NumbersOutsideAFieldsRangeAreRefused)
{
    // Each range() names a field listed just before it. "size" and "steps" get none, so they show
    // the range that applies by default, -1e+06 to 1e+06.
    ComponentRegistry::add<Thermostat>("Thermostat")
        .field("racks", &Thermostat::racks)
        .range("racks", 1, 8)
        .field("heat", &Thermostat::heat)
        .range("heat", 0.5, 300)
        .field("size", &Thermostat::size)
        .field("timers", &Thermostat::timers)
        .range("timers", 0, 60)
        .field("steps", &Thermostat::steps)
        .field("label", &Thermostat::label);
    const ComponentRegistry::TypeInfo* type = ComponentRegistry::find("Thermostat");
    ASSERT_NE(type, nullptr);
    struct Case {
        const char* field;
        FieldValue value;
        const char* problem; // empty: accepted
    };
    // Both ends of a range belong to it. For vectors and lists one bad element refuses the whole
    // value and is the number reported: {0, 61} names 61. The text "1e38" passes because a string
    // is not treated as a number.
    const Case cases[] = {
        {"racks", 1, ""},
        {"racks", 8, ""},
        {"racks", 0, "racks must be 1 to 8, not 0"},
        {"racks", 9, "racks must be 1 to 8, not 9"},
        {"heat", 0.5f, ""},
        {"heat", 0.0f, "heat must be 0.5 to 300, not 0"},
        {"heat", 1e38f, "heat must be 0.5 to 300, not 1e+38"},
        {"size", glm::vec3(1.0f, -1e6f, 1e6f), ""},
        {"size", glm::vec3(1.0f, 2.0f, 3e6f), "size must be -1e+06 to 1e+06, not 3e+06"},
        {"timers", std::vector<int>{0, 30, 60}, ""},
        {"timers", std::vector<int>{0, 61}, "timers must be 0 to 60, not 61"},
        {"steps", std::vector<float>{1.0f, -2e7f}, "steps must be -1e+06 to 1e+06, not -2e+07"},
        {"label", std::string("1e38"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const ComponentRegistry::FieldInfo* field = type->field(c.field);
        ASSERT_NE(field, nullptr);
        std::string problem;
        // Only asks for a verdict: no component exists here and nothing is applied.
        const bool accepted = ComponentRegistry::accepts(*field, c.value, problem);
        EXPECT_EQ(accepted, std::string(c.problem).empty()) << problem;
        // Also checks that an accepted value leaves the message empty, which is why problem is a
        // new string for each case.
        EXPECT_EQ(problem, c.problem);
    }
}
