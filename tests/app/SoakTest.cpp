// The short soak: a few cycles of rides through the screens in one process
// (SoakRun: wins and NEXT, falls, a continue, replays and retries). The long
// form is make soak; docs/reliability.md has its figures.

#include "soak/SoakRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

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

} // namespace
