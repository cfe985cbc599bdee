/*
 * Keeps one process-wide record of the first error. The report form with a line number folds it
 * into the file text and calls the other, so both log and store alike.
 */
#include "framework/common/DataError.h"

#include "platform/core/Log.h"

namespace qvo::Common {
namespace {

struct State {
    bool failed = false;
    std::string message;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void DataError::report(std::string_view file, std::string_view problem)
{
    std::string line = std::string(file) + ": " + std::string(problem);
    engine::Log::error(line);
    State& s = state();
    // Later reports are logged but not kept, so message() stays with the first problem.
    if (!s.failed) {
        s.failed = true;
        s.message = std::move(line);
    }
}

void DataError::report(std::string_view file, int line, std::string_view problem)
{
    report(std::string(file) + ":" + std::to_string(line), problem);
}

bool DataError::failed()
{
    return state().failed;
}

const std::string& DataError::message()
{
    return state().message;
}

void DataError::clear()
{
    state() = State{};
}

} // namespace qvo::Common
