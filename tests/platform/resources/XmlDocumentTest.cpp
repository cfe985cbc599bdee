#include "platform/resources/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::XmlDocument;
using engine::XmlElement;

std::vector<std::string> namesOf(const std::vector<XmlElement>& elements)
{
    std::vector<std::string> names;
    for (const XmlElement& e : elements)
        names.emplace_back(e.name());
    return names;
}

// Catches: children() reaching into grandchildren or returning text and
// comment nodes, and name filters that are not exact.
TEST(XmlDocument, ChildrenAreDirectElementsOnly)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.parse("<root>text<a/><!-- c --><b><a/></b><A/><a x='1'/></root>")) << doc.error();
    const XmlElement root = doc.documentElement();
    EXPECT_EQ(root.name(), "root");
    EXPECT_EQ(namesOf(root.children()), (std::vector<std::string>{"a", "b", "A", "a"}));
    EXPECT_EQ(root.children("a").size(), 2u);
    EXPECT_EQ(root.children("a")[1].attribute("x"), "1");
}

// Catches: a missing attribute confused with an empty one, or entities left
// unresolved.
TEST(XmlDocument, AttributesByName)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.parse("<r empty='' amp='a &amp; b' lt='&lt;x&gt;'/>"));
    const XmlElement r = doc.documentElement();
    EXPECT_EQ(r.attribute("empty"), "");
    EXPECT_EQ(r.attribute("amp"), "a & b");
    EXPECT_EQ(r.attribute("lt"), "<x>");
    EXPECT_FALSE(r.attribute("missing").has_value());
    EXPECT_FALSE(XmlElement().attribute("x").has_value());
    EXPECT_TRUE(XmlElement().children().empty());
}

// Catches: wrong line numbers in messages, for elements and for parse
// errors.
TEST(XmlDocument, LinesOfElementsAndErrors)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.parse("<?xml version='1.0'?>\n<root>\n  <a/>\n\n  <b/>\n</root>\n"));
    const auto children = doc.documentElement().children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(doc.documentElement().line(), 2);
    EXPECT_EQ(children[0].line(), 3);
    EXPECT_EQ(children[1].line(), 5);

    EXPECT_FALSE(doc.parse("<root>\n<a>\n</b>\n</root>"));
    EXPECT_EQ(doc.error().rfind("line 3: ", 0), 0u) << doc.error();
    EXPECT_FALSE(doc.documentElement());
}

// Catches: an element with the same attribute twice accepted (the reader
// then silently takes one), a walk of the tree that recursion makes fail
// on deep nesting, and a problem without its line.
TEST(XmlDocument, RepeatedAttributesAreNotWellFormed)
{
    XmlDocument doc;
    EXPECT_FALSE(doc.parse("<root>\n  <a id='1' name='n' id='2'/>\n</root>"));
    EXPECT_EQ(doc.errorLine(), 2);
    EXPECT_EQ(doc.errorProblem(), "<a> has the attribute \"id\" more than once");
    EXPECT_EQ(doc.error(), "line 2: <a> has the attribute \"id\" more than once");

    constexpr int depth = 100000;
    std::string deep;
    for (int i = 0; i < depth; ++i)
        deep += "<d i='1'>";
    deep += "<d k='1' k='2'/>";
    for (int i = 0; i < depth; ++i)
        deep += "</d>";
    EXPECT_FALSE(doc.parse(deep));
    EXPECT_NE(doc.error().find("\"k\" more than once"), std::string::npos) << doc.error();

    std::string many = "<r";
    for (int i = 0; i < 20000; ++i)
        many += " a" + std::to_string(i) + "='1'";
    EXPECT_TRUE(doc.parse(many + "/>")) << doc.error();
    EXPECT_FALSE(doc.parse(many + " a7='2'/>"));
    EXPECT_TRUE(doc.parse("<r a='1' b='2'/>")) << doc.error();
    EXPECT_EQ(doc.errorLine(), 0);
    EXPECT_EQ(doc.errorProblem(), "");
}

// Catches: an empty text reported as malformed, or malformed text reported
// as empty.
TEST(XmlDocument, EmptyTextsAreEmptyDocuments)
{
    struct Case {
        std::string text;
        bool ok;
        bool empty;
    };
    const std::vector<Case> cases{
        {"", true, true},
        {"  \n\t", true, true},
        {"<?xml version='1.0'?>\n<!-- nothing yet -->\n", true, true},
        {"<r/>", true, false},
        {"<r>", false, false},
        {"<r/><s/>", false, false},
        {"<r a='1' b='2' a='3'/>", false, false},
        {"<r><s x='1' x='1'/></r>", false, false},
        {"plain words", false, false},
    };
    for (const Case& c : cases) {
        XmlDocument doc;
        EXPECT_EQ(doc.parse(c.text), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(doc.isEmpty(), c.empty) << "'" << c.text << "'";
        if (!c.ok) {
            EXPECT_FALSE(doc.error().empty());
        }
    }
}

} // namespace
