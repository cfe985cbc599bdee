#include "platform/physics/BulletAllocator.h"
#include "support/AddressSanitizer.h"

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Catches the pool handing a freed block back to the heap instead of keeping
// it for Bullet's next allocation of that size.
TEST(BulletAllocatorTest, PoolReusesWhatBulletFrees)
{
    if (!CRUST_BULLET_POOL)
        GTEST_SKIP() << "built without the pool (CRUST_BULLET_POOL off)";
    engine::detail::installBulletAllocator();
    void* first = btAlignedAlloc(200, 16);
    btAlignedFree(first);
    void* second = btAlignedAlloc(200, 16);
    EXPECT_EQ(second, first);
    btAlignedFree(second);
}

// Catches the sanitizer build still pooling Bullet's memory: a read of a block
// Bullet has freed must be reported, not served from a free list.
TEST(BulletAllocatorTest, SanitizerBuildSeesWhatBulletFrees)
{
#if defined(CRUST_TEST_ADDRESS_SANITIZER)
    if (CRUST_BULLET_POOL)
        GTEST_SKIP() << "the pool is on, so freed blocks are not seen as freed";
    engine::detail::installBulletAllocator();
    EXPECT_DEATH(
        {
            auto* block = static_cast<volatile char*>(btAlignedAlloc(200, 16));
            block[0] = 1;
            btAlignedFree(const_cast<char*>(block));
            std::printf("%d\n", block[0]);
        },
        "heap-use-after-free");
#else
    GTEST_SKIP() << "only the sanitizer build can see a use after free";
#endif
}

} // namespace
