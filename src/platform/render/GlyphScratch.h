#pragma once
#include <cstddef>
#include <vector>

namespace engine {

// Scratch memory for rasterising glyphs. stb_truetype asks for a few blocks
// for each glyph it draws and gives every one back before it returns; the
// pool keeps them, so once the largest glyph has been drawn, later glyphs
// (a number shown for the first time mid-ride) draw without touching the
// heap. One pool per thread; blocks are freed with the thread.
class GlyphScratch {
public:
    GlyphScratch() = default;
    ~GlyphScratch();
    GlyphScratch(const GlyphScratch&) = delete;
    GlyphScratch& operator=(const GlyphScratch&) = delete;

    // The calling thread's pool.
    static GlyphScratch& local();

    // A block of at least `size` bytes not in use, the smallest that fits,
    // or a new one; nullptr only when the heap has none.
    void* take(std::size_t size);
    // Gives back a block from take(); nullptr is ignored, and memory the
    // pool did not hand out is freed as from malloc.
    void give(void* block);

    // Blocks kept, in use or not.
    std::size_t blocks() const { return blocks_.size(); }

    // False in a build with AddressSanitizer: there every take() is a plain
    // allocation of the exact size and every give() frees it, so the
    // sanitizer sees an overrun or a reuse.
    static const bool keepsBlocks;

private:
    struct Block {
        void* memory = nullptr;
        std::size_t size = 0;
        bool used = false;
    };
    std::vector<Block> blocks_;
};

} // namespace engine
