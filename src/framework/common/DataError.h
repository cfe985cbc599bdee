#pragma once
#include <string>
#include <string_view>

namespace qvo::Common {

// The first resource or data error that leaves the game unable to run (a
// missing or malformed table). The code that finds it logs one line naming
// the file and the problem through report() and returns failure to its
// caller; the caller ends the application with
// engine::Platform::quitWithStatus(kExitStatus), so the process exits 3.
class DataError {
public:
    static constexpr int kExitStatus = 3;

    // Logs "<file>: <problem>" at error level and keeps the first report.
    static void report(std::string_view file, std::string_view problem);
    // The same for a problem on one line: "<file>:<line>: <problem>".
    static void report(std::string_view file, int line, std::string_view problem);
    static bool failed();
    // The first report's line, or "" when there is none.
    static const std::string& message();
    // Forgets the report; for tests and for a fresh start in one process.
    static void clear();
};

} // namespace qvo::Common
