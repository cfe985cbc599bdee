// Start-up, two ways.
//
// Headless (BM_StartupHeadlessCpu): the processor time of a headless start
// that builds the game scene, runs one frame and exits, from the spawn to
// the exit, as the kernel counts it for the child (user and system time,
// its threads included). Against two baselines from the same run: an empty C++ program
// (crust_bench_empty_process, the floor of any start), and the same program
// linked with SDL2 and libepoxy (crust_bench_empty_window_process: what
// loading the window's libraries costs a start). Each kind is started in
// turn many times and the figures are medians; ratio_vs_goal_10ms holds the
// start against its budget of 10 ms. The game runs on a data folder
// an uncounted start made (the player's every start but the first); the
// first start, on a new folder, is reported beside it.
//
// Windowed: process start to the first picture on screen. Spawns the real
// game (build/src/app/crust-courier, one frame, then it ends) and reads the
// time of its first swap from the "first_frame" trace line; the baseline is
// a process of this program that only opens the same window and context,
// clears and swaps once (bench::StartupBaseline). Both are timed from just
// before the spawn to the swap, on CLOCK_MONOTONIC, and started in turn
// many times so that the machine's load falls on both alike; the figures
// are medians. CRUST_STARTUP_GAME names another game binary to start
// instead (an older build, to compare two builds against one baseline).
//
// Warm: the driver's shader cache as the machine has it (after one run not
// counted), as on every start but the first. Cold: each run gets an empty
// Mesa shader cache, as on the first start after an install or a driver
// update. Needs a display: run under xvfb-run (llvmpipe there), or without
// DISPLAY SDL's off-screen driver is asked for by name (the game takes it
// only when asked).
#include "platform/device/StartupClock.h"
#include "baselines/StartupBaseline.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int width = 540;
constexpr int height = 960;
constexpr int rounds = 9;
// Set in a child of this program: run the baseline, write the swap's clock
// to the file it names, and exit before the benchmark's main.
const char* const baselineVariable = "CRUST_STARTUP_BASELINE_OUT";

const int baselineChild = [] {
    const char* out = std::getenv(baselineVariable);
    if (!out)
        return 0;
    double clock = 0.0;
    std::string error;
    if (!bench::StartupBaseline::openAndSwapOnce(width, height, clock, error)) {
        std::fprintf(stderr, "baseline: %s\n", error.c_str());
        std::_Exit(1);
    }
    std::ofstream(out) << std::to_string(clock) << "\n";
    std::_Exit(0);
}();

const fs::path& workFolder()
{
    static const fs::path folder = fs::temp_directory_path() / ("crust-bench-startup-" + std::to_string(::getpid()));
    return folder;
}

fs::path gameBinary()
{
    if (const char* other = std::getenv("CRUST_STARTUP_GAME"))
        return other;
    // This program is <build>/bench/crust_bench; the game is <build>/src/app/crust-courier.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" / "app" / "crust-courier";
}

// Runs `program` with `arguments` and `extraEnvironment` on top of ours,
// output discarded; the monotonic clock just before the spawn in `started`,
// and the child's processor time (user and system, seconds) in `cpuSeconds`
// when asked for.
bool runProcess(const std::string& program, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& extraEnvironment, double& started,
                double* cpuSeconds = nullptr)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!extraEnvironment.count(entry.substr(0, entry.find('='))))
            environment.push_back(entry);
    }
    for (const auto& [key, value] : extraEnvironment)
        environment.push_back(key + "=" + value);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    started = engine::StartupClock::monotonicSeconds();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return false;
    if (cpuSeconds) {
        auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
        *cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The number after "key": in the first line of `file` holding `mark`.
std::optional<double> numberIn(const fs::path& file, const std::string& mark, const std::string& key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(mark) == std::string::npos)
            continue;
        const std::size_t at = line.find("\"" + key + "\":");
        if (at == std::string::npos)
            return std::nullopt;
        return std::strtod(line.c_str() + at + key.size() + 3, nullptr);
    }
    return std::nullopt;
}

enum class Run { Baseline, Game };

