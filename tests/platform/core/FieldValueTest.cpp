/*
 * Checks how engine::parseFieldText turns stored text into a typed FieldValue, and how field kinds
 * are classified and named. Two tables drive the value kinds: one pairs each text with the value
 * it must give, the other lists texts that must give no value and an error quoting them. Reference
 * kinds are checked through the paths the parser hands back, since those are resolved later. The
 * tests share no state, and the parser reports through its return value and two output arguments,
 * the paths and the error.
 */
#include "platform/core/FieldValue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

using engine::FieldKind;
using engine::FieldValue;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Same alternative, same value.
bool same(const FieldValue& a, const FieldValue& b)
{
    // This check has to come first: std::get<T>(b) below throws std::bad_variant_access if b holds
    // another alternative than a.
    if (a.index() != b.index())
        return false;
    return std::visit(
        [&b](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            // References compare by their nodes member alone, while every other alternative uses
            // its own ==. The branch is constexpr so that only the matching comparison is compiled
            // for each T.
            if constexpr (std::is_same_v<T, engine::NodeLinks>)
                return value.nodes == std::get<T>(b).nodes;
            else
                return value == std::get<T>(b);
        },
        a);
}

struct ParseCase {
    FieldKind kind;
    const char* text;
    FieldValue expected;
};

