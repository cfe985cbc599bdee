// crust-soak: the long soak. Plays LEVELS levels in one process (SoakRun)
// and prints what it measured; exit status 1 when a scene load's counts
// changed, the resident memory grew by 1 MB or more from the 100th level to
// the last, or the game did not end normally.
//   crust-soak [--levels N] [--window] [--minutes M] [--data-dir DIR] [--no-memory-limit] [game arguments...]
// --no-memory-limit reports the growth but does not fail on it: under a
// leak checker's allocator, which keeps pools of its own, it means little.
#include "soak/SoakRun.h"

#include "platform/device/SdlWindowBackend.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    SoakRun::Options options;
    options.levels = 1000;
    bool memoryLimit = true;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--levels" && i + 1 < argc) {
            options.levels = std::atoi(argv[++i]);
        } else if (argument == "--no-memory-limit") {
            memoryLimit = false;
        } else if (argument == "--window") {
            options.window = true;
            options.windowBackend = &engine::SdlWindowBackend::instance();
        } else if (argument == "--minutes" && i + 1 < argc) {
            options.wallSeconds = std::atof(argv[++i]) * 60.0;
        } else if (argument == "--data-dir" && i + 1 < argc) {
            options.dataFolder = argv[++i];
        } else {
            options.arguments.push_back(argument);
        }
    }
    if (options.levels < 1) {
        std::cerr << "crust-soak: --levels takes a positive whole number\n";
        return 2;
    }
    if (options.dataFolder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "crust-soak-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::cerr << "crust-soak: cannot make a data folder\n";
            return 2;
        }
        options.dataFolder = pattern;
    }

    const SoakRun::Result result = SoakRun::run(options);
    std::printf("levels %d (victories %d, failures %d, continues %d), scene loads %d\n", result.levels,
                result.victories, result.failures, result.continues, result.sceneLoads);
    std::printf("game seconds %.0f in %.1f wall seconds\n", result.gameSeconds, result.wallSeconds);
    std::printf("each scene load after the first cycle: %s\n", SoakRun::describe(result.baseline).c_str());
    if (result.residentAt5 > 0)
        std::printf("resident memory at level 5: %.2f MB, at the end: %.2f MB\n", result.residentAt5 / 1048576.0,
                    result.residentAtEnd / 1048576.0);
    const double growth = static_cast<double>(result.residentAtEnd - result.residentAt100);
    if (result.residentAt100 > 0 && result.residentAtEnd > 0)
        std::printf("resident memory at level 100: %.2f MB, at level %d: %.2f MB, growth %.0f KB\n",
                    result.residentAt100 / 1048576.0, result.levels, result.residentAtEnd / 1048576.0, growth / 1024.0);
    for (const std::string& mismatch : result.mismatches)
        std::printf("mismatch: %s\n", mismatch.c_str());
    const bool grew = memoryLimit && result.residentAt100 > 0 && result.residentAtEnd > 0 && growth >= 1048576.0;
    if (grew)
        std::printf("resident memory grew by 1 MB or more\n");
    std::printf("exit status of the game %d\n", result.exitCode);
    return result.exitCode == 0 && result.mismatches.empty() && !grew ? 0 : 1;
}
