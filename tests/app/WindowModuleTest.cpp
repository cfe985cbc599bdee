#include "support/GameProcess.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every shared object the dynamic loader loaded into a run of the game, as
// its LD_DEBUG=libs report tells them (a file per process in `folder`).
std::string loadedLibraries(const fs::path& folder)
{
    std::string report;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("ld.", 0) == 0)
            report += readFile(entry.path());
    }
    return report;
}

// Unsets the display variables for the life of the object, so that a
// window run finds no display and goes on headless after loading the module.
class NoDisplay {
public:
    NoDisplay()
    {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
            if (const char* value = std::getenv(name))
                saved_.emplace_back(name, value);
            ::unsetenv(name);
        }
    }
    ~NoDisplay()
    {
        for (const auto& [name, value] : saved_)
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    NoDisplay(const NoDisplay&) = delete;
    NoDisplay& operator=(const NoDisplay&) = delete;

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

// Catches a headless run that loads the window's libraries (SDL, GL, the
// sound library) or the window module. The window run beside it, which
// loads the module and then finds no display, shows that the report does
// name them when they are loaded.
TEST(WindowModuleTest, OnlyAWindowRunLoadsTheWindowLibraries)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        bool window;
    } cases[] = {
        {"headless", {"--headless", "--seconds", "0.5", "--data-dir", "data"}, false},
        {"window, no display", {"--seconds", "0.5", "--data-dir", "data", "--scene", "Demo"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path where = folder.path() / (c.window ? "window" : "headless");
        fs::create_directories(where / "ld");
        const game_process::Result result =
            game_process::run(where, c.arguments, {"LD_DEBUG=libs", "LD_DEBUG_OUTPUT=" + (where / "ld/ld").string()});
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        const std::string loaded = loadedLibraries(where / "ld");
        ASSERT_NE(loaded.find("libstdc++"), std::string::npos) << "no loader report:\n" << loaded;
        for (const char* library : {"crust-window.so", "libSDL2", "libepoxy"})
            EXPECT_EQ(loaded.find(library) != std::string::npos, c.window) << library << " in\n" << loaded;
        if (!c.window) {
            EXPECT_EQ(loaded.find("libasound"), std::string::npos) << loaded;
            EXPECT_EQ(loaded.find("libGL"), std::string::npos) << loaded;
        }
    }
}

// Catches a window run whose module is missing or broken crashing, running
// on in silence, or giving more than one line: it names the module's file
// and the fault and exits 3. A headless run never needs the module.
TEST(WindowModuleTest, AMissingOrBrokenModuleEndsAWindowRunWithOneLine)
{
    NoDisplay noDisplay;
    TempFolder folder;
    // A copy of the game with a module of the test's choosing beside it.
    const fs::path bin = folder.path() / "bin";
    fs::create_directories(bin);
    const fs::path game = bin / "crust-courier";
    std::error_code ec;
    fs::create_hard_link(game_process::binary, game, ec);
    if (ec)
        fs::copy_file(game_process::binary, game);
    const fs::path module = bin / "crust-window.so";

    enum class Put { Nothing, Folder, Garbage, Empty, OtherLibrary, OtherVersion };
    const struct {
        const char* what;
        Put put;
        const char* fault;
    } cases[] = {
        {"missing", Put::Nothing, "is missing"},
        {"a folder in its place", Put::Folder, "is not a file"},
        {"not a shared object", Put::Garbage, "cannot be loaded: "},
        {"empty", Put::Empty, "cannot be loaded: "},
        {"another library", Put::OtherLibrary, "is no window module of this game"},
        {"another version's module", Put::OtherVersion, "belongs to another version of the game"},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(module);
        switch (c.put) {
        case Put::Nothing: break;
        case Put::Folder: fs::create_directories(module); break;
        case Put::Garbage:
            std::ofstream(module) << "\x7f"
                                     "ELF but not really"
                                  << std::string(4096, 'x');
            break;
        case Put::Empty: std::ofstream{module}; break;
        case Put::OtherLibrary: fs::copy_file(CRUST_FILE_FAULT_SHIM, module); break;
        case Put::OtherVersion: fs::copy_file(CRUST_OTHER_VERSION_WINDOW_MODULE, module); break;
        }
        const fs::path where = folder.path() / ("run-" + std::to_string(run++));
        const game_process::Result window =
            game_process::runProgram(game.string(), where, {"--seconds", "0.5", "--data-dir", "data"});
        EXPECT_EQ(window.exitCode, 3) << window.errors;
        EXPECT_EQ(window.errors.rfind("[error] the window module " + module.string() + " " + c.fault, 0), 0u)
            << window.errors;
        EXPECT_EQ(std::count(window.errors.begin(), window.errors.end(), '\n'), 1) << window.errors;

        const game_process::Result headless =
            game_process::runProgram(game.string(), where, {"--headless", "--seconds", "0.5", "--data-dir", "data"});
        EXPECT_EQ(headless.exitCode, 0) << headless.errors;
        EXPECT_EQ(headless.errors.find("window module"), std::string::npos) << headless.errors;
    }
}

} // namespace
