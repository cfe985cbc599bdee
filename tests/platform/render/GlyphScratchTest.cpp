#include "platform/render/GlyphScratch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

namespace {

using engine::GlyphScratch;

// Catches a pool that allocates again for a glyph no larger than one it
// has drawn (the point of it), that hands out a block still in use, or
// one smaller than asked for.
TEST(GlyphScratchTest, BlocksGivenBackServeLaterGlyphsAndBlocksInUseAreNotShared)
{
    if (!GlyphScratch::keepsBlocks)
        GTEST_SKIP() << "the sanitizer build keeps no blocks";
    GlyphScratch pool;
    // One glyph's worth: the shape, the flattened points, the edges, a heap chunk.
    const std::size_t sizes[] = {1200, 300, 4000, 64};
    std::set<void*> first;
    for (const std::size_t size : sizes) {
        void* block = pool.take(size);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xAB, size); // all of it is ours to write
        EXPECT_TRUE(first.insert(block).second) << "a block handed out twice";
    }
    for (void* block : first)
        pool.give(block);
    const std::size_t kept = pool.blocks();
    EXPECT_EQ(kept, std::size(sizes));

    // The next glyph, its blocks a little smaller or in another order: no new block.
    for (int glyph = 0; glyph < 3; ++glyph) {
        SCOPED_TRACE(glyph);
        std::set<void*> again;
        for (const std::size_t size : {std::size_t{64}, std::size_t{3900}, std::size_t{1100}, std::size_t{290}}) {
            void* block = pool.take(size);
            EXPECT_EQ(first.count(block), 1u);
            EXPECT_TRUE(again.insert(block).second) << "a block handed out twice";
        }
        for (void* block : again)
            pool.give(block);
        EXPECT_EQ(pool.blocks(), kept);
    }

    // Larger than any kept block: a new one, and the old ones stay.
    void* big = pool.take(100000);
    ASSERT_NE(big, nullptr);
    std::memset(big, 0, 100000);
    EXPECT_EQ(first.count(big), 0u);
    EXPECT_EQ(pool.blocks(), kept + 1);
    pool.give(big);
}

// Catches a give of nothing that crashes or keeps a null block, and memory
// from elsewhere that is kept as the pool's own (handed out later, or freed
// twice when the pool goes).
TEST(GlyphScratchTest, GivingNothingOrForeignMemoryIsHarmless)
{
    GlyphScratch pool;
    pool.give(nullptr);
    EXPECT_EQ(pool.blocks(), 0u);
    pool.give(std::malloc(32)); // freed, not kept
    EXPECT_EQ(pool.blocks(), 0u);
    void* block = pool.take(16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(pool.blocks(), GlyphScratch::keepsBlocks ? 1u : 0u);
    pool.give(block);
}

// Catches one pool shared by threads (two threads rasterising text would
// hand each other's blocks out).
TEST(GlyphScratchTest, EachThreadHasItsOwnPool)
{
    GlyphScratch* mine = &GlyphScratch::local();
    GlyphScratch* theirs = nullptr;
    std::thread([&] { theirs = &GlyphScratch::local(); }).join();
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(mine, &GlyphScratch::local());
}

} // namespace