// Milliseconds from spawn to first swap; nothing if the run failed.
std::optional<double> startOnce(Run run, bool coldDriverCache, int index)
{
    const fs::path folder = workFolder() / ("run-" + std::to_string(index));
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder / "data");
    std::map<std::string, std::string> environment;
    if (!std::getenv("DISPLAY"))
        environment["SDL_VIDEODRIVER"] = "offscreen";
    if (coldDriverCache) {
        fs::create_directories(folder / "mesa");
        environment["MESA_SHADER_CACHE_DIR"] = (folder / "mesa").string();
    }
    double started = 0.0;
    std::optional<double> swapped;
    if (run == Run::Baseline) {
        const fs::path out = folder / "baseline.txt";
        environment[baselineVariable] = out.string();
        if (!runProcess(fs::read_symlink("/proc/self/exe").string(), {}, environment, started))
            return std::nullopt;
        std::ifstream in(out);
        double clock = 0.0;
        if (in >> clock)
            swapped = clock;
    } else {
        const fs::path trace = folder / "trace.json";
        if (!runProcess(gameBinary().string(),
                        {"--seconds", "0.001", "--scene", "Demo", "--data-dir", (folder / "data").string(), "--trace",
                         trace.string()},
                        environment, started))
            return std::nullopt;
        swapped = numberIn(trace, "\"kind\":\"first_frame\"", "clock");
    }
    fs::remove_all(folder, ec);
    if (!swapped)
        return std::nullopt;
    return (*swapped - started) * 1000.0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void reportStartup(benchmark::State& state, bool coldDriverCache)
{
    if (!fs::exists(gameBinary())) {
        state.SkipWithError("the game binary is not built");
        return;
    }
    const Run kinds[] = {Run::Baseline, Run::Game};
    std::map<Run, std::vector<double>> times;
    for (auto _ : state) {
        int index = 0;
        // One round not counted: the files and, when warm, the driver's cache settle.
        for (int round = -1; round < rounds; ++round) {
            for (const Run kind : kinds) {
                const std::optional<double> ms = startOnce(kind, coldDriverCache, index++);
                if (!ms) {
                    state.SkipWithError("a start did not reach its first swap (run it by hand to see why)");
                    return;
                }
                if (round >= 0)
                    times[kind].push_back(*ms);
            }
        }
    }
    const double baseline = median(times[Run::Baseline]);
    const double game = median(times[Run::Game]);
    state.counters["first_frame_ms"] = game;
    state.counters["baseline_ms"] = baseline;
    state.counters["ratio_vs_baseline"] = baseline > 0.0 ? game / baseline : 0.0;
    state.counters["runs"] = static_cast<double>(times[Run::Game].size());
    std::error_code ec;
    fs::remove_all(workFolder(), ec);
}

void BM_StartupFirstFrameWarm(benchmark::State& state)
{
    reportStartup(state, false);
}

void BM_StartupFirstFrameCold(benchmark::State& state)
{
    reportStartup(state, true);
}

} // namespace

enum class HeadlessRun { EmptyProcess, EmptyWindowProcess, Game, GameFirstStart };

// Processor milliseconds of one start of `run`; nothing if it failed.
std::optional<double> headlessStartOnce(HeadlessRun run, int index)
{
    const fs::path programs = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path kept = workFolder() / "kept-data";
    const fs::path fresh = workFolder() / ("fresh-data-" + std::to_string(index));
    std::string program;
    std::vector<std::string> arguments;
    switch (run) {
    case HeadlessRun::EmptyProcess: program = (programs / "crust_bench_empty_process").string(); break;
    case HeadlessRun::EmptyWindowProcess: program = (programs / "crust_bench_empty_window_process").string(); break;
    case HeadlessRun::Game:
    case HeadlessRun::GameFirstStart:
        program = gameBinary().string();
        // Less than a frame of 1/60 s: one frame, then the run ends.
        arguments = {"--headless", "--seconds", "0.01", "--data-dir",
                     (run == HeadlessRun::Game ? kept : fresh).string()};
        break;
    }
    double started = 0.0;
    double cpu = 0.0;
    const bool ok = runProcess(program, arguments, {}, started, &cpu);
    std::error_code ec;
    fs::remove_all(fresh, ec);
    if (!ok)
        return std::nullopt;
    return cpu * 1000.0;
}

void BM_StartupHeadlessCpu(benchmark::State& state)
{
    if (!fs::exists(gameBinary())) {
        state.SkipWithError("the game binary is not built");
        return;
    }
    constexpr int headlessRounds = 31;
    const HeadlessRun kinds[] = {HeadlessRun::EmptyProcess, HeadlessRun::EmptyWindowProcess, HeadlessRun::Game,
                                 HeadlessRun::GameFirstStart};
    std::map<HeadlessRun, std::vector<double>> times;
    for (auto _ : state) {
        int index = 0;
        // Two rounds not counted: the files settle in the page cache and the
        // kept data folder gets its first save.
        for (int round = -2; round < headlessRounds; ++round) {
            for (const HeadlessRun kind : kinds) {
                const std::optional<double> ms = headlessStartOnce(kind, index++);
                if (!ms) {
                    state.SkipWithError("a start failed (run it by hand to see why)");
                    return;
                }
                if (round >= 0)
                    times[kind].push_back(*ms);
            }
        }
    }
    const double empty = median(times[HeadlessRun::EmptyProcess]);
    const double game = median(times[HeadlessRun::Game]);
    state.counters["headless_cpu_ms"] = game;
    state.counters["headless_first_start_cpu_ms"] = median(times[HeadlessRun::GameFirstStart]);
    state.counters["empty_process_cpu_ms"] = empty;
    state.counters["window_libraries_process_cpu_ms"] = median(times[HeadlessRun::EmptyWindowProcess]);
    state.counters["ratio_vs_empty_process"] = empty > 0.0 ? game / empty : 0.0;
    // The goal is a headless start within 10 ms of processor time: 1 or less meets it.
    state.counters["ratio_vs_goal_10ms"] = game / 10.0;
    state.counters["runs"] = static_cast<double>(times[HeadlessRun::Game].size());
    std::error_code ec;
    fs::remove_all(workFolder(), ec);
}

BENCHMARK(BM_StartupHeadlessCpu)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupFirstFrameWarm)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupFirstFrameCold)->Iterations(1)->Unit(benchmark::kMillisecond);
