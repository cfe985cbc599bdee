#include "support/GameProcess.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Catches an installed game that still needs its build or source tree, or
// an install that leaves out what the menu, the icon theme, the software
// centre or `man` look for.
TEST(InstallTest, TheInstalledGameRunsFromAnotherFolderOnItsOwnFiles)
{
    TempFolder prefix;
    const std::string install = game_process::quoted(CRUST_CMAKE_COMMAND) + " --install " +
                                game_process::quoted(CRUST_TEST_BINARY_DIR) + " --prefix " +
                                game_process::quoted(prefix.path().string()) + " >" +
                                game_process::quoted((prefix.path() / "install.log").string()) + " 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << readFile(prefix.path() / "install.log");

    const fs::path share = prefix.path() / "share";
    for (const fs::path& file :
         {prefix.path() / "bin/crust-courier", share / "applications/com.crustcourier.game.desktop",
          share / "metainfo/com.crustcourier.game.metainfo.xml", share / "man/man6/crust-courier.6.gz",
          share / "icons/hicolor/16x16/apps/crust-courier.png", share / "icons/hicolor/48x48/apps/crust-courier.png",
          share / "icons/hicolor/256x256/apps/crust-courier.png", share / "crust-courier/Resources/xmlData/level.xml",
          share / "crust-courier/Resources/audios/bgm_game.wav",
          share / "crust-courier/Resources/icons/crust-courier.png"})
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    const std::string desktop = readFile(share / "applications/com.crustcourier.game.desktop");
    EXPECT_NE(desktop.find("\nExec=crust-courier\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nIcon=crust-courier\n"), std::string::npos) << desktop;

    TempFolder elsewhere;
    const std::string run = "cd " + game_process::quoted(elsewhere.path().string()) + " && " +
                            game_process::quoted((prefix.path() / "bin/crust-courier").string()) +
                            " --headless --seconds 3 --verbose --data-dir data 2>" +
                            game_process::quoted((elsewhere.path() / "stderr.txt").string());
    const int status = std::system(run.c_str());
    const std::string errors = readFile(elsewhere.path() / "stderr.txt");
    EXPECT_EQ(status, 0) << errors;
    EXPECT_NE(errors.find("resource root " + (share / "crust-courier/Resources").string()), std::string::npos)
        << errors;
    EXPECT_EQ(errors.find(CRUST_SOURCE_DIR), std::string::npos) << errors;
    EXPECT_EQ(errors.find("[error]"), std::string::npos) << errors;
}

} // namespace
