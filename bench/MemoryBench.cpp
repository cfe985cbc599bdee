// What the engine holds in memory before the game starts: every clip under
// "audios/" in the resource roots and the default font (with its Chinese
// fallback face), headless and with a window and GL context.
//
// Each mode runs in a fresh copy of this program (started by BM_Memory with
// the probe's variables set), so that what earlier benchmarks left on the
// heap does not count. The copy measures itself before it loads anything
// (the baseline), after the window and GL context (windowed only), after the
// clips and after the fonts, and hands the figures back through a pipe.
//
// Counters, in MiB:
//   rss_start   the fresh process, nothing loaded (the baseline)
//   rss         at the end, clips and fonts loaded and, windowed, one frame of
//               text drawn
//   driver      of rss, the pages in the graphics driver's mappings (below)
//   own         rss - driver (target: at most 40, headless and windowed)
//   own_delta   own - rss_start, and own_ratio = own / rss_start
//   device      growth of own for the window and GL context themselves
//   clips       growth of own while loading the clips; fonts likewise (with,
//               windowed, the first frame of text)
//   clip_seconds, clip_count: what was loaded
// With CRUST_MEMORY_DUMP=FILE, each copy also writes its final
// /proc/self/smaps to FILE.
//
// How the driver's share is found (/proc/self/smaps and /proc/self/pagemap):
// the mappings are listed just before the window is opened and again after
// it is open and has drawn one frame. Every mapping that appeared in between
// is the driver's (the GL libraries and everything they load, such as the
// software rasteriser and its code generator, their anonymous memory, the
// rasteriser threads' stacks and heaps, DRM and shared-memory mappings), as
// is, later, every other mapping of a file first mapped then. Only the main
// heap ("[heap]") is never attributed: the driver's small allocations on it
// cannot be told from ours, so they count as ours, and so does anything the
// driver maps after that first frame (the font atlases' texture storage, for
// one). "own" therefore errs on the high side. The driver's resident bytes
// are counted page by page in its address ranges, so a mapping of ours that
// the kernel merged with a neighbouring one of the driver's is still split
// correctly.

#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/device/SdlDevice.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/Font.h"
#include "platform/render/Renderer.h"
#include "platform/resources/Resources.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* probeModeVariable = "CRUST_MEMORY_PROBE";
constexpr const char* probeFdVariable = "CRUST_MEMORY_PROBE_FD";
constexpr double mebibyte = 1024.0 * 1024.0;

struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::string path; // "" for anonymous memory
    std::size_t rssBytes = 0;
};

std::vector<Mapping> readMappings()
{
    std::vector<Mapping> mappings;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    while (std::getline(smaps, line)) {
        unsigned long start = 0, end = 0;
        int pathAt = -1;
        if (std::sscanf(line.c_str(), "%lx-%lx %*s %*s %*s %*s %n", &start, &end, &pathAt) == 2 && pathAt >= 0) {
            Mapping m;
            m.start = start;
            m.end = end;
            m.path = line.substr(static_cast<std::size_t>(pathAt));
            while (!m.path.empty() && m.path.back() == ' ')
                m.path.pop_back();
            mappings.push_back(std::move(m));
            continue;
        }
        unsigned long kb = 0;
        if (!mappings.empty() && std::sscanf(line.c_str(), "Rss: %lu kB", &kb) == 1)
            mappings.back().rssBytes = kb * 1024;
    }
    return mappings;
}

std::size_t totalRss(const std::vector<Mapping>& mappings)
{
    std::size_t sum = 0;
    for (const Mapping& m : mappings)
        sum += m.rssBytes;
    return sum;
}

