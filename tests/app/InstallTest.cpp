/*
 * Installs the built game into a temporary prefix, checks the files there, then starts the
 * installed binary twice through the shell: headless first, then with a window on a virtual X
 * display. Both runs work in a second temporary folder, each with its own data folder. Their
 * stderr goes to files that the checks search and print on failure.
 */
#include "support/GameProcess.h"
#include "support/Prerequisite.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Catches an installed game that still needs its build or source tree, an
// install that leaves out what the menu, the icon theme, the software centre
// or `man` look for, and an installed game that cannot open its window (its
// window module left out, or not where the game looks).
TEST(InstallTest, TheInstalledGameRunsFromAnotherFolderOnItsOwnFiles)
{
    TempFolder prefix;
    // The shell opens install.log before CMake starts, so the prefix folder must already exist.
    const std::string install = game_process::quoted(CRUST_CMAKE_COMMAND) + " --install " +
                                game_process::quoted(CRUST_TEST_BINARY_DIR) + " --prefix " +
                                game_process::quoted(prefix.path().string()) + " >" +
                                game_process::quoted((prefix.path() / "install.log").string()) + " 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << readFile(prefix.path() / "install.log");

    const fs::path share = prefix.path() / "share";
    // EXPECT rather than ASSERT, so one run names every file left out.
    for (const fs::path& file :
         {prefix.path() / "bin/crust-courier", prefix.path() / CRUST_INSTALL_LIBDIR / "crust-courier/crust-window.so",
          share / "applications/com.crustcourier.game.desktop", share / "metainfo/com.crustcourier.game.metainfo.xml",
          share / "man/man6/crust-courier.6.gz", share / "icons/hicolor/16x16/apps/crust-courier.png",
          share / "icons/hicolor/48x48/apps/crust-courier.png", share / "icons/hicolor/256x256/apps/crust-courier.png",
          share / "crust-courier/Resources/xmlData/level.xml", share / "crust-courier/Resources/audios/bgm_game.wav",
          share / "crust-courier/Resources/icons/crust-courier.png"})
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    const std::string desktop = readFile(share / "applications/com.crustcourier.game.desktop");
    // The newlines on both sides demand a whole line: "TryExec=crust-courier" or an Exec with a
    // path in front does not match.
    EXPECT_NE(desktop.find("\nExec=crust-courier\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nIcon=crust-courier\n"), std::string::npos) << desktop;

    TempFolder elsewhere;
    // The relative data folder lands in the new working directory, and a failed cd also gives a
    // non-zero status.
    const std::string run = "cd " + game_process::quoted(elsewhere.path().string()) + " && " +
                            game_process::quoted((prefix.path() / "bin/crust-courier").string()) +
                            " --headless --seconds 3 --verbose --data-dir data 2>" +
                            game_process::quoted((elsewhere.path() / "stderr.txt").string());
    const int status = std::system(run.c_str());
    const std::string errors = readFile(elsewhere.path() / "stderr.txt");
    EXPECT_EQ(status, 0) << errors;
    // Exit status 0 is not enough here, since a game reading its resources from another tree could
    // also end with 0.
    EXPECT_NE(errors.find("resource root " + (share / "crust-courier/Resources").string()), std::string::npos)
        << errors;
    // Holds only while the temporary folders lie outside the source tree, because the resource
    // root line prints the prefix path.
    EXPECT_EQ(errors.find(CRUST_SOURCE_DIR), std::string::npos) << errors;
    EXPECT_EQ(errors.find("[error]"), std::string::npos) << errors;

    // Asked only now, so the headless checks above have run even where xvfb-run is absent.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        CRUST_MISSING_PREREQUISITE() << "needs xvfb-run (scripts/deps.sh installs xvfb)";
    // With -a, xvfb-run picks a free display number, so parallel runs do not collide. A hung game
    // is ended after 120 s with status 124, which fails the status check.
    const std::string window = "cd " + game_process::quoted(elsewhere.path().string()) +
                               " && timeout 120 xvfb-run -a -s '-screen 0 1280x1024x24' " +
                               game_process::quoted((prefix.path() / "bin/crust-courier").string()) +
                               " --seconds 0.5 --data-dir window-data 2>" +
                               game_process::quoted((elsewhere.path() / "window.txt").string());
    const int windowStatus = std::system(window.c_str());
    const std::string windowErrors = readFile(elsewhere.path() / "window.txt");
    EXPECT_EQ(windowStatus, 0) << windowErrors;
    EXPECT_NE(windowErrors.find("[info] window "), std::string::npos) << windowErrors;
    EXPECT_EQ(windowErrors.find("[error]"), std::string::npos) << windowErrors;
}

} // namespace
