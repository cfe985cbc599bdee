/*
 * Parses the arguments after the program name and runs the application with the result; a parse
 * failure returns 2 instead.
 */
#include "app/Application.h"
#include "app/CommandLine.h"

#include <iostream>

int main(int argc, char** argv)
{
    CommandLine options;
    std::string error;
    if (!options.parse(std::vector<std::string>(argv + 1, argv + argc), error)) {
        std::cerr << "crust-courier: " << error << " (see --help)\n";
        return 2;
    }
    return Application(std::move(options)).run();
}
