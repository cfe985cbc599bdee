#include "platform/render/GlyphScratch.h"

#include <cstdlib>

// Under AddressSanitizer every block is the heap's own, of the exact size,
// so that the sanitizer still sees the rasteriser overrun or reuse one.
#if defined(__SANITIZE_ADDRESS__)
#define CRUST_GLYPH_SCRATCH_KEEPS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CRUST_GLYPH_SCRATCH_KEEPS 0
#endif
#endif
#ifndef CRUST_GLYPH_SCRATCH_KEEPS
#define CRUST_GLYPH_SCRATCH_KEEPS 1
#endif

namespace engine {

const bool GlyphScratch::keepsBlocks = CRUST_GLYPH_SCRATCH_KEEPS != 0;

GlyphScratch::~GlyphScratch()
{
    for (const Block& b : blocks_)
        std::free(b.memory);
}

GlyphScratch& GlyphScratch::local()
{
    thread_local GlyphScratch pool;
    return pool;
}

void* GlyphScratch::take(std::size_t size)
{
    if (!keepsBlocks)
        return std::malloc(size);
    Block* best = nullptr;
    for (Block& b : blocks_) {
        if (!b.used && b.size >= size && (!best || b.size < best->size))
            best = &b;
    }
    if (!best) {
        // Rounded up, so that a glyph a little larger than the last reuses it next time.
        const std::size_t rounded = size < 256 ? 256 : size + size / 4;
        void* memory = std::malloc(rounded);
        if (!memory)
            return nullptr;
        blocks_.push_back({memory, rounded, false});
        best = &blocks_.back();
    }
    best->used = true;
    return best->memory;
}

void GlyphScratch::give(void* block)
{
    if (!block)
        return;
    if (!keepsBlocks) {
        std::free(block);
        return;
    }
    for (Block& b : blocks_) {
        if (b.memory == block) {
            b.used = false;
            return;
        }
    }
    std::free(block);
}

} // namespace engine
