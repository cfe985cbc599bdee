#pragma once

namespace engine::detail {

// Routes Bullet's allocations through size-class free lists, so that memory
// Bullet releases (for example when a compound body leaves one road piece
// and meets the next) is reused instead of going back to the heap: a running
// simulation then makes no heap allocation per step. Blocks are kept for the
// life of the process. Called before any Bullet object is made; later calls
// do nothing. Built with CRUST_BULLET_POOL off (as the sanitizer build is),
// it does nothing at all and Bullet allocates from the heap, so every block
// Bullet frees is seen as freed.
void installBulletAllocator();

} // namespace engine::detail
