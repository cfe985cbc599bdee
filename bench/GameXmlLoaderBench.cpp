// Reading the level table: 40,000 rows against 4,000 rows in the same run.
// The reader is linear when ratio (long / short) stays near 10; counting
// lines from the start of the text for every row made it near 100.
// Counters: short_ms, long_ms and ratio.

#include "framework/common/GameXmlLoader.h"
#include "platform/resources/Resources.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// Writes one row per line with ids 0 to rows - 1. The ids are distinct, so no row replaces another
// in a map keyed by id, and 4,000 rows make 4,002 lines with the enclosing tags.
std::string levelTable(int rows)
{
    std::string text = "<levelData>\n";
    for (int id = 0; id < rows; ++id)
        text += "  <level id=\"" + std::to_string(id) + "\" name=\"Level\" prefab=\"Prefabs/level/level1\"/>\n";
    return text + "</levelData>\n";
}

void BM_LevelTableRows(benchmark::State& state)
{
    namespace fs = std::filesystem;
    // The process id keeps simultaneous runs out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("crust-level-bench-" + std::to_string(::getpid()));
    fs::create_directories(root / "short" / "xmlData");
    fs::create_directories(root / "long" / "xmlData");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(root / "short" / "xmlData" / "level.xml") << levelTable(4000);
    std::ofstream(root / "long" / "xmlData" / "level.xml") << levelTable(40000);

    using Clock = std::chrono::steady_clock;
    Clock::duration shortTime{};
    Clock::duration longTime{};
    std::int64_t runs = 0;
    // Switching roots selects the table, since both files have the same relative path. That switch
    // and the empty map come before the clock starts, and the map is freed after it stops, so only
    // the parse is timed.
    auto timed = [&](const fs::path& tableRoot, Clock::duration& total) {
        engine::Resources::setRoots({tableRoot});
        std::map<int, qvo::Common::LevelData> levels;
        const auto start = Clock::now();
        const bool ok = qvo::Common::GameXmlLoader::parserLevelData(levels);
        total += Clock::now() - start;
        benchmark::DoNotOptimize(ok);
    };
    for (auto _ : state) {
        timed(root / "short", shortTime);
        timed(root / "long", longTime);
        ++runs;
    }
    // The roots are shared by the whole program, so they are restored for later benchmarks before
    // the folder they point to is deleted.
    engine::Resources::resetRoots();
    fs::remove_all(root);

    auto perRun = [&](Clock::duration total) {
        return std::chrono::duration<double, std::milli>(total).count() / static_cast<double>(runs);
    };
    state.counters["short_ms"] = perRun(shortTime);
    state.counters["long_ms"] = perRun(longTime);
    // The run count cancels out here: totals of 100 ms and 1,000 ms over 50 runs give 2 ms, 20 ms
    // and a ratio of 10.
    state.counters["ratio"] = perRun(longTime) / perRun(shortTime);
}

} // namespace

BENCHMARK(BM_LevelTableRows)->Unit(benchmark::kMillisecond);
