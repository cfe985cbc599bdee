#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"
#include "platform/resources/TextAsset.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Two resource roots in a fresh temporary folder, "lower" under "upper",
// on top of the default roots.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lower_ = folder_ / "lower";
        upper_ = folder_ / "upper";
        fs::create_directories(lower_);
        fs::create_directories(upper_);
        engine::Resources::resetRoots();
        engine::Resources::addRoot(lower_);
        engine::Resources::addRoot(upper_);
        logHook_ =
            engine::Log::subscribe([this](engine::LogLevel level, const std::string& message, const std::string&) {
                if (level >= engine::LogLevel::Error)
                    errors_.push_back(message);
            });
    }

    void TearDown() override
    {
        engine::Log::unsubscribe(logHook_);
        engine::Resources::resetRoots();
    }

    std::string textOf(const std::string& path)
    {
        auto asset = engine::Resources::load<engine::TextAsset>(path);
        return asset ? asset->text() : std::string("<none>");
    }

    TempFolder folder_;
    fs::path lower_;
    fs::path upper_;
    std::vector<std::string> errors_;
    std::size_t logHook_ = 0;
};

// Catches roots searched bottom-up, or an upper root hiding only files of
// the same extension instead of the whole resource path.
TEST_F(ResourcesTest, LaterRootHidesEarlierOne)
{
    writeFile(lower_ / "xmlData/both.txt", "lower");
    writeFile(upper_ / "xmlData/both.txt", "upper");
    writeFile(lower_ / "xmlData/onlyLower.txt", "lower only");
    writeFile(lower_ / "xmlData/mixed.xml", "lower xml");
    writeFile(upper_ / "xmlData/mixed.txt", "upper txt");

    EXPECT_EQ(textOf("xmlData/both"), "upper");
    EXPECT_EQ(textOf("xmlData/onlyLower"), "lower only");
    EXPECT_EQ(textOf("xmlData/mixed"), "upper txt");

    auto asset = engine::Resources::load<engine::TextAsset>("xmlData/both");
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->resourcePath(), "xmlData/both");
    EXPECT_EQ(asset->sourceFile(), upper_ / "xmlData/both.txt");
}

// Catches a path escaping its root: each of these is refused even though a
// file exists where it would lead, and the error names the path.
TEST_F(ResourcesTest, PathsLeavingTheRootAreRefusedWithAnErrorNamingThem)
{
    writeFile(folder_ / "secret.txt", "outside");
    writeFile(lower_ / "inner/secret.txt", "inside but reached through ..");
    writeFile(lower_ / "b.txt", "reached through a/../b");
    const std::string absolute = (folder_ / "secret").string();

    const std::vector<std::string> refused{
        "..",      "../secret",     "a/../b",     "inner/../../secret", "inner/..", absolute,
        "/secret", "inner\\secret", "..\\secret", "C:/secret",          "C:secret", "",
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE("path \"" + path + "\"");
        errors_.clear();
        EXPECT_FALSE(engine::Resources::isSafePath(path));
        EXPECT_EQ(engine::Resources::load<engine::TextAsset>(path), nullptr);
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_.front().find("\"" + path + "\""), std::string::npos) << errors_.front();
    }
}

// Catches a symbolic link inside a root being followed out of it (a file
// link and a folder link), while links that stay inside (to a file or a
// folder), and a root that is itself reached through a link, still load.
TEST_F(ResourcesTest, SymbolicLinksLeadingOutOfTheRootAreRefused)
{
    writeFile(folder_ / "outside/secret.txt", "outside");
    writeFile(lower_ / "real/inside.txt", "inside");
    fs::create_symlink(folder_ / "outside/secret.txt", lower_ / "fileLink.txt");
    fs::create_directories(lower_ / "xmlData");
    fs::create_symlink(folder_ / "outside", lower_ / "xmlData/folderLink");
    fs::create_symlink(lower_ / "real/inside.txt", lower_ / "innerLink.txt");
    fs::create_symlink(lower_ / "real", lower_ / "xmlData/innerFolderLink");
    fs::create_symlink(lower_, folder_ / "linkedRoot");

    for (const std::string path : {"fileLink", "xmlData/folderLink/secret"}) {
        SCOPED_TRACE(path);
        errors_.clear();
        EXPECT_EQ(engine::Resources::load<engine::TextAsset>(path), nullptr);
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_.front().find("\"" + path + "\""), std::string::npos) << errors_.front();
        EXPECT_NE(errors_.front().find("outside its resource root"), std::string::npos) << errors_.front();
    }

    errors_.clear();
    EXPECT_EQ(textOf("innerLink"), "inside");
    EXPECT_EQ(textOf("xmlData/innerFolderLink/inside"), "inside");
    engine::Resources::setRoots({folder_ / "linkedRoot"});
    EXPECT_EQ(textOf("real/inside"), "inside");
    EXPECT_TRUE(errors_.empty());
}
// Catches an over-eager check that refuses names which merely contain dots.
TEST_F(ResourcesTest, NamesWithDotsStayInsideAndLoad)
{
    writeFile(lower_ / "a..b/..c.txt", "dots");
    writeFile(lower_ / "v1.2/x.txt", "version");
    EXPECT_EQ(textOf("a..b/..c"), "dots");
    EXPECT_EQ(textOf("v1.2/x"), "version");
    EXPECT_TRUE(errors_.empty());
}