bool isFile(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

// The driver's mappings: what appeared between before() and after(), see the
// comment at the top.
class DriverShare {
public:
    void before() { before_ = readMappings(); }

    void after()
    {
        std::set<std::pair<std::uintptr_t, std::string>> old;
        std::set<std::string> oldFiles;
        for (const Mapping& m : before_) {
            old.insert({m.start, m.path});
            if (isFile(m.path))
                oldFiles.insert(m.path);
        }
        for (const Mapping& m : readMappings()) {
            if (m.path == "[heap]" || m.path == "[stack]" || m.path == "[vdso]" || m.path == "[vvar]" ||
                old.count({m.start, m.path}))
                continue;
            ranges_.push_back({m.start, m.end});
            if (isFile(m.path) && !oldFiles.count(m.path))
                files_.insert(m.path);
        }
        measured_ = true;
    }

    // Resident bytes in the driver's ranges now.
    std::size_t resident() const
    {
        if (!measured_)
            return 0;
        std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges = ranges_;
        for (const Mapping& m : readMappings())
            if (files_.count(m.path))
                ranges.push_back({m.start, m.end});
        std::sort(ranges.begin(), ranges.end());
        const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
        if (pagemap < 0)
            return 0;
        const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        std::vector<std::uint64_t> entries(4096);
        std::size_t pages = 0;
        std::uintptr_t covered = 0; // ranges may overlap; count each page once
        for (auto [start, end] : ranges) {
            start = std::max(start, covered);
            for (std::uintptr_t at = start; at < end;) {
                const std::size_t count = std::min<std::size_t>(entries.size(), (end - at) / page);
                const ssize_t got = ::pread(pagemap, entries.data(), count * sizeof(std::uint64_t),
                                            static_cast<off_t>(at / page * sizeof(std::uint64_t)));
                if (got <= 0)
                    break;
                const std::size_t read = static_cast<std::size_t>(got) / sizeof(std::uint64_t);
                for (std::size_t i = 0; i < read; ++i)
                    pages += (entries[i] >> 63) & 1u; // bit 63: page present
                at += read * page;
            }
            covered = std::max(covered, end);
        }
        ::close(pagemap);
        return pages * page;
    }

private:
    std::vector<Mapping> before_;
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges_;
    std::set<std::string> files_;
    bool measured_ = false;
};

// Loads every clip under "audios/" in the roots, as the game's sources do.
std::vector<std::shared_ptr<engine::AudioClip>> loadClips()
{
    std::set<std::string> names;
    for (const auto& root : engine::Resources::roots()) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(root / "audios", error))
            if (entry.path().extension() == ".wav")
                names.insert(entry.path().stem().string());
    }
    std::vector<std::shared_ptr<engine::AudioClip>> clips;
    for (const std::string& name : names)
        if (auto clip = engine::Resources::load<engine::AudioClip>("audios/" + name))
            clips.push_back(std::move(clip));
    return clips;
}

// Latin and Chinese, so that both faces are read.
const char* const sampleText = "Crust Courier: Level 12, 3 pizzas delivered! \xe7\xac\xac 12 \xe5\x85\xb3\xef\xbc\x8c"
                               "\xe9\x80\x81\xe8\xbe\xbe 3 \xe4\xb8\xaa\xe6\x8a\xab\xe8\x90\xa8\xef\xbc\x81";

