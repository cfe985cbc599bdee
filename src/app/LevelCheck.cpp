/*
 * Plays each level of the level table in child processes of the game and judges it from the trace
 * that the child leaves behind. run() reads the table and, for each row, has ride() start a child
 * in a new folder, wait for it and hand its trace to readTrace(), which picks the fields out with
 * jsonField(). The autoplay ride decides whether a level passes; the ride without steering is only
 * reported. Parent and child share nothing but the command line, the files in the ride's folder
 * and the exit status, so a child that crashes costs one level and not the whole check.
 */
#include "app/LevelCheck.h"

#include "framework/common/GameXmlLoader.h"
#include "framework/common/LevelData.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>

// POSIX leaves the declaration of environ to the program; runChild() hands it on so that the child
// gets this process's environment.
extern char** environ;

namespace {

// What the rider who never steers does: taps once to start (twice, in case
// the first tap comes before the main screen lets anyone play) and lets go.
// Headless the screen is 540 x 960; 400 px up is inside the start band.
constexpr const char* kStraightRide = "1.0 down 270 400\n1.1 up\n2.0 down 270 400\n2.1 up\n";

// Runs `arguments` (the program first) with standard output and error into
// files; the exit status, or -1, and the processor seconds it used.
int runChild(const std::vector<std::string>& arguments, const std::filesystem::path& out,
             const std::filesystem::path& err, double& cpuSeconds)
{
    // The file actions run in the child before the program starts: descriptors 1 and 2 are opened
    // on the two files, and O_TRUNC drops what an earlier run left in them.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // These pointers look into the strings of `arguments`, which must stay unchanged until
    // posix_spawn has returned.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // posix_spawn finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    // argv[0] is taken as a path as it stands; posix_spawn, unlike posix_spawnp, does not search
    // PATH.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    cpuSeconds = 0;
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    // Blocks until the child ends. wait4 gives the usage of this one child, where getrusage with
    // RUSAGE_CHILDREN would add up all the rides so far.
    if (wait4(pid, &status, 0, &usage) != pid)
        return -1;
    // User and system time together: 1 s 500000 us of user time and 0 s 250000 us of system time
    // give 1.75.
    cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // A child ended by a signal has no exit status and gives -1, the same as one that could not be
    // started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Undoes the backslash escapes of a JSON string: \n and \t become the control characters, and an
// escaped quote or backslash stands for itself. A lone backslash at the very end is kept.
std::string unescaped(const std::string& raw)
{
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 >= raw.size()) {
            text += raw[i];
            continue;
        }
        const char next = raw[++i];
        text += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return text;
}

// A missing field counts as 0, and so does text that does not start with a number.
double number(const std::optional<std::string>& text)
{
    return text ? std::strtod(text->c_str(), nullptr) : 0.0;
}

// Rounds to the given number of decimals: 12.345 with 1 gives "12.3", and 240.0 with 0 gives
// "240", with no point.
std::string fixed(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

} // namespace

// A text search, not a JSON parser: it expects the colon right after the key's closing quote and
// the value right after the colon. In {"kind":"score","pizzas":3} the key pizzas gives "3" and
// kind gives "score" without its quotes.
std::optional<std::string> LevelCheck::jsonField(const std::string& line, const std::string& key)
{
    const std::string marker = "\"" + key + "\":";
    std::size_t at = 0;
    // A key is only a key right after '{' or ','; the same text inside a
    // string value is passed over.
    while ((at = line.find(marker, at)) != std::string::npos) {
        if (at > 0 && (line[at - 1] == '{' || line[at - 1] == ','))
            break;
        at += marker.size();
    }
    if (at == std::string::npos)
        return std::nullopt;
    std::size_t begin = at + marker.size();
    if (begin < line.size() && line[begin] == '"') {
        std::string raw;
        for (std::size_t i = begin + 1; i < line.size(); ++i) {
            // An escaped character is copied together with its backslash, so that an escaped quote
            // does not end the string; unescaped() sorts the pairs out afterwards.
            if (line[i] == '\\' && i + 1 < line.size()) {
                raw += line[i];
                raw += line[++i];
                continue;
            }
            if (line[i] == '"')
                return unescaped(raw);
            raw += line[i];
        }
        return std::nullopt; // an unterminated string: the line was cut short
    }
    std::size_t end = begin;
    // A number or a word such as true runs up to the next comma or closing brace.
    while (end < line.size() && line[end] != ',' && line[end] != '}')
        ++end;
    if (end == begin)
        return std::nullopt;
    return line.substr(begin, end - begin);
}

// Goes through the trace once, line by line, and skips lines without a kind. For score and outcome
// the first line counts: endPizzas still at -1 and an empty outcome mean that none has been seen,
// and later ones change nothing.
LevelCheck::Ride LevelCheck::readTrace(const std::filesystem::path& trace)
{
    Ride ride;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        const std::optional<std::string> kind = jsonField(line, "kind");
        if (!kind)
            continue;
        // Every line with a kind may carry a time, whatever the kind; the largest one is how far
        // the game got, even if the ride had no outcome.
        if (const auto t = jsonField(line, "t"))
            ride.gameSeconds = std::max(ride.gameSeconds, number(t));
        if (*kind == "start") {
            ride.started = true;
        } else if (*kind == "level_rule") {
            ride.rules.push_back(jsonField(line, "file").value_or("?") + ": " +
                                 jsonField(line, "object").value_or("?") + ": " +
                                 jsonField(line, "problem").value_or("?"));
        } else if (*kind == "score" && ride.endPizzas < 0) {
            ride.endPizzas = static_cast<int>(number(jsonField(line, "pizzas")));
        } else if (*kind == "outcome" && ride.outcome.empty()) {
            ride.outcome = jsonField(line, "result").value_or("");
            ride.outcomeAt = number(jsonField(line, "t"));
            ride.score = static_cast<int>(number(jsonField(line, "score")));
        } else if (*kind == "bus" && jsonField(line, "id") == "DropPizzaToTable") {
            ++ride.drops;
        } else if (*kind == "log" && jsonField(line, "level") == "error") {
            ride.errors.push_back(jsonField(line, "message").value_or(""));
        }
    }
    return ride;
}

