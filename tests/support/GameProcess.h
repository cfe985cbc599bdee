#pragma once
// Runs the real game binary as a child process, for the tests that check
// what a player or a script sees of the whole program.
#include "support/TestFiles.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace game_process {

inline const char* const binary = CRUST_TEST_BINARY_DIR "/src/app/crust-courier";

// `text` as one shell word.
inline std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Result {
    int exitCode = -1; // -1 when the game did not exit normally
    std::string output;
    std::string errors;
};

// Runs `program` in `where` (made if missing) with these arguments and,
// when given, these extra "NAME=value" environment variables; its standard
// output and error are kept in stdout.txt and stderr.txt there.
inline Result runProgram(const std::string& program, const std::filesystem::path& where,
                         const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {})
{
    std::filesystem::create_directories(where);
    std::string command = "cd " + quoted(where.string()) + " && ";
    if (!environment.empty()) {
        command += "env";
        for (const std::string& variable : environment)
            command += " " + quoted(variable);
        command += " ";
    }
    command += quoted(program);
    for (const std::string& argument : arguments)
        command += " " + quoted(argument);
    command += " >" + quoted((where / "stdout.txt").string()) + " 2>" + quoted((where / "stderr.txt").string());
    const int status = std::system(command.c_str());
    Result result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = readFile(where / "stdout.txt");
    result.errors = readFile(where / "stderr.txt");
    return result;
}

// Runs the game; see runProgram.
inline Result run(const std::filesystem::path& where, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment = {})
{
    return runProgram(binary, where, arguments, environment);
}

} // namespace game_process
