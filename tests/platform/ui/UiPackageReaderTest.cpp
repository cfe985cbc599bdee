/*
 * Checks how UI packages written as XML become element trees, and how malformed ones are turned
 * down. Tests write a file under the fixture's resource root, then load it by its path without the
 * extension. They go either straight through UiPackageReader, which hands back an error string, or
 * through UiPackages, which registers the package and then builds its object. The text resolver
 * and the registered packages are static state shared between tests, so the test that changes the
 * resolver clears it again at its end.
 */
#include "UiTestSupport.h"

#include "platform/ui/UiButton.h"
#include "platform/ui/UiController.h"
#include "platform/ui/UiElement.h"
#include "platform/ui/UiPackage.h"
#include "platform/ui/UiPackageReader.h"
#include "platform/ui/UiPackages.h"
#include "platform/render/Font.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiTextField.h"
#include "platform/ui/UiTransition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace {

using engine::UiPackageReader;

// Serves three tests: read whole, cut in half as the truncated case, and read again after a
// refusal. The controller and the transition name "box" before the image that declares it, so
// reading it also proves that targets may be declared further down.
const char* const goodPackage = R"(<?xml version="1.0" encoding="utf-8"?>
<package main="Main">
  <component name="Main" size="720 1280">
    <controller name="state" selected="idle">
      <page name="idle"><set target="box" visible="false"/></page>
      <page name="start"><set target="box" visible="true" position="10 20"/></page>
    </controller>
    <transition name="open" time="unscaled">
      <key target="box" at="0" alpha="0"/>
      <key target="box" at="0.5" alpha="1"/>
      <label name="half" at="0.25"/>
    </transition>
    <image name="box" size="100 50" color="#ff000080"/>
    <button name="btn" position="0 100" size="200 80" title="Go" page="state:start" play="open"/>
    <slider name="s" size="300 20" min="0" max="10" value="4"/>
    <text name="t" size="300 40" text="你好" align="center"/>
    <group name="g"><image name="inner" size="4 4"/></group>
  </component>
</package>
)";

// Both helpers must name the same file: errorOf() writes and loads Panels/bad, and file() gives
// the full path that each error is expected to start with.
class UiPackageReaderTest : public UiFixture {
protected:
    // The error of loading `text` as Panels/bad, empty when it loaded.
    std::string errorOf(const std::string& text)
    {
        // Overwrites the text of the previous call, so one test can try many packages in turn.
        write("Panels/bad.xml", text);
        std::string error;
        auto package = UiPackageReader::load("Panels/bad", error);
        if (package)
            return {};
        // A refusal without a message would return an empty string, which callers take for a
        // successful load; this line makes that case fail.
        EXPECT_FALSE(error.empty());
        return error;
    }
    std::string file() const { return (root() / "Panels/bad.xml").string(); }
};

// A well-formed package reads into the kinds, pages and tracks it declares.
TEST_F(UiPackageReaderTest, GoodPackageBuildsWhatItDeclares)
{
    write("Panels/good.xml", goodPackage);
    std::string error;
    auto package = UiPackageReader::load("Panels/good", error);
    ASSERT_TRUE(package) << error;
    // The name is the last part of the path, not the whole "Panels/good".
    EXPECT_EQ(package->name(), "good");
    auto root = package->create("Main");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->size(), glm::vec2(720, 1280));
    ASSERT_TRUE(root->childAs<engine::UiButton>("btn"));
    EXPECT_EQ(root->childAs<engine::UiButton>("btn")->title(), "Go");
    ASSERT_TRUE(root->childAs<engine::UiSlider>("s"));
    EXPECT_FLOAT_EQ(root->childAs<engine::UiSlider>("s")->value(), 4.0f);
    EXPECT_EQ(root->childAs<engine::UiTextField>("t")->text(), "你好");
    EXPECT_EQ(root->child("g")->kind(), engine::UiElement::Kind::Group);
    // The 80 at the end of #ff000080 is 128/255, about 0.5, so a reader that put it into the
    // element's alpha would give 0.5 here. A transition whose first key (alpha 0) was applied
    // without being played would give 0.
    EXPECT_NEAR(root->child("box")->colour().a, 1.0f, 1e-6f) << "the colour's alpha tints; the element alpha stays";
    // The selected page was applied at build time.
    EXPECT_FALSE(root->child("box")->visible());
    ASSERT_TRUE(root->controller("state"));
    ASSERT_TRUE(root->transition("open"));
    EXPECT_TRUE(root->transition("open")->unscaled());
    // The last key, at 0.5, sets the duration; the label at 0.25 lies within it.
    EXPECT_FLOAT_EQ(root->transition("open")->duration(), 0.5f);
}