// Runs one ride to its end and returns what it left. A child that never started leaves no trace,
// which shows as started false with exit code -1.
LevelCheck::Ride LevelCheck::ride(int levelId, bool autoplay, const std::filesystem::path& folder) const
{
    std::error_code ec;
    // A trace from an earlier check in the same folder must go first, or it would be read as this
    // ride's if the child fails to write its own.
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder / "data", ec);
    std::vector<std::string> arguments{options_.binary.string(),
                                       "--headless",
                                       "--quiet",
                                       "--level",
                                       std::to_string(levelId),
                                       "--data-dir",
                                       (folder / "data").string(),
                                       "--trace",
                                       (folder / "trace.jsonl").string(),
                                       "--seconds",
                                       fixed(kRideLimitSeconds, 0),
                                       "--exit-at-outcome",
                                       "--seed",
                                       std::to_string(options_.seed)};
    // The order is kept because a later root lies over the earlier ones.
    for (const std::string& root : options_.resourceRoots) {
        arguments.push_back("--resources");
        arguments.push_back(root);
    }
    if (autoplay) {
        arguments.push_back("--autoplay");
    } else {
        const std::filesystem::path script = folder / "straight.txt";
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the child opens it.
        std::ofstream(script) << kStraightRide;
        arguments.push_back("--input");
        arguments.push_back(script.string());
    }
    const auto wallStart = std::chrono::steady_clock::now();
    double cpu = 0;
    const int status = runChild(arguments, folder / "stdout.txt", folder / "stderr.txt", cpu);
    Ride result = readTrace(folder / "trace.jsonl");
    // Set after readTrace(), which returns a new Ride that knows nothing of the process.
    result.exitCode = status;
    result.cpuSeconds = cpu;
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return result;
}

