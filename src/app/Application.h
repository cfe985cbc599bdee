#pragma once
#include "app/CommandLine.h"
#include "platform/core/FolderLock.h"

#include <functional>
#include <string>

namespace engine {
class Engine;
class WindowBackend;
} // namespace engine

// Sets the engine up from the command line, runs the loop until the game
// quits, the time limit passes or the window closes, and returns the
// process exit status.
class Application {
public:
    explicit Application(CommandLine options) : options_(std::move(options)) {}
    int run();

    // Called after every frame the loop runs (benchmarks measure through it).
    void setFrameObserver(std::function<void(engine::Engine&)> observer) { frameObserver_ = std::move(observer); }
    // The window back end of a window run, for a program that links the
    // window code itself (the soak, the benchmarks); by default (nullptr) a
    // window run opens the game's window module.
    void setWindowBackend(const engine::WindowBackend* backend) { windowBackend_ = backend; }

private:
    // Sets up the platform from the options and takes the data folder;
    // false with `error` for bad arguments, or with dataFolderBusy_ set
    // when another game has the data folder.
    bool configurePlatform(std::string& error);
    // What `file` is when it is one the game keeps in the data folder ("save
    // file (gamedata.assets)"), else "".
    static std::string keptDataFile(const std::string& file);
    // Ends the trace (quit and end lines) and returns the exit status: a
    // trace that could not be written turns a normal end into 3.
    int finish(int status);
    // The --perf report of the run, on standard output and in the trace.
    void reportPerformance(const engine::Engine& engine, std::int64_t drawCalls) const;

    CommandLine options_;
    std::function<void(engine::Engine&)> frameObserver_;
    const engine::WindowBackend* windowBackend_ = nullptr;
    engine::FolderLock dataLock_;
    bool dataFolderBusy_ = false;
};