// One malformed package and what its refusal must say. The text is a std::string because the
// UTF-16 row holds zero bytes, at which a plain C string would end.
struct BadCase {
    const char* what;
    std::string text;
    // Zero leaves the line unchecked, as for the truncated package, whose cut moves whenever
    // goodPackage is edited.
    int line;             // the line the error must name
    // An empty fragment is found in every string, so it checks nothing.
    const char* fragment; // part of the problem text
};

// Each malformed package is refused with one line naming the file, the
// line and the problem; none crashes.
TEST_F(UiPackageReaderTest, BadPackagesGiveOneLineNamingFileAndElement)
{
    const std::string good = goodPackage;
    // Far deeper than the limit, so that a reader recursing without one would run out of stack.
    std::string deep = "<package><component name=\"Main\">";
    for (int i = 0; i < 100000; ++i)
        deep += i < 40 ? "\n<group name=\"c" + std::to_string(i) + "\">" : std::string("<group>");
    // Every group is closed again, which leaves the depth as the only thing wrong with the text.
    for (int i = 0; i < 100000; ++i)
        deep += "</group>";
    deep += "</component></package>";
    const BadCase cases[] = {
        {"truncated", good.substr(0, good.size() / 2), 0, ""},
        {"empty", "", 1, "holds no <package>"},
        {"only a declaration", "<?xml version=\"1.0\"?>\n", 1, "holds no <package>"},
        {"nested deep", deep, 33, "<group name=\"c31\">: elements nest deeper than 32"},
        {"latin-1 bytes", "<package>\n<component name=\"caf\xE9\"/></package>", 2, "not UTF-8"},
        {"UTF-16", std::string("\xFF\xFE<\0p\0", 6), 1, "UTF-16"},
        {"declared latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><package/>", 1, "iso-8859-1"},
        {"wrong root", "<template/>", 1, "must be <package>"},
        {"no component", "<package/>", 1, "holds no <component>"},
        {"unknown kind", "<package>\n<component name=\"Main\">\n<imgae name=\"x\"/></component></package>", 3,
         "unknown component kind 'imgae'"},
        {"missing image",
         "<package>\n<component name=\"Main\">\n<image name=\"x\" sprite=\"Panels/none\"/></component></package>", 3,
         "no image 'Panels/none'"},
        {"image path leaves the root",
         "<package>\n<component name=\"Main\">\n<image name=\"x\" sprite=\"../../etc/x\"/></component></package>", 3,
         "leaves the resource root"},
        {"absolute image path",
         "<package>\n<component name=\"Main\">\n<image name=\"x\" sprite=\"/etc/x\"/></component></package>", 3,
         "leaves the resource root"},
        {"use path leaves the root",
         "<package>\n<component name=\"Main\">\n<use package=\"../x\" component=\"A\"/></component></package>", 3,
         "leaves the resource root"},
        {"unknown page",
         "<package><component name=\"Main\">\n<controller name=\"state\"><page name=\"a\"/></controller>\n"
         "<button name=\"b\" page=\"state:nope\"/></component></package>",
         3, "has no page 'nope'"},
        {"unknown controller",
         "<package><component name=\"Main\">\n<button name=\"b\" page=\"mode:a\"/></component></package>", 2,
         "no controller 'mode'"},
        {"unknown transition",
         "<package><component name=\"Main\">\n<button name=\"b\" play=\"nope\"/></component></package>", 2,
         "no transition 'nope'"},
        {"selected page missing",
         "<package><component name=\"Main\">\n<controller name=\"state\" selected=\"x\"><page "
         "name=\"a\"/></controller></component></package>",
         2, "no page 'x'"},
        {"page sets a missing element",
         "<package><component name=\"Main\">\n<controller name=\"state\"><page name=\"a\"><set target=\"ghost\" "
         "visible=\"false\"/></page></controller></component></package>",
         2, "names 'ghost'"},
        {"key moves a missing element",
         "<package><component name=\"Main\">\n<transition name=\"t\"><key target=\"ghost\" at=\"0\" "
         "alpha=\"1\"/></transition></component></package>",
         2, "names 'ghost'"},
        {"misspelt attribute",
         "<package><component name=\"Main\">\n<image name=\"x\" positon=\"1 2\"/></component></package>", 2,
         "no attribute 'positon'"},
        {"bad number",
         "<package><component name=\"Main\">\n<image name=\"x\" position=\"1 two\"/></component></package>", 2,
         "not a list of numbers"},
        {"not a number at all",
         "<package><component name=\"Main\">\n<image name=\"x\" alpha=\"nan\"/></component></package>", 2,
         "not a list of numbers"},
        {"bad colour", "<package><component name=\"Main\">\n<image name=\"x\" color=\"#12345\"/></component></package>",
         2, "not a colour"},
        {"two components of a name", "<package><component name=\"A\"/>\n<component name=\"A\"/></package>", 2,
         "a second component"},
        {"slider value out of range",
         "<package><component name=\"Main\">\n<slider name=\"s\" min=\"0\" max=\"1\" "
         "value=\"2\"/></component></package>",
         2, "outside min"},
        {"unknown easing",
         "<package><component name=\"Main\">\n<transition name=\"t\"><key at=\"0\" alpha=\"1\" "
         "ease=\"Wobble\"/></transition></component></package>",
         2, "unknown easing"},
        {"empty text key", "<package><component name=\"Main\">\n<text name=\"t\" textKey=\"\"/></component></package>",
         2, "an empty key"},
        {"text key on an image",
         "<package><component name=\"Main\">\n<image name=\"x\" textKey=\"k\"/></component></package>", 2,
         "no attribute 'textKey'"},
        {"font path leaves the root", "<package font=\"../fonts/x\"><component name=\"Main\"/>\n</package>", 1,
         "leaves the resource root"},
        {"loop that is not a boolean",
         "<package><component name=\"Main\">\n<transition name=\"t\" loop=\"often\"><key at=\"0\" "
         "alpha=\"1\"/></transition></component></package>",
         2, "loop"},
        {"children in an image",
         "<package><component name=\"Main\"><image name=\"x\">\n<image/></image></component></package>", 2,
         "holds no elements"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = errorOf(c.text);
        // Leaves the whole test at the first package that is accepted, since there is no error to
        // examine; the expectations below let the remaining rows run.
        ASSERT_FALSE(error.empty()) << "accepted";
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(error.rfind(file() + ":", 0), 0u) << error;
        if (c.line > 0) {
            EXPECT_NE(error.find(":" + std::to_string(c.line) + ":"), std::string::npos) << error;
        }
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

// A file too large to be a package is refused before it is parsed, naming the file.
TEST_F(UiPackageReaderTest, HugeFileIsRefused)
{
    std::string huge = "<package><component name=\"Main\">";
    // Padding with spaces keeps the XML well formed and the element count tiny, so only the size
    // can be the reason for refusal; the tags around it push the total past maxBytes.
    huge += std::string(UiPackageReader::maxBytes, ' ');
    huge += "</component></package>";
    const std::string error = errorOf(huge);
    // "cannot be read" follows the file name directly, with no line number between them.
    EXPECT_EQ(error.rfind(file() + ": cannot be read", 0), 0u) << error;
    EXPECT_NE(error.find("more than"), std::string::npos) << error;
}

// Too many elements are refused even when each is small.
TEST_F(UiPackageReaderTest, TooManyElementsAreRefused)
{
    std::string many = "<package><component name=\"Main\">";
    // The <= writes one image more than the limit, with the package and component elements on top,
    // so the test does not pin the exact boundary. The expected message spells out 20000, so a
    // change to maxElements needs a change there too.
    for (std::size_t i = 0; i <= UiPackageReader::maxElements; ++i)
        many += "<image/>";
    many += "</component></package>";
    EXPECT_NE(errorOf(many).find("more than 20000 elements"), std::string::npos);
}

// A package path that leaves the roots, or names nothing, is refused with the path named.
TEST_F(UiPackageReaderTest, PackagePathsOutsideTheRootsAreRefused)
{
    std::string error;
    EXPECT_FALSE(UiPackageReader::load("../Panels/bad", error));
    EXPECT_NE(error.find("../Panels/bad"), std::string::npos) << error;
    // The error string still holds the first message here. That message does not contain
    // "Panels/none", so the next check passes only if this load reported its own path.
    EXPECT_FALSE(UiPackageReader::load("Panels/none", error));
    EXPECT_NE(error.find("Panels/none"), std::string::npos) << error;
}

// After a refused package the reader still reads a good one (no state left behind).
TEST_F(UiPackageReaderTest, GoodPackageReadsAfterABadOne)
{
    ASSERT_FALSE(errorOf("<package><component name=\"Main\"><bogus/></component></package>").empty());
    // Goes through the same Panels/bad path as the refused text, so a result remembered for that
    // path would show up here.
    EXPECT_TRUE(errorOf(goodPackage).empty());
}

} // namespace

// Catches a textKey ignored (the package's own text shown in every
// language), a key the tables lack shown as nothing, and a missing key or
// reader without tables that says nothing.
TEST_F(UiPackageReaderTest, TextKeysTakeTheirTextsFromTheTablesAndFallBackWithAWarning)
{
    // The key "title" is used twice, by the text and by the page's <set>, so both routes are
    // covered. The element "bare" has a key but no text of its own to fall back on.
    const std::string package = R"(<package main="Main"><component name="Main">
  <controller name="state"><page name="a"><set target="t" textKey="title" text="TITLE"/></page></controller>
  <text name="t" size="300 40" textKey="title" text="TITLE"/>
  <button name="b" size="100 40" title="GO" textKey="go"/>
  <text name="bare" size="300 40" textKey="lonely"/>
</component></package>)";
    write("Panels/keyed.xml", package);
    struct Case {
        const char* what;
        bool tables;
        const char* title;
        const char* go;
        const char* bare;
        // Counts one warning for each textKey in the file that finds no text.
        std::size_t warnings;
    };
    // With tables only "lonely" is missing, giving 1. Without them all four uses fail: the page's
    // title, the text's title, the button's "go" and "lonely".
    const Case cases[] = {
        {"tables with both keys", true, "标题", "出发", "lonely", 1},
        {"no tables", false, "TITLE", "GO", "lonely", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the package registered by the previous case, so that the file is read again under
        // this case's resolver.
        engine::UiPackages::clear();
        if (c.tables) {
            UiPackageReader::setTextResolver([](const std::string& key) -> std::optional<std::string> {
                if (key == "title")
                    return "标题";
                if (key == "go")
                    return "出发";
                // An empty optional means the key is missing, which leads to the fallback and the
                // warning; it is not the same as a key whose text is empty.
                return std::nullopt;
            });
        } else {
            // An empty function removes the resolver, which is the state of a reader without
            // tables.
            UiPackageReader::setTextResolver({});
        }
        // Created inside the loop and before the package is added, so each case counts from zero
        // and includes warnings given while reading.
        LogCapture log;
        ASSERT_TRUE(engine::UiPackages::addPackage("Panels/keyed"));
        auto root = engine::UiPackages::createObject("Panels/keyed");
        ASSERT_TRUE(root);
        EXPECT_EQ(dynamic_cast<engine::UiTextField*>(root->child("t"))->text(), c.title);
        EXPECT_EQ(dynamic_cast<engine::UiButton*>(root->child("b"))->title(), c.go);
        // With neither a table entry nor a text attribute, the key itself is shown, so the gap is
        // visible on screen.
        EXPECT_EQ(dynamic_cast<engine::UiTextField*>(root->child("bare"))->text(), c.bare);
        root->controller("state")->setSelectedPage("a");
        EXPECT_EQ(dynamic_cast<engine::UiTextField*>(root->child("t"))->text(), c.title) << "the page's <set>";
        std::size_t warnings = 0;
        // Both the file name and the wording must match, so unrelated warnings do not disturb the
        // count.
        for (const auto& [level, message] : log.lines)
            warnings += level == engine::LogLevel::Warning && message.find("keyed.xml:") != std::string::npos &&
                        message.find("the text tables have no key") != std::string::npos;
        EXPECT_EQ(warnings, c.warnings);
    }
    // The resolver is static and would otherwise still answer in tests that run later in the same
    // process.
    UiPackageReader::setTextResolver({});
}

// Catches the display face not reaching the texts that name no font of
// their own, and the default face not kept for the texts that ask for it.
TEST_F(UiPackageReaderTest, APackageFontReachesEveryTextThatNamesNone)
{
    // The word and the button name no font and take the package's; the gear asks for @default,
    // which must win over it.
    write("Panels/faces.xml", R"(<package main="Main" font="@display"><component name="Main">
  <text name="word" size="300 40" text="Hello"/>
  <button name="b" size="100 40" title="Go"/>
  <text name="gear" size="40 40" font="@default" text="⚙"/>
</component></package>)");
    ASSERT_TRUE(engine::UiPackages::addPackage("Panels/faces"));
    auto root = engine::UiPackages::createObject("Panels/faces");
    ASSERT_TRUE(root);
    EXPECT_EQ(dynamic_cast<engine::UiTextField*>(root->child("word"))->font(), engine::Font::displayFont());
    EXPECT_EQ(dynamic_cast<engine::UiButton*>(root->child("b"))->font, engine::Font::displayFont());
    EXPECT_EQ(dynamic_cast<engine::UiTextField*>(root->child("gear"))->font(), engine::Font::defaultFont());
}

// Catches a looping transition that stops (or completes) at its end, or
// that does not pick up the time left over past the end.
TEST_F(UiPackageReaderTest, ALoopingTransitionStartsOverWithoutCompleting)
{
    // Alpha runs from 0 to 1 over a round of one second, so within a round the box's alpha equals
    // the transition's time and shows that the keys are really applied.
    write("Panels/loop.xml", R"(<package main="Main"><component name="Main">
  <transition name="pulse" loop="true">
    <key target="box" at="0" alpha="0"/>
    <key target="box" at="1" alpha="1"/>
  </transition>
  <image name="box" size="10 10"/>
</component></package>)");
    ASSERT_TRUE(engine::UiPackages::addPackage("Panels/loop"));
    auto root = engine::UiPackages::createObject("Panels/loop");
    ASSERT_TRUE(root);
    engine::UiTransition* pulse = root->transition("pulse");
    ASSERT_NE(pulse, nullptr);
    EXPECT_TRUE(pulse->looping());
    bool completed = false;
    pulse->play([&completed] { completed = true; });
    pulse->advance(0.75f);
    EXPECT_NEAR(root->child("box")->alpha(), 0.75f, 1e-5f);
    pulse->advance(0.5f); // 1.25: a quarter into the second round
    EXPECT_TRUE(pulse->playing());
    EXPECT_FALSE(completed);
    EXPECT_NEAR(pulse->time(), 0.25f, 1e-5f);
    EXPECT_NEAR(root->child("box")->alpha(), 0.25f, 1e-5f);
    // 0.25 + 10.3 = 10.55, which is ten whole rounds and 0.55 left over. Taking off just one round
    // would leave 9.55, so a long step has to drop every full round. The tolerance is wider
    // because float rounding grows with the larger sum.
    pulse->advance(10.3f);
    EXPECT_NEAR(pulse->time(), 0.55f, 1e-4f);
    // Stopping ends playback without calling the completion callback, just as wrapping round does.
    pulse->stop();
    EXPECT_FALSE(pulse->playing());
    EXPECT_FALSE(completed);
}
