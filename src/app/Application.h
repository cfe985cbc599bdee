#pragma once
#include "app/CommandLine.h"

#include <string>

// Sets the engine up from the command line, runs the loop until the game
// quits, the time limit passes or the window closes, and returns the
// process exit status.
class Application {
public:
    explicit Application(CommandLine options) : options_(std::move(options)) {}
    int run();

private:
    bool configurePlatform(std::string& error);
    // Ends the trace (quit and end lines) and returns the exit status: a
    // trace that could not be written turns a normal end into 3.
    int finish(int status);

    CommandLine options_;
};
