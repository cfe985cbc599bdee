#include "UiTestSupport.h"

#include "platform/ui/UiElement.h"
#include "platform/ui/UiPackage.h"
#include "platform/ui/UiPackages.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using engine::LogLevel;
using engine::UiPackages;

// Adds nothing to the shared fixture; it gives these tests their own suite name.
class UiPackagesTest : public UiFixture {};

// A package that places a component of the shared package registers that
// package too and builds the placed component under the name given.
TEST_F(UiPackagesTest, UseOfASharedPackageAddsAndBuildsIt)
{
    write("Panels/shared.xml",
          R"(<package><component name="Badge" size="40 40"><image name="dot" size="10 10"/></component></package>)");
    write("Panels/screen.xml", R"(<package><component name="Main">
        <use name="badge" package="Panels/shared" component="Badge" position="5 6"/>
        <use component="Local"/>
      </component><component name="Local" size="1 1"/></package>)");
    auto package = UiPackages::addPackage("Panels/screen");
    ASSERT_TRUE(package);
    EXPECT_TRUE(UiPackages::find("Panels/shared"));
    auto root = UiPackages::createObject("Panels/screen");
    ASSERT_TRUE(root);
    engine::UiElement* badge = root->child("badge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->position(), glm::vec2(5, 6)) << "the <use> overrides the placed component's position";
    EXPECT_EQ(badge->size(), glm::vec2(40, 40));
    EXPECT_TRUE(badge->findPath("dot"));
    EXPECT_TRUE(root->child("Local")) << "an unnamed <use> takes the component's name";
    // Adding again hands back the registered package rather than reading anew.
    EXPECT_EQ(UiPackages::addPackage("Panels/screen"), package);
}

// A set of files, as paths under the fixture's root with their text, in which adding Panels/a must
// fail, and a part of the expected error.
struct CycleCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    const char* fragment;
};

// A package whose component A places C1 three times, C1 places C2 three
// times, ..., down to C<levels>, an empty component.
std::string tripling(int levels)
{
    std::string text = "<package><component name=\"A\"><use component=\"C1\"/><use component=\"C1\"/>"
                       "<use component=\"C1\"/></component>";
    for (int i = 1; i < levels; ++i) {
        const std::string next = "C" + std::to_string(i + 1);
        text += "<component name=\"C" + std::to_string(i) + "\"><use component=\"" + next + "\"/><use component=\"" +
                next + "\"/><use component=\"" + next + "\"/></component>";
    }
    return text + "<component name=\"C" + std::to_string(levels) + "\"/></package>";
}

