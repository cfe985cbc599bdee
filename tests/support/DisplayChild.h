#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <unistd.h>

// Runs some of this test program's own (disabled) tests in a child process
// that has a display: under xvfb-run when it is installed, else on the
// display we have. The GL side of a test runs there, so the test itself
// needs no display; the parent checks what the child wrote.
//
// The child asks SDL for X11 and nothing else, and its X server does not
// reset when its last client leaves (-noreset): a display that goes away
// fails the child, where SDL would otherwise carry on with its off-screen
// driver and the test pass without ever reaching X.
class DisplayChild {
public:
    // Empty when a child can have a display; otherwise why not, for GTEST_SKIP.
    static std::string whyNoDisplay()
    {
        const char* display = std::getenv("DISPLAY");
        if (xvfbRun().empty() && (!display || !*display))
            return "no display can be had: xvfb-run is not installed (scripts/deps.sh installs xvfb) and DISPLAY is "
                   "not set";
        return {};
    }

    // Runs the tests matching `filter` with `environment` ("NAME='value' ..."
    // words for env, after SDL_VIDEODRIVER=x11, so they may override it) and
    // at most two minutes; returns the exit status and the child's output in
    // `output`.
    static int run(const std::string& filter, const std::string& environment, std::string& output)
    {
        const std::filesystem::path log =
            std::filesystem::temp_directory_path() / ("crust-display-child-" + std::to_string(::getpid()) + ".log");
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const std::string xvfb = xvfbRun();
        // Each child looks for a free display from a number of its own: two
        // children started at once from the first free number may both take it.
        const std::string firstDisplay = std::to_string(100 + ::getpid() % 20000);
        const std::string server =
            xvfb.empty() ? std::string()
                         : "'" + xvfb + "' -a -n " + firstDisplay + " -s '-screen 0 1280x1024x24 -noreset' ";
        const std::string command = "env SDL_VIDEODRIVER=x11 " + environment + " timeout 120 " + server + "'" + self +
                                    "' --gtest_also_run_disabled_tests --gtest_filter='" + filter + "' > '" +
                                    log.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream childLog(log);
        output.assign(std::istreambuf_iterator<char>(childLog), std::istreambuf_iterator<char>());
        std::filesystem::remove(log);
        return status;
    }

private:
    static std::string xvfbRun()
    {
        const char* path = std::getenv("PATH");
        std::stringstream dirs(path ? path : "");
        std::string dir;
        while (std::getline(dirs, dir, ':')) {
            const std::filesystem::path candidate = std::filesystem::path(dir) / "xvfb-run";
            if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0)
                return candidate.string();
        }
        return {};
    }
};