// The measuring copy: writes "name value" lines to the probe's pipe.
void probe(benchmark::State& state)
{
    const bool windowed = std::string(std::getenv(probeModeVariable)) == "windowed";
    const int out = std::atoi(std::getenv(probeFdVariable));
    std::map<std::string, double> figures;
    auto mib = [](std::size_t bytes) { return static_cast<double>(bytes) / mebibyte; };
    auto skip = [&](const std::string& why) {
        const std::string text = "error " + why + "\n";
        if (::write(out, text.data(), text.size()) < 0)
            std::perror("memory probe");
        state.SkipWithError(why.c_str());
    };

    for (auto _ : state) {
        figures["rss_start"] = mib(totalRss(readMappings()));
        DriverShare driver;
        engine::Engine engine;
        engine.setSceneBuilder([](const std::string&) { return true; });
        std::unique_ptr<engine::SdlDevice> device;
        if (windowed) {
            driver.before();
            engine::SdlDevice::Options options;
            options.vsync = false;
            std::string error;
            device = engine::SdlDevice::create(options, engine, error);
            if (!device) {
                skip("no display for the window: " + error);
                return;
            }
            // One frame of 2D and 3D, so that the driver's set-up is done.
            engine::Canvas2D::layer(0).fillRect({10, 10, 100, 40}, glm::vec4(1, 0, 0, 1));
            engine.runFrame(1.0f / 60.0f);
            device->renderer().renderFrame(device->drawableWidth(), device->drawableHeight());
            device->renderer().finish();
            driver.after();
        }
        auto own = [&] { return totalRss(readMappings()) - driver.resident(); };
        const std::size_t deviceOwn = own();
        figures["device"] = mib(deviceOwn) - figures["rss_start"];

        const auto clips = loadClips();
        const std::size_t clipsOwn = own();
        double seconds = 0.0;
        for (const auto& clip : clips)
            seconds += clip->length();

        auto font = engine::Font::defaultFont();
        if (!font) {
            skip("no default font (install fonts-dejavu-core)");
            return;
        }
        benchmark::DoNotOptimize(font->measure(sampleText, 32.0f, 400.0f));
        if (windowed) {
            engine.runFrame(1.0f / 60.0f);
            engine::Canvas2D::layer(0).text({10, 10, 500, 200}, sampleText, 32.0f, glm::vec4(1),
                                            engine::TextAlign::Left, engine::VerticalAlign::Top, true);
            device->renderer().renderFrame(device->drawableWidth(), device->drawableHeight());
            device->renderer().finish();
        }
        const std::size_t rss = totalRss(readMappings());
        const std::size_t driverBytes = driver.resident();

        figures["clips"] = mib(clipsOwn - deviceOwn);
        figures["fonts"] = mib(rss - driverBytes - clipsOwn);
        figures["clip_count"] = static_cast<double>(clips.size());
        figures["clip_seconds"] = seconds;
        figures["rss"] = mib(rss);
        figures["driver"] = mib(driverBytes);
        figures["own"] = mib(rss - driverBytes);
        // For a closer look: the whole map at the end, copied to a file.
        if (const char* dump = std::getenv("CRUST_MEMORY_DUMP")) {
            std::ifstream smaps("/proc/self/smaps");
            std::ofstream(dump) << smaps.rdbuf();
        }
    }
    figures["own_delta"] = figures["own"] - figures["rss_start"];
    figures["own_ratio"] = figures["own"] / figures["rss_start"];
    std::string text;
    for (const auto& [name, value] : figures)
        text += name + " " + std::to_string(value) + "\n";
    if (::write(out, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        std::perror("memory probe");
}

// Registered only in the measuring copy, which is started with a filter
// that selects it alone.
const bool probeRegistered = [] {
    if (const char* mode = std::getenv(probeModeVariable); mode && std::getenv(probeFdVariable))
        benchmark::RegisterBenchmark(("MemoryProbe/" + std::string(mode)).c_str(), probe)->Iterations(1);
    return true;
}();

// Runs this program again as the measuring copy for `mode` and reads its
// figures; false with `error` when it fails.
bool runProbe(const std::string& mode, std::map<std::string, double>& figures, std::string& error)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return false;
    }
    // Everything the child needs is made before fork: after it only
    // async-signal-safe calls.
    const std::string filter = "--benchmark_filter=^MemoryProbe/" + mode + "(/|$)";
    const int childFd = 3;
    std::vector<std::string> variables = {std::string(probeModeVariable) + "=" + mode,
                                          std::string(probeFdVariable) + "=" + std::to_string(childFd)};
    if (mode == "windowed" && !std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        variables.push_back("SDL_VIDEODRIVER=offscreen");
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "CRUST_MEMORY_PROBE", 18) != 0)
            envp.push_back(*e);
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string argv0 = "crust_bench";
    std::vector<char*> argv = {argv0.data(), const_cast<char*>(filter.c_str()), nullptr};

    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        error = "fork failed";
        return false;
    }
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            ::dup2(quiet, 1);
        ::dup2(pipeFds[1], childFd); // dup2 clears close-on-exec on the copy
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (text.rfind("error ", 0) == 0) {
        error = text.substr(6, text.find('\n') - 6);
        return false;
    }
    std::istringstream lines(text);
    std::string name;
    double value = 0.0;
    while (lines >> name >> value)
        figures[name] = value;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !figures.count("own")) {
        error = "the measuring copy for " + mode + " failed (status " + std::to_string(status) +
                "); run it alone with " + probeModeVariable + "=" + mode + " " + probeFdVariable + "=1 " + filter;
        return false;
    }
    return true;
}

void BM_Memory(benchmark::State& state, const char* mode)
{
    std::map<std::string, double> figures;
    for (auto _ : state) {
        std::string error;
        if (!runProbe(mode, figures, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    for (const auto& [name, value] : figures)
        state.counters[name] = value;
    state.counters["target_own"] = 40.0;
}

} // namespace

BENCHMARK_CAPTURE(BM_Memory, headless, "headless")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Memory, windowed, "windowed")->Iterations(1)->Unit(benchmark::kMillisecond);