// Checks the levels one after the other. A broken rule, a ride that did not run or exit properly,
// or an autoplay ride without a victory makes a level fail, and the remaining levels are still
// checked.
int LevelCheck::run()
{
    std::map<int, qvo::Common::LevelData> table;
    if (!qvo::Common::GameXmlLoader::parserLevelData(table)) {
        std::cerr << "crust-courier: the level table cannot be read; no level was checked\n";
        return 3;
    }
    std::error_code ec;
    std::filesystem::path work;
    bool ownWork = false;
    if (options_.workFolder) {
        work = *options_.workFolder / "check-levels";
    } else {
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "crust-check-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's, so it needs the string's own buffer, and
        // `pattern` then holds the real path.
        if (!mkdtemp(pattern.data())) {
            std::cerr << "crust-courier: no temporary folder for the level check\n";
            return 3;
        }
        work = pattern;
        // Only a folder made here may be deleted at the end; one the caller named stays.
        ownWork = true;
    }
    std::filesystem::create_directories(work, ec);

    int broken = 0;
    std::cout << "checking " << table.size() << " levels\n" << std::flush;
    for (const auto& [id, row] : table) {
        const std::string name = "level " + std::to_string(id) + " (" + row.mPrefab + ")";
        Ride driven = ride(id, true, work / ("level" + std::to_string(id) + "-autoplay"));
        // What the rules count from the template, the ride counts for real.
        if (driven.outcome == "victory" && driven.endPizzas > driven.drops)
            driven.rules.push_back(row.mPrefab + ".template: level: the driver carried " +
                                   std::to_string(driven.endPizzas) + " pizzas over the end line and only " +
                                   std::to_string(driven.drops) + " found a table point");
        for (const std::string& rule : driven.rules)
            std::cout << "  " << rule << "\n";
        // Taken after the pizza count above may have added a rule: a ride won with 3 pizzas over
        // the line but 2 drops still fails.
        bool ok = driven.rules.empty();
        std::string line = name + ": ";
        if (!driven.started || driven.exitCode != 0) {
            ok = false;
            line += "not played (exit status " + std::to_string(driven.exitCode) + ")";
            // The rules already said why a level was refused.
            if (driven.rules.empty()) {
                for (const std::string& error : driven.errors)
                    std::cout << "  " << error << "\n";
            }
        } else {
            if (driven.outcome != "victory")
                ok = false;
            line += driven.outcome == "victory"   ? "won"
                    : driven.outcome == "failure" ? "LOST"
                                                  : "NO OUTCOME in " + fixed(kRideLimitSeconds, 0) + " s";
            line += driven.endPizzas >= 0 ? ", " + std::to_string(driven.endPizzas) + " pizzas at the end line"
                                          : ", end line not reached";
            line += ", score " + std::to_string(driven.score);
            // With an outcome this is the time of the outcome, as the child runs on for a while
            // after it.
            line += ", game " + fixed(driven.outcome.empty() ? driven.gameSeconds : driven.outcomeAt, 1) + " s";
            line += ", wall " + fixed(driven.wallSeconds, 2) + " s";
            // Game time per processor second: 60 game seconds for 2 CPU seconds give 30. A child
            // without measured time gives 0 rather than a division by zero.
            const double rate = driven.cpuSeconds > 0 ? driven.gameSeconds / driven.cpuSeconds : 0.0;
            line += ", " + fixed(rate, 0) + " game s per CPU s";
            // Ridden only when the autoplay ride ran and exited with 0. Its result goes into the
            // line and never changes `ok`, so a level that can be won without steering still
            // passes.
            const Ride straight = ride(id, false, work / ("level" + std::to_string(id) + "-straight"));
            line += "; straight ride: ";
            line += straight.outcome == "victory"   ? "won"
                    : straight.outcome == "failure" ? "lost at " + fixed(straight.outcomeAt, 1) + " s"
                                                    : "no outcome";
        }
        if (!ok)
            ++broken;
        // Flushed per level, so that progress shows while the next rides are running.
        std::cout << (ok ? "ok   " : "FAIL ") << line << "\n" << std::flush;
    }
    std::cout << (broken == 0 ? "all " + std::to_string(table.size()) + " levels pass"
                              : std::to_string(broken) + " of " + std::to_string(table.size()) + " levels fail")
              << "\n";
    // After a failure even the temporary folder is kept, since its traces and logs show what went
    // wrong.
    if (ownWork && broken == 0)
        std::filesystem::remove_all(work, ec);
    else if (broken != 0)
        std::cout << "the rides' traces and logs are in " << work.string() << "\n";
    return broken == 0 ? 0 : 1;
}
