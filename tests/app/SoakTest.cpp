// The short soak: a few cycles of rides through the screens in one process
// (SoakRun: wins and NEXT, falls, a continue, replays and retries). The long
// form is make soak; docs/reliability.md has its figures.

#include "soak/SoakRun.h"
#include "support/AddressSanitizer.h"
#include "support/GameProcess.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <regex>
#include <string>
#include <vector>

namespace {

// Catches a scene load that leaves objects, components, bus handlers, UI
// packages or cached resources behind (or loses some), a settlement button
// that cannot be pressed, and a leak (the sanitizer build checks at exit).
TEST(SoakTest, RidesThroughTheScreensLeaveNothingBehind)
{
    TempFolder folder;
    SoakRun::Options options;
    options.levels = 14;
    options.dataFolder = folder.path();
    const SoakRun::Result result = SoakRun::run(options);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.levels, options.levels);
    // Each kind of outcome and button came up.
    EXPECT_GE(result.victories, 8);
    EXPECT_GE(result.failures, 4);
    EXPECT_GE(result.continues, 2);
    // Loads after the first cycle were compared, each with an earlier load
    // of the same level.
    EXPECT_GT(result.sceneLoads, 7);
    EXPECT_GE(result.comparedLoads, 1);
    for (const std::string& mismatch : result.mismatches)
        ADD_FAILURE() << mismatch;
}

// The short soak in a child process, traced.
struct ChildSoak {
    game_process::Result process;
    // The first line of its output: the levels, outcomes and scene loads it
    // counted (the lines after it measure time and memory).
    std::string counted;
    std::string trace;
};

ChildSoak runChildSoak(const std::filesystem::path& where, const std::vector<std::string>& environment)
{
    const std::filesystem::path trace = where / "trace.jsonl";
    ChildSoak soak;
    soak.process = game_process::runProgram(
        CRUST_SOAK_BINARY, where,
        {"--levels", "14", "--data-dir", (where / "data").string(), "--trace", trace.string()}, environment);
    soak.counted = soak.process.output.substr(0, soak.process.output.find('\n'));
    soak.trace = readFile(trace);
    return soak;
}

std::size_t countOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Catches a ride whose course depends on where the allocator puts things
// (an object told from another by its address, an order by address), in
// the game or in the soak's own bookkeeping: under allocators that place
// and reuse blocks differently the short soak must write the plain run's
// trace byte for byte, and count every scene load the trace names.
TEST(SoakTest, RidesGoTheSameWayWhereverTheAllocatorPutsThings)
{
    struct Allocator {
        const char* name;
        std::vector<std::string> environment;
    };
#if defined(CRUST_TEST_ADDRESS_SANITIZER)
    // The sanitizer's allocator cannot be replaced; its quarantine keeps a
    // freed block from being reused for a while, unless it is switched off.
    const std::vector<Allocator> allocators{
        {"freed blocks reused at once", {"ASAN_OPTIONS=quarantine_size_mb=0:thread_local_quarantine_size_kb=0"}},
        {"wider red zones", {"ASAN_OPTIONS=redzone=256"}},
    };
#else
    const std::vector<Allocator> allocators{
        {"no per-thread cache", {"GLIBC_TUNABLES=glibc.malloc.tcache_count=0"}},
        {"no per-thread cache or fast bins", {"GLIBC_TUNABLES=glibc.malloc.tcache_count=0:glibc.malloc.mxfast=0"}},
        {"the newest freed block of a size first", {"LD_PRELOAD=" CRUST_RECYCLING_ALLOCATOR_SHIM}},
        {"addresses descending", {"LD_PRELOAD=" CRUST_RECYCLING_ALLOCATOR_SHIM, "CRUST_ALLOCATOR_ORDER=descending"}},
    };
#endif
    TempFolder folder;
    const ChildSoak plain = runChildSoak(folder / "plain", {});
    ASSERT_EQ(plain.process.exitCode, 0) << plain.process.output << plain.process.errors;
    const std::regex loadsLine("scene loads ([0-9]+)");
    std::smatch loads;
    ASSERT_TRUE(std::regex_search(plain.counted, loads, loadsLine)) << plain.process.output;
    const std::size_t tracedLoads = countOf(plain.trace, "\"kind\":\"scene\"");
    EXPECT_GT(tracedLoads, 7u);
    EXPECT_EQ(std::stoul(loads[1].str()), tracedLoads) << "the soak missed a scene load the trace names";

    for (std::size_t i = 0; i < allocators.size(); ++i) {
        const Allocator& allocator = allocators[i];
        SCOPED_TRACE(allocator.name);
        const ChildSoak other = runChildSoak(folder / ("allocator-" + std::to_string(i)), allocator.environment);
        ASSERT_EQ(other.process.exitCode, 0) << other.process.output << other.process.errors;
        EXPECT_EQ(other.counted, plain.counted);
        if (other.trace == plain.trace)
            continue;
        std::size_t line = 1;
        std::size_t at = 0;
        while (at < other.trace.size() && at < plain.trace.size() && other.trace[at] == plain.trace[at])
            line += plain.trace[at++] == '\n' ? 1 : 0;
        ADD_FAILURE() << "the trace differs from the plain run's from line " << line;
    }
}

} // namespace