// Package references that go round, components that place themselves, and
// ones that would build more elements than a package may,
// are refused with one error naming the file, and nothing is registered.
TEST_F(UiPackagesTest, CyclesAndMissingComponentsAreRefused)
{
    const CycleCase cases[] = {
        {"two packages use each other",
         {{"Panels/a.xml",
           R"(<package><component name="A"><use package="Panels/b" component="B"/></component></package>)"},
          {"Panels/b.xml", R"(<package><component name="B">
<use package="Panels/a" component="A"/></component></package>)"}},
         "go round in a circle: Panels/a -> Panels/b -> Panels/a"},
        {"a component places itself",
         {{"Panels/a.xml", R"(<package><component name="A"><use component="C"/></component>
<component name="C"><use component="A"/></component></package>)"}},
         "places itself through <use>"},
        {"a used component is missing",
         {{"Panels/a.xml", R"(<package><component name="A">
<use package="Panels/b" component="Nope"/></component></package>)"},
          {"Panels/b.xml", R"(<package><component name="B"/></package>)"}},
         "package 'Panels/b' has no component 'Nope'"},
        // Each component places the next three times: 3^12 elements from a
        // file of a few hundred bytes.
        {"components growing exponentially",
         {{"Panels/a.xml", tripling(12)}},
         "a.xml:1: <component name=\"C3\">: with its <use>s placed it would build more than 20000 elements"},
        {"a used package is malformed",
         {{"Panels/a.xml", R"(<package><component name="A">
<use package="Panels/b" component="B"/></component></package>)"},
          {"Panels/b.xml", R"(<package><component name="B">)"}},
         "b.xml:1:"},
    };
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.what);
        UiPackages::clear();
        for (const auto& [file, text] : c.files)
            write(file, text);
        LogCapture log;
        EXPECT_FALSE(UiPackages::addPackage("Panels/a"));
        ASSERT_EQ(log.count(LogLevel::Error), 1);
        const std::string error = log.last(LogLevel::Error);
        EXPECT_NE(error.find((root() / "Panels/").string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        EXPECT_TRUE(UiPackages::paths().empty()) << "a refused package leaves nothing registered";
    }
}

// Catches the element budget refusing a package that stays within it: 3^8
// elements expanded from <use>s build, each one of them.
TEST_F(UiPackagesTest, APackageWithinTheElementBudgetBuilds)
{
    write("Panels/a.xml", tripling(8));
    LogCapture log;
    ASSERT_TRUE(UiPackages::addPackage("Panels/a")) << log.last(LogLevel::Error);
    const std::shared_ptr<engine::UiElement> root = UiPackages::createObject("Panels/a", "A");
    ASSERT_TRUE(root);
    std::function<std::size_t(const engine::UiElement&)> count = [&](const engine::UiElement& e) {
        std::size_t n = 1;
        for (const auto& child : e.children())
            n += count(*child);
        return n;
    };
    // A, then 3 + 9 + ... + 3^8 placed components.
    EXPECT_EQ(count(*root), (std::size_t{19683} - 1) / 2);
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
}

// Removing a package unregisters it; trees built from it keep working, and
// a later build of a package that uses it builds an empty stand-in.
TEST_F(UiPackagesTest, RemovedPackageLeavesBuiltTreesAlone)
{
    write("Panels/shared.xml", R"(<package><component name="Badge" size="40 40"/></package>)");
    write(
        "Panels/screen.xml",
        R"(<package><component name="Main"><use name="b" package="Panels/shared" component="Badge"/></component></package>)");
    ASSERT_TRUE(UiPackages::addPackage("Panels/screen"));
    auto before = UiPackages::createObject("Panels/screen");
    EXPECT_TRUE(UiPackages::removePackage("Panels/shared"));
    EXPECT_FALSE(UiPackages::removePackage("Panels/shared"));
    EXPECT_EQ(before->child("b")->size(), glm::vec2(40, 40));
    LogCapture log;
    auto after = UiPackages::createObject("Panels/screen");
    ASSERT_TRUE(after);
    ASSERT_TRUE(after->child("b"));
    EXPECT_EQ(after->child("b")->size(), glm::vec2(0, 0));
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
}

// Asking for what is not there is a warning and nullptr, never a crash.
TEST_F(UiPackagesTest, MissingPackageOrComponentGivesNull)
{
    LogCapture log;
    EXPECT_FALSE(UiPackages::createObject("Panels/none"));
    write("Panels/p.xml", R"(<package><component name="Main"/></package>)");
    ASSERT_TRUE(UiPackages::addPackage("Panels/p"));
    EXPECT_FALSE(UiPackages::createObject("Panels/p", "Other"));
    // One warning for the package that is not registered and one for the component that Panels/p
    // lacks. The count is taken before the failing addPackage, which logs an error instead.
    EXPECT_EQ(log.count(LogLevel::Warning), 2);
    EXPECT_FALSE(UiPackages::addPackage("Panels/none"));
    EXPECT_NE(log.last(LogLevel::Error).find("Panels/none"), std::string::npos);
}

// The shipped packages read cleanly.
TEST_F(UiPackagesTest, ShippedPackagesLoad)
{
    // These packages are not written by the test, so the resource roots must be reset before the
    // first addPackage looks for them.
    engine::Resources::resetRoots();
    LogCapture log;
    ASSERT_TRUE(UiPackages::addPackage("Panels/common"));
    ASSERT_TRUE(UiPackages::addPackage("Panels/demo"));
    // The last error is printed on failure, so a broken package shows its file and problem in the
    // test output.
    EXPECT_EQ(log.count(LogLevel::Error), 0) << log.last(LogLevel::Error);
    EXPECT_TRUE(UiPackages::createObject("Panels/demo"));
}

} // namespace
