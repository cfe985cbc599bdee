#include "support/TempFolder.h"
#include "support/TestFiles.h"

#include "platform/core/FolderLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

using engine::FolderLock;

// Catches a second holder let in while the first holds the folder (two
// games saving over each other's progress), a busy folder not naming the
// holder, or a lock kept after its holder let go.
TEST(FolderLockTest, OneHolderAtATime)
{
    TempFolder folder;
    std::string error;
    FolderLock first;
    ASSERT_EQ(first.acquire(folder.path(), error), FolderLock::Result::Held) << error;
    EXPECT_TRUE(first.held());
    EXPECT_EQ(readFile(folder / FolderLock::fileName), std::to_string(::getpid()) + "\n");

    FolderLock second;
    EXPECT_EQ(second.acquire(folder.path(), error), FolderLock::Result::Busy);
    EXPECT_FALSE(second.held());
    EXPECT_NE(error.find(folder.path().string()), std::string::npos) << error;
    EXPECT_NE(error.find("(process " + std::to_string(::getpid()) + ")"), std::string::npos) << error;

    first.release();
    EXPECT_FALSE(first.held());
    EXPECT_EQ(second.acquire(folder.path(), error), FolderLock::Result::Held) << error;
    {
        FolderLock third;
        EXPECT_EQ(third.acquire(folder.path(), error), FolderLock::Result::Busy);
    }
    EXPECT_TRUE(second.held()) << "a refused holder takes nothing away";
}

// Catches a folder that cannot hold the lock file (gone, or a file in its
// place) taken for a busy one, which would keep the player out for good.
TEST(FolderLockTest, AFolderThatCannotHoldTheLockFileIsUnavailable)
{
    TempFolder folder;
    std::ofstream(folder / "plain") << "x";
    for (const auto& where : {folder / "missing", folder / "plain"}) {
        SCOPED_TRACE(where.string());
        std::string error;
        FolderLock lock;
        EXPECT_EQ(lock.acquire(where, error), FolderLock::Result::Unavailable);
        EXPECT_FALSE(lock.held());
        EXPECT_NE(error.find(FolderLock::fileName), std::string::npos) << error;
    }
}

} // namespace