// Catches a missing resource reported as an error or as an empty asset.
TEST_F(ResourcesTest, MissingResourceIsNullWithoutError)
{
    EXPECT_EQ(engine::Resources::load<engine::TextAsset>("xmlData/nothingHere"), nullptr);
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(engine::Resources::cachedCount(), 0u);
}

// Catches loads that bypass the cache, and unload removing the wrong entry
// or not letting the changed file be read again.
TEST_F(ResourcesTest, CachesUntilUnloaded)
{
    writeFile(lower_ / "a.txt", "first");
    writeFile(lower_ / "b.txt", "other");
    auto a = engine::Resources::load<engine::TextAsset>("a");
    auto b = engine::Resources::load<engine::TextAsset>("b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    writeFile(lower_ / "a.txt", "second");
    EXPECT_EQ(engine::Resources::load<engine::TextAsset>("a"), a);
    EXPECT_EQ(textOf("a"), "first");

    engine::Resources::unload("a");
    EXPECT_EQ(engine::Resources::cachedCount(), 1u);
    EXPECT_EQ(engine::Resources::load<engine::TextAsset>("b"), b);
    auto reloaded = engine::Resources::load<engine::TextAsset>("a");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded, a);
    EXPECT_EQ(reloaded->text(), "second");
    EXPECT_EQ(a->text(), "first") << "a holder keeps its asset after unload";
}

// Catches unloadUnused dropping assets somebody still holds, or keeping
// the ones nobody holds.
TEST_F(ResourcesTest, UnloadUnusedKeepsOnlyHeldAssets)
{
    writeFile(lower_ / "held.txt", "held");
    writeFile(lower_ / "loose.txt", "loose");
    auto held = engine::Resources::load<engine::TextAsset>("held");
    engine::Resources::load<engine::TextAsset>("loose");
    ASSERT_EQ(engine::Resources::cachedCount(), 2u);

    engine::Resources::unloadUnused();
    EXPECT_EQ(engine::Resources::cachedCount(), 1u);
    EXPECT_EQ(engine::Resources::load<engine::TextAsset>("held"), held);

    held.reset();
    engine::Resources::unloadUnused();
    EXPECT_EQ(engine::Resources::cachedCount(), 0u);
}

// Catches a cache keyed by path alone, which would hand a text asset to
// someone asking for a template of the same path (or the reverse).
TEST_F(ResourcesTest, SamePathOfTwoTypesAreTwoAssets)
{
    writeFile(lower_ / "Prefabs/box.template", "<template>\n  <object name=\"box\"/>\n</template>\n");
    writeFile(lower_ / "Prefabs/box.txt", "notes about the box");
    auto text = engine::Resources::load<engine::TextAsset>("Prefabs/box");
    auto prefab = engine::Resources::load<engine::Template>("Prefabs/box");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(text->text(), "notes about the box");
    ASSERT_EQ(prefab->nodes().size(), 1u);
    EXPECT_EQ(prefab->nodes()[0].name, "box");
    EXPECT_EQ(engine::Resources::cachedCount(), 2u);

    engine::Resources::unload("Prefabs/box");
    EXPECT_EQ(engine::Resources::cachedCount(), 0u) << "unloading a path unloads it for every type";
}

} // namespace

// Catches a text resource (a level or text table) of any size being read
// whole into memory: one larger than TextAsset::maxFileBytes is refused
// unread, with one line naming it; one at the limit still loads.
TEST_F(ResourcesTest, ATextLargerThanTheLimitIsRefusedUnread)
{
    writeFile(upper_ / "xmlData/huge.txt", "key=value\n");
    fs::resize_file(upper_ / "xmlData/huge.txt", engine::TextAsset::maxFileBytes + 1); // sparse
    EXPECT_EQ(engine::Resources::load<engine::TextAsset>("xmlData/huge"), nullptr);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find((upper_ / "xmlData/huge.txt").string()), std::string::npos) << errors_[0];
    EXPECT_NE(errors_[0].find("more than the " + std::to_string(engine::TextAsset::maxFileBytes)), std::string::npos)
        << errors_[0];

    engine::Resources::unload("xmlData/huge");
    fs::resize_file(upper_ / "xmlData/huge.txt", engine::TextAsset::maxFileBytes);
    const auto atTheLimit = engine::Resources::load<engine::TextAsset>("xmlData/huge");
    ASSERT_NE(atTheLimit, nullptr);
    EXPECT_EQ(atTheLimit->text().size(), engine::TextAsset::maxFileBytes);
}
