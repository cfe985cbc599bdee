#include "support/GameProcess.h"
#include "support/Prerequisite.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// Catches what the system's libraries print on their own (the sound
// library's search for a card, SDL's log) reaching a player's terminal: in
// a window run with no sound card every line there is one of the game's
// own "[level] text" lines, and one of them says there is no sound device.
TEST(TerminalTest, AWindowRunShowsOnlyTheGamesOwnLines)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        CRUST_MISSING_PREREQUISITE() << "needs xvfb-run (scripts/deps.sh installs xvfb)";
    TempFolder folder;
    const std::string run = "cd " + game_process::quoted(folder.path().string()) +
                            " && timeout 120 xvfb-run -a -s '-screen 0 1280x1024x24' " +
                            game_process::quoted(game_process::binary) + " --seconds 1 --data-dir data 2>stderr.txt";
    ASSERT_EQ(std::system(run.c_str()), 0) << readFile(folder.path() / "stderr.txt");
    const std::string errors = readFile(folder.path() / "stderr.txt");
    std::istringstream lines(errors);
    int ownLines = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind("[", 0), 0u) << "not the game's: " << line;
        ++ownLines;
    }
    EXPECT_GT(ownLines, 0);
    if (errors.find("ALSA") != std::string::npos || errors.find("no sound device") != std::string::npos) {
        EXPECT_NE(errors.find("[warning] no sound device"), std::string::npos) << errors;
    }
}

} // namespace
