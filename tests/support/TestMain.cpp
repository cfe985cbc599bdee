#include "platform/core/Log.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Expected warnings and errors would drown the test output.
    engine::Log::setStderrLevel(engine::LogLevel::Exception);
    return RUN_ALL_TESTS();
}
