#include "platform/core/InstallPaths.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using engine::InstallPaths;

// Catches an installed game that looks for its resources anywhere but
// beside its binary, or that takes a stray folder for them.
TEST(InstallPathsTest, FindsTheResourcesOfAnInstalledBinaryOnly)
{
    const struct {
        const char* what;
        const char* made; // folder made below the prefix, "" for none
        bool found;
    } cases[] = {
        {"an installed tree", "share/crust-courier/Resources/xmlData", true},
        {"a Resources folder with no tables", "share/crust-courier/Resources/audios", false},
        {"nothing beside the binary", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder prefix;
        std::filesystem::create_directories(prefix.path() / "bin");
        if (*c.made)
            std::filesystem::create_directories(prefix.path() / c.made);
        const std::filesystem::path found = InstallPaths::installedResources(prefix.path() / "bin" / "crust-courier");
        if (c.found)
            EXPECT_EQ(found, prefix.path() / "share/crust-courier/Resources");
        else
            EXPECT_TRUE(found.empty()) << found;
    }
}

// Catches a game that looks for its window module anywhere but beside its
// binary in the build tree, or in its own folder of the library folder once
// installed.
TEST(InstallPathsTest, FindsTheWindowModuleBesideTheBinaryOrInTheInstalledLibraries)
{
    TempFolder prefix;
    const std::filesystem::path binary = prefix.path() / "bin" / "crust-courier";
    std::filesystem::create_directories(prefix.path() / "bin");
    EXPECT_EQ(InstallPaths::windowModule(binary, "crust-window.so"), prefix.path() / "bin" / "crust-window.so");

    std::filesystem::create_directories(prefix.path() / "share/crust-courier/Resources/xmlData");
    const std::filesystem::path installed = InstallPaths::windowModule(binary, "crust-window.so");
    EXPECT_EQ(installed.filename(), "crust-window.so");
    EXPECT_EQ(installed.parent_path().filename(), "crust-courier");
    const std::string below = installed.lexically_relative(prefix.path()).string();
    EXPECT_EQ(below.rfind("lib", 0), 0u) << installed;
}

// Catches a build-tree binary that loses its two roots (the source assets
// and the generated clips).
TEST(InstallPathsTest, ABuildTreeBinaryUsesTheSourceAndGeneratedRoots)
{
    ASSERT_EQ(InstallPaths::resourceRoots().size(), 2u);
    EXPECT_TRUE(std::filesystem::is_directory(InstallPaths::resourceRoots()[0] / "xmlData"));
}

} // namespace
