#include "LevelSketch.h"

#include <gtest/gtest.h>

TEST(LevelSketchTest, Placeholder)
{
    std::string error;
    EXPECT_TRUE(LevelSketch::parse("road 100\n", "a.level", error)) << error;
}
