#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// A test whose prerequisite on this machine (a display, the system font) is
// missing skips where the machine may lack it, and fails where
// CRUST_REQUIRE_PREREQUISITES=1 is set (the CI sets it), so a run that
// was meant to reach the display or the font cannot pass as a skip. Use as
// a statement in a test or its SetUp:
//   CRUST_MISSING_PREREQUISITE() << "the system font is not installed";
inline bool prerequisitesRequired()
{
    const char* value = std::getenv("CRUST_REQUIRE_PREREQUISITES");
    return value && std::strcmp(value, "1") == 0;
}

#define CRUST_MISSING_PREREQUISITE()                                                                                   \
    return ::testing::internal::AssertHelper(                                                                          \
               prerequisitesRequired() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip,  \
               __FILE__, __LINE__,                                                                                     \
               prerequisitesRequired() ? "a prerequisite is missing, and CRUST_REQUIRE_PREREQUISITES=1" : "") =        \
               ::testing::Message()