// Catches stored field texts read as the wrong value: whitespace, signs,
// the accepted spellings of bool, separators of vectors and lists.
TEST(FieldValueTest, ParsesEachKind)
{
    // Each expected value must have the exact type its kind yields, because same() compares
    // alternatives before values; hence 1.5f and the explicit std::string. The fractions used,
    // such as 0.25 and 2.5, are exact in binary, so plain == is enough. Note that String keeps its
    // outer spaces, while StringList trims each item: "cheese; tomato ;basil" gives "tomato".
    const ParseCase cases[] = {
        {FieldKind::Bool, "true", true},
        {FieldKind::Bool, " 1 ", true},
        {FieldKind::Bool, "false", false},
        {FieldKind::Bool, "0", false},
        {FieldKind::Int, "42", 42},
        {FieldKind::Int, "+7", 7},
        {FieldKind::Int, " -3 ", -3},
        {FieldKind::Float, "1.5", 1.5f},
        {FieldKind::Float, "-2e2", -200.0f},
        {FieldKind::Float, " .25", 0.25f},
        {FieldKind::String, " keeps its spaces ", std::string(" keeps its spaces ")},
        {FieldKind::String, "", std::string()},
        {FieldKind::Vec2, "1 2", glm::vec2(1, 2)},
        {FieldKind::Vec3, "1, 2.5, -3", glm::vec3(1, 2.5f, -3)},
        {FieldKind::Vec3, "  0\t0  1 ", glm::vec3(0, 0, 1)},
        {FieldKind::Vec4, "1,0,0,0.5", glm::vec4(1, 0, 0, 0.5f)},
        {FieldKind::IntList, "1; 2;3", std::vector<int>{1, 2, 3}},
        {FieldKind::IntList, "", std::vector<int>{}},
        {FieldKind::FloatList, "0.5;-1", std::vector<float>{0.5f, -1.0f}},
        {FieldKind::Vec3List, "1 2 3; 4,5,6", std::vector<glm::vec3>{{1, 2, 3}, {4, 5, 6}}},
        {FieldKind::StringList, "cheese; tomato ;basil", std::vector<std::string>{"cheese", "tomato", "basil"}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(std::string(engine::fieldKindName(c.kind)) + " '" + c.text + "'");
        std::vector<std::string> paths;
        std::string error;
        const std::optional<FieldValue> value = engine::parseFieldText(c.kind, c.text, paths, error);
        // Stops the whole test on a failed parse, since the next check dereferences the optional.
        ASSERT_TRUE(value.has_value()) << error;
        EXPECT_TRUE(same(*value, c.expected));
        // A value kind must leave no paths behind.
        EXPECT_TRUE(paths.empty());
    }
}

struct BadCase {
    FieldKind kind;
    const char* text;
};

// Catches malformed texts that are accepted (a template would then load
// with a silently wrong value) and errors that do not quote the text.
TEST(FieldValueTest, RefusesMalformedTextAndQuotesIt)
{
    // "99999999999" is all digits but does not fit a 32-bit int. "1;;2" fails on its empty middle
    // item, although a wholly empty text is a valid empty list. "1 2 3; 4 5" fails because its
    // second vector has only two numbers.
    const BadCase cases[] = {
        {FieldKind::Bool, "yes"},      {FieldKind::Bool, ""},           {FieldKind::Int, "4.5"},
        {FieldKind::Int, "12abc"},     {FieldKind::Int, "99999999999"}, {FieldKind::Int, ""},
        {FieldKind::Float, "abc"},     {FieldKind::Float, "1.5x"},      {FieldKind::Float, "nan"},
        {FieldKind::Float, "inf"},     {FieldKind::Vec2, "1"},          {FieldKind::Vec3, "1 2"},
        {FieldKind::Vec3, "1 2 3 4"},  {FieldKind::Vec3, "1 two 3"},    {FieldKind::Vec4, "1 2 3"},
        {FieldKind::IntList, "1;x;3"}, {FieldKind::FloatList, "1;;2"},  {FieldKind::Vec3List, "1 2 3; 4 5"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(std::string(engine::fieldKindName(c.kind)) + " '" + c.text + "'");
        std::vector<std::string> paths;
        std::string error;
        EXPECT_FALSE(engine::parseFieldText(c.kind, c.text, paths, error).has_value());
        // The full text must be quoted, not just the bad part: for "1;x;3" the error has to
        // contain '1;x;3', and for an empty text ''.
        EXPECT_THAT(error, HasSubstr(std::string("'") + c.text + "'"));
    }
}

// Catches references that lose their paths, keep old ones, or are not
// trimmed, so the template loader could not resolve them.
TEST(FieldValueTest, ReferencesComeBackAsPaths)
{
    // Starts with a leftover entry and is reused by all three calls, so each one must replace what
    // the vector held.
    std::vector<std::string> paths{"stale"};
    std::string error;
    ASSERT_TRUE(engine::parseFieldText(FieldKind::ObjectRef, " body/wheel ", paths, error));
    EXPECT_THAT(paths, ElementsAre("body/wheel"));

    ASSERT_TRUE(engine::parseFieldText(FieldKind::ComponentRefList, "a; b/c ;d", paths, error));
    EXPECT_THAT(paths, ElementsAre("a", "b/c", "d"));

    // An empty reference list parses successfully and must clear the three paths of the call
    // before.
    ASSERT_TRUE(engine::parseFieldText(FieldKind::ObjectRefList, "", paths, error));
    EXPECT_TRUE(paths.empty());
}

// Catches a reference kind not known as one (its paths would never be
// resolved) and kinds without a readable name for error messages.
TEST(FieldValueTest, KindsAndTheirNames)
{
    // Both lists are written by hand, so a new FieldKind is covered only once it is added to one
    // of them.
    const FieldKind references[] = {FieldKind::ObjectRef, FieldKind::ComponentRef, FieldKind::ObjectRefList,
                                    FieldKind::ComponentRefList};
    for (const FieldKind kind : references)
        EXPECT_TRUE(engine::isReferenceKind(kind)) << engine::fieldKindName(kind);
    const FieldKind values[] = {FieldKind::Bool,      FieldKind::Int,      FieldKind::Float,     FieldKind::String,
                                FieldKind::Vec2,      FieldKind::Vec3,     FieldKind::Vec4,      FieldKind::IntList,
                                FieldKind::FloatList, FieldKind::Vec3List, FieldKind::StringList};
    for (const FieldKind kind : values) {
        EXPECT_FALSE(engine::isReferenceKind(kind)) << engine::fieldKindName(kind);
        // Compares the characters, not the pointers; "value" counts here as a name that says
        // nothing about the kind.
        EXPECT_STRNE(engine::fieldKindName(kind), "value");
    }
}

} // namespace
